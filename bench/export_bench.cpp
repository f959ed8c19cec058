// Export speed: the demo film rendered to WebM at 800 x 600 with one encoder
// thread, against the film's own running time (the player takes exactly that
// long to show it). Rendering and encoding overlap on two threads, so the
// processor time of the export is given too: the speed on one core.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

int main() {
  const std::string bin = BRONTAVEL_BIN_DIR;
  const std::string source = BRONTAVEL_SOURCE_DIR;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "brontavel-export-bench";
  std::filesystem::create_directories(dir / "media");
  std::string make = "python3 " + source + "/demo/make_media.py " + (dir / "media").string() +
                     " >/dev/null && cp " + source + "/demo/film.json " + dir.string();
  if (std::system(make.c_str()) != 0) return 1;
  const std::string out = (dir / "demo.webm").string();
  const std::string command = bin + "/brontavel export " + (dir / "film.json").string() + " -o " +
                              out + " --force --threads 1 > " + (dir / "log").string() + " 2>&1";
  auto cpuSeconds = [] {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  const double cpuBefore = cpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const int result = std::system(command.c_str());
  const double cpu = cpuSeconds() - cpuBefore;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (result != 0) return 1;
  std::FILE* log = std::fopen((dir / "log").c_str(), "r");
  double running = 0;
  char line[512];
  while (log && std::fgets(line, sizeof line, log)) {
    const char* at = std::strstr(line, "frames, ");
    if (at) running = std::atof(at + 8);
  }
  if (log) std::fclose(log);
  std::printf(
      "export of the demo film to WebM 800x600, 1 thread: %.2f s for "
      "%.2f s of film: %.1fx faster than real time; %.2f s of "
      "processor time: %.1fx on one core (goal 10x)\n",
      seconds, running, running / seconds, cpu, running / cpu);
  std::filesystem::remove_all(dir);
  return 0;
}
