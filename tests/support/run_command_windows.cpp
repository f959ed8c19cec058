// Under Wine the outside tools of the tests (cjpeg, ffmpeg, python3, the Windows tools through
// their wrappers in bin/) are the host's: the command goes to the host's /bin/sh. Wine starts a
// host program from CreateProcess but gives back no handle to wait on and no exit code, so the
// shell writes the code into a file of its own, which appears by a rename once the command ended.

#include <process.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"

namespace test_support {
namespace {

constexpr const char* kHostShell = "Z:\\bin\\sh";

std::string WinePrefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  return prefix != nullptr ? prefix : "";
}

bool IsPathEnd(char c) {
  return c == '\'' || c == '"' || c == ' ' || c == '\t' || c == ';' || c == '|' || c == '&' ||
         c == '<' || c == '>' || c == ')';
}

// The host's name of a drive letter's root, through the prefix's drive links.
std::string HostDriveRoot(char letter, const std::string& prefix) {
  const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (drive == 'z') return "";
  if (drive == 'c') return prefix + "/drive_c";
  return prefix + "/dosdevices/" + drive + ":";
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Windows paths in a command (C:\\..., Z:/...) written as the host's paths.
std::string ToHostPaths(const std::string& command) {
  const std::string prefix = WinePrefix();
  std::string out;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const bool starts = (i == 0 || !std::isalnum(static_cast<unsigned char>(command[i - 1]))) &&
                        std::isalpha(static_cast<unsigned char>(command[i])) &&
                        i + 2 < command.size() && command[i + 1] == ':' &&
                        (command[i + 2] == '\\' || command[i + 2] == '/');
    if (!starts) {
      out += command[i];
      continue;
    }
    out += HostDriveRoot(command[i], prefix);
    for (i += 2; i < command.size() && !IsPathEnd(command[i]); ++i)
      out += command[i] == '\\' ? '/' : command[i];
    --i;
  }
  return out;
}

}  // namespace

int RunCommand(const std::string& command, std::string* output) {
  if (output != nullptr) output->clear();
  std::error_code ec;
  if (WinePrefix().empty() || !std::filesystem::exists(kHostShell, ec)) {
    if (output != nullptr) *output = "no host shell: the tests' outside tools need Wine's Z: drive";
    return -1;
  }
  const std::filesystem::path dir = MakeUniqueDirectory("brontavel-run-");
  if (dir.empty()) return -1;
  const std::string hostDir = ToHostPaths(dir.string());
  {
    std::ofstream script(dir / "run.sh", std::ios::binary);
    script << "( " << ToHostPaths(command) << "\n) </dev/null >'" << hostDir << "/output' 2>&1\n"
           << "echo $? >'" << hostDir << "/status.part' && mv '" << hostDir << "/status.part' '"
           << hostDir << "/status'\n";
    if (!script) return -1;
  }
  const std::string scriptArg = "\"" + hostDir + "/run.sh\"";
  if (_spawnl(_P_NOWAIT, kHostShell, "sh", scriptArg.c_str(), nullptr) == -1) {
    std::filesystem::remove_all(dir, ec);
    return -1;
  }
  const std::filesystem::path status = dir / "status";
  auto pause = std::chrono::milliseconds(1);
  while (!std::filesystem::exists(status, ec)) {
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(20)) pause *= 2;
  }
  const int code = std::atoi(ReadWhole(status).c_str());
  if (output != nullptr) *output = ReadWhole(dir / "output");
  std::filesystem::remove_all(dir, ec);
  // The shell's code of a command ended by a signal (128 + signal) reads as not exited.
  return code > 128 ? -1 : code;
}

}  // namespace test_support
