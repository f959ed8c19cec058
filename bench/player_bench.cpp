// Start-up of a film: from starting the demo film executable to its first transition frame,
// against starting the player with no film to its first paint, both on one virtual display in
// the same run; and the player's peak memory while it plays the demo once through, against the
// size of the pixel buffers it must hold.
//
// `bench_player --soak [seconds]` (by hand, not in CI): a looping film of four pictures with
// duration 0 plays for that long (600 seconds unless given), and the player's resident memory is
// reported at the start, every minute, and at the end.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env = extraEnv;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  std::vector<char*> envp, args;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = argv;
  for (std::string& arg : argCopy) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool LogHas(const fs::path& log, const std::string& line) {
  std::ifstream in(log);
  std::string text;
  while (std::getline(in, text)) {
    if (text == line) return true;
  }
  return false;
}

long StatusKilobytes(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = -1;
  while (status >> key) {
    if (key == field) {
      status >> value;
      break;
    }
  }
  return value;
}

struct Run {
  double milliseconds = -1;
  long peakKilobytes = -1;
};

// Starts the program and times it to the log line; with waitFor set, also lets it go on until
// that line and reads its peak memory.
Run Time(const std::string& program, const fs::path& dir, const std::string& line,
         const std::string& waitFor = "") {
  fs::path log = dir / "show.log";
  fs::remove(log);
  Run run;
  Clock::time_point start = Clock::now();
  pid_t pid = Spawn({program}, {"BRONTAVEL_SHOW_LOG=" + log.string(), "TMPDIR=" + dir.string(),
                                "BRONTAVEL_MESSAGES=stderr", "BRONTAVEL_AUDIO_SINK=fakesink"});
  if (pid < 0) return run;
  Clock::time_point deadline = start + std::chrono::seconds(60);
  while (!LogHas(log, line) && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  run.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (!waitFor.empty()) {
    while (!LogHas(log, waitFor) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.peakKilobytes = StatusKilobytes(pid, "VmHWM:");
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

// The virtual display, on a free display number; -1 when it did not start.
pid_t StartXvfb() {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                      "-nolisten", "tcp"},
                     {});
  close(fds[1]);
  std::string number;
  char c;
  while (xvfb > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (xvfb < 0 || number.empty()) {
    std::fprintf(stderr, "bench_player: Xvfb did not start\n");
    return -1;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  return xvfb;
}

int CountLines(const fs::path& log, const std::string& prefix) {
  std::ifstream in(log);
  std::string text;
  int count = 0;
  while (std::getline(in, text)) count += text.rfind(prefix, 0) == 0;
  return count;
}

// Four pictures of the demo's media, duration 0, looping, played for `seconds`.
int Soak(const fs::path& dir, int seconds) {
  const std::string bin = BRONTAVEL_BIN_DIR;
  std::string manifest = "{\"loop\": true, \"advance\": \"timed\", \"items\": [";
  const char* pictures[] = {"sunrise", "rings", "checker", "stripes"};
  for (int i = 0; i < 4; ++i) {
    manifest += std::string(i ? "," : "") + "{\"kind\": \"picture\", \"file\": \"media/" +
                pictures[i] + ".png\", \"duration\": 0, \"transition\": \"random\", " +
                "\"steps\": 12}";
  }
  manifest += "]}";
  std::ofstream(dir / "soak.json") << manifest;
  std::string pack = "'" + bin + "/brontavel' pack '" + (dir / "soak.json").string() + "' -o '" +
                     (dir / "soak").string() + "' --player '" + bin +
                     "/brontavel-player' >/dev/null";
  if (std::system(pack.c_str()) != 0) {
    std::fprintf(stderr, "bench_player: the soak film could not be made\n");
    return 1;
  }
  fs::path log = dir / "tmp" / "soak.log";
  fs::remove(log);
  pid_t pid = Spawn({(dir / "soak").string()},
                    {"BRONTAVEL_SHOW_LOG=" + log.string(), "TMPDIR=" + (dir / "tmp").string(),
                     "BRONTAVEL_MESSAGES=stderr", "BRONTAVEL_AUDIO_SINK=fakesink"});
  if (pid < 0) return 1;
  // The start: once every picture has been through the stage.
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  while (!LogHas(log, "shown 4") && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Clock::time_point start = Clock::now();
  long first = StatusKilobytes(pid, "VmRSS:");
  std::printf("soak: %d s of a looping film of four pictures with duration 0\n", seconds);
  std::printf("  %5d s  resident %8.1f MiB  items shown %6d\n", 0, first / 1024.0,
              CountLines(log, "shown "));
  std::fflush(stdout);
  long last = first;
  for (int elapsed = 0; elapsed < seconds;) {
    int step = std::min(60, seconds - elapsed);
    std::this_thread::sleep_for(std::chrono::seconds(step));
    elapsed += step;
    last = StatusKilobytes(pid, "VmRSS:");
    if (last < 0) break;
    std::printf("  %5d s  resident %8.1f MiB  items shown %6d\n", elapsed, last / 1024.0,
                CountLines(log, "shown "));
    std::fflush(stdout);
  }
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  if (first < 0 || last < 0) {
    std::fprintf(stderr, "bench_player: the player ended during the soak\n");
    return 1;
  }
  std::printf(
      "resident memory at the start: %.1f MiB, at the end: %.1f MiB (%+.1f MiB in %.0f s)\n",
      first / 1024.0, last / 1024.0, (last - first) / 1024.0, elapsed);
  std::printf("ratio end / start: %.3f (goal: flat)\n",
              static_cast<double>(last) / static_cast<double>(first));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string bin = BRONTAVEL_BIN_DIR;
  const std::string source = BRONTAVEL_SOURCE_DIR;
  bool soak = argc > 1 && std::string(argv[1]) == "--soak";
  int soakSeconds = soak && argc > 2 ? std::atoi(argv[2]) : 600;
  if (soakSeconds <= 0) soakSeconds = 600;
  char pattern[] = "/tmp/bench-player-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  fs::path dir = pattern;

  pid_t xvfb = StartXvfb();
  if (xvfb < 0) return 1;

  // The demo film, as make demo builds it, and a player with no film.
  fs::create_directories(dir / "media");
  std::string make = "python3 '" + source + "/demo/make_media.py' '" + (dir / "media").string() +
                     "' >/dev/null && cp '" + source + "/demo/film.json' '" + dir.string() +
                     "/' && '" + bin + "/brontavel' pack '" + (dir / "film.json").string() +
                     "' -o '" + (dir / "demo").string() + "' --player '" + bin +
                     "/brontavel-player' >/dev/null";
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "bench_player: the demo film could not be made\n");
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return 1;
  }
  fs::create_directory(dir / "tmp");
  if (soak) {
    int code = Soak(dir, soakSeconds);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    fs::remove_all(dir);
    return code;
  }
  fs::copy_file(bin + "/brontavel-player", dir / "empty-player");

  std::vector<double> empty, demo;
  long peak = 0;
  for (int round = 0; round < 5; ++round) {
    empty.push_back(Time((dir / "empty-player").string(), dir / "tmp", "ready 0").milliseconds);
    Run played =
        Time((dir / "demo").string(), dir / "tmp", "transition 1", round == 0 ? "shown 4" : "");
    demo.push_back(played.milliseconds);
    if (played.peakKilobytes > 0) peak = played.peakKilobytes;
  }
  double emptyMs = Median(empty), demoMs = Median(demo);
  std::printf("start to first paint, player without film:  %8.1f ms (median of 5)\n", emptyMs);
  std::printf("start to first transition frame, demo film: %8.1f ms (median of 5)\n", demoMs);
  std::printf("ratio demo / empty start: %.2f (goal: at most 2)\n", demoMs / emptyMs);

  // The buffers a 1024 x 768 screen needs: the stage's old, new, frame and presentation buffers,
  // the window's backing surface and its streaming texture, and three decoded pictures.
  const double stage = 800.0 * 600 * 3, screen = 1024.0 * 768 * 3;
  const double buffers = 4 * stage + 2 * screen + 3 * stage;
  std::printf("peak resident memory playing the demo once: %.1f MiB\n", peak / 1024.0);
  std::printf("pixel buffers it must hold:                 %.1f MiB\n", buffers / 1048576.0);
  std::printf("ratio peak memory / buffers: %.2f\n", peak * 1024.0 / buffers);

  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  fs::remove_all(dir);
  return 0;
}
