/*
 * Starts the virtual display and the player as child processes and watches them from outside,
 * through pipes, log files, /proc and command-line tools. VirtualDisplay must come first, because
 * it puts DISPLAY into this process's environment, from which the tools and each PlayerRun take
 * it. The player reports its progress in a log file that is read afresh at every poll, and nearly
 * all waiting goes through WaitFor. PlayerRun owns its child: the process is reaped once, in
 * Exited or in the destructor, and after that its pid is not used again.
 */
#include "tests/app/player_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/run_command.h"
#include "tests/support/test_jpeg.h"

extern char** environ;

namespace player_test {
namespace {

using Clock = std::chrono::steady_clock;

// Quotes for the shell without escaping, so the text must not hold a single quote itself.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Gives an empty string for a file that cannot be opened. It reads to the end without asking for
// the size, which suits /proc files too.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The function's static starts Xvfb on the first call and stops it when the program exits.
VirtualDisplay& VirtualDisplay::Get() {
  static VirtualDisplay display;
  return display;
}

// Lets Xvfb choose a free display and report its number through a pipe, which also tells when the
// server is ready. On failure m_name stays empty and ok() is false.
VirtualDisplay::VirtualDisplay() {
  if (!test_support::HaveTool("Xvfb")) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  // The child inherits the write end under the same number, so that number can be passed as an
  // argument.
  std::string fd = std::to_string(fds[1]);
  std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
  const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                        screen.c_str(), "-nolisten",  "tcp",      nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
    // After a failed spawn the pid's value is unspecified; -1 marks that there is no child.
    m_pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the write end must go before the loop reads: while it is open, an Xvfb that dies
  // early would never bring end of file and read would block for good.
  close(fds[1]);
  // Collects digits up to the newline, so "99\n" gives the display name ":99".
  std::string number;
  char c;
  while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) {
    m_name = ":" + number;
    setenv("DISPLAY", m_name.c_str(), 1);
    // Keeps toolkits that prefer Wayland from opening their window on the developer's own desktop.
    unsetenv("WAYLAND_DISPLAY");
  }
}

VirtualDisplay::~VirtualDisplay() {
  if (m_pid > 0) {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
}

// Tests the condition before the clock, so it is tried at least once even with a timeout of 0. A
// slow condition can overrun the deadline, as it is not interrupted.
bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
  auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Asks import for one pixel as text. The search for the colour starts at "0,0:" because the header
// line of that format begins with a '#' of its own.
Rgb PixelAt(int x, int y) {
  std::string output;
  std::string command = "import -window root -crop 1x1+" + std::to_string(x) + "+" +
                        std::to_string(y) + " -depth 8 txt:- 2>/dev/null";
  if (test_support::RunCommand(command, &output) != 0) return {-1, -1, -1};
  // "0,0: (r,g,b)  #RRGGBB  srgb(...)"
  std::size_t hash = output.find('#', output.find("0,0:"));
  // Requires all six digits after the '#'.
  if (hash == std::string::npos || hash + 7 > output.size()) return {-1, -1, -1};
  unsigned value =
      static_cast<unsigned>(std::strtoul(output.substr(hash + 1, 6).c_str(), nullptr, 16));
  // For example #1EC828 splits into 0x1E, 0xC8 and 0x28, which is {30, 200, 40}.
  return {static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xFF),
          static_cast<int>(value & 0xFF)};
}

// Reads raw pixels, three bytes each, so 200 x 150 must give exactly 90000 bytes. Any other size,
// as from a rectangle cropped at the screen's edge, counts as a failed read.
int CountNear(int x, int y, int width, int height, const Rgb& colour, int tolerance) {
  std::string output;
  std::string command = "import -window root -crop " + std::to_string(width) + "x" +
                        std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                        " -depth 8 rgb:- 2>/dev/null";
  if (test_support::RunCommand(command, &output) != 0 ||
      output.size() != static_cast<std::size_t>(width) * height * 3) {
    return -1;
  }
  int count = 0;
  for (std::size_t i = 0; i + 2 < output.size(); i += 3) {
    // Without the cast a signed char would turn 200 into -56, which Near rejects.
    Rgb pixel = {static_cast<unsigned char>(output[i]), static_cast<unsigned char>(output[i + 1]),
                 static_cast<unsigned char>(output[i + 2])};
    count += Near(pixel, colour, tolerance);
  }
  return count;
}

// Compares channel by channel. The screen's colour belongs in a, the only side checked for
// negatives: without that check a failed read of {-1, -1, -1} would pass for black, being 1 away
// in each channel.
bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  for (int i = 0; i < 3; ++i) {
    if (a[i] < 0 || std::abs(a[i] - b[i]) > tolerance) return false;
  }
  return true;
}

// The arguments reach the shell as they are, so a caller may add a redirection.
int Xdotool(const std::string& arguments) {
  return test_support::RunCommand("xdotool " + arguments);
}

std::string PackFilm(const std::filesystem::path& dir, const std::string& manifest,
                     std::string* output) {
  return PackFilmWith(std::string(BRONTAVEL_BIN_DIR) + "/brontavel",
                      std::string(BRONTAVEL_BIN_DIR) + "/brontavel-player", dir, manifest, "film",
                      output);
}

// The tool is left unquoted so that it may be several words, such as a Wine launcher and a program
// already quoted by the caller. The output is handed back on success as well as on failure.
std::string PackFilmWith(const std::string& tool, const std::string& player,
                         const std::filesystem::path& dir, const std::string& manifest,
                         const std::string& film, std::string* output) {
  std::filesystem::path json = dir / (film + ".json");
  // The temporary stream closes here, so the manifest is complete on disk before the tool reads
  // it.
  std::ofstream(json) << manifest;
  std::filesystem::path path = dir / film;
  std::string command =
      tool + " pack " + Quote(json) + " -o " + Quote(path) + " --player " + Quote(player);
  std::string text;
  int code = test_support::RunCommand(command, &text);
  if (output) *output = text;
  return code == 0 ? path.string() : std::string();
}

std::string SolidJpeg(const std::filesystem::path& dir, const std::string& name, Rgb colour,
                      int width, int height) {
  std::array<uint8_t, 3> rgb = {static_cast<uint8_t>(colour[0]), static_cast<uint8_t>(colour[1]),
                                static_cast<uint8_t>(colour[2])};
  return MakeTestJpeg(dir, name, width, height, 95, [rgb](int, int) { return rgb; });
}

PlayerRun::PlayerRun(const std::string& executable, const std::filesystem::path& tmp)
    : m_tmp(tmp), m_log(tmp / "shown.log"), m_stderr(tmp / "stderr.txt") {
  // A second run may share tmp, and WaitShown would count the items of the first.
  std::filesystem::remove(m_log);
  std::string tmpdir = "TMPDIR=" + tmp.string();
  std::string log = "BRONTAVEL_SHOW_LOG=" + m_log.string();
  std::vector<std::string> env = {tmpdir, log, "BRONTAVEL_MESSAGES=stderr"};
#ifdef __SANITIZE_ADDRESS__
  // Under the sanitizers the player draws without the GL driver, whose just-in-time code defeats
  // the leak check's stacks and whose worker threads, ending at exit, can bring the leak check
  // down; what the libraries keep until exit is suppressed by name.
  env.push_back("SDL_RENDER_DRIVER=software");
  env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
  env.push_back(std::string("LSAN_OPTIONS=suppressions=") + BRONTAVEL_SOURCE_DIR +
                "/tests/app/player_lsan_suppressions.txt");
#endif
  // Copies the rest of the environment but drops the names set above, so that an inherited value
  // cannot compete with ours.
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (entry.rfind("TMPDIR=", 0) == 0 || entry.rfind("BRONTAVEL_SHOW_LOG=", 0) == 0 ||
        entry.rfind("BRONTAVEL_MESSAGES=", 0) == 0 || entry.rfind("LSAN_OPTIONS=", 0) == 0) {
      continue;
    }
    env.push_back(entry);
  }
  std::vector<char*> envp;
  // These pointers lead into the strings of env, which must not grow or change from here until the
  // spawn.
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, m_stderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
  if (posix_spawn(&m_pid, executable.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
    m_pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
}

// Kills and reaps a player that a failed assertion left running; SIGKILL also ends one stopped by
// Freeze.
PlayerRun::~PlayerRun() {
  if (m_pid > 0 && !m_bExited) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
}

// Parses the log from its start on each call. A missing file gives an empty list, and reading
// stops at a line without an index, so one still being written is picked up by a later poll.
std::vector<int> PlayerRun::Shown() const {
  std::vector<int> shown;
  std::ifstream in(m_log);
  std::string word;
  int index;
  while (in >> word >> index) {
    if (word == "shown") shown.push_back(index);
  }
  return shown;
}

int PlayerRun::EventCount(const std::string& event) const {
  std::ifstream in(m_log);
  std::string word;
  int index;
  int count = 0;
  while (in >> word >> index) count += word == event;
  return count;
}

// Counts items come on so far, not an index. If the player dies early, this still waits out the
// time and then returns false.
bool PlayerRun::WaitShown(std::size_t count, int milliseconds) const {
  return WaitFor([&] { return Shown().size() >= count; }, milliseconds);
}

// Polls without blocking and keeps the result, since a child can be reaped only once. A player
// that never started gives false, so WaitExit times out on it and returns -1.
bool PlayerRun::Exited() {
  if (m_bExited) return true;
  if (m_pid <= 0) return false;
  int status = 0;
  if (waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
  m_bExited = true;
  // An exit with 0 gives 0; a death by SIGSEGV, signal 11, gives 139.
  m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

int PlayerRun::WaitExit(int milliseconds) {
  if (!WaitFor([&] { return Exited(); }, milliseconds)) {
    Kill(SIGKILL);
    // Reaps the killed player; the answer is -1 whatever code is recorded by then.
    WaitFor([&] { return Exited(); }, 5000);
    return -1;
  }
  return m_exitCode;
}

std::string PlayerRun::Stderr() const { return ReadAll(m_stderr); }

// Matches by name alone, such as "brontavel-1000-..." for user 1000, so the run's log and stderr
// file in the same place do not count.
std::vector<std::filesystem::path> PlayerRun::RunDirectories() const {
  std::vector<std::filesystem::path> found;
  std::string prefix = "brontavel-" + std::to_string(getuid()) + "-";
  for (const auto& entry : std::filesystem::directory_iterator(m_tmp)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

void PlayerRun::Kill(int signal) {
  // With a pid of -1 kill would signal every process the user may signal, and a reaped pid may
  // already belong to another process.
  if (m_pid > 0 && !m_bExited) kill(m_pid, signal);
}

void PlayerRun::Freeze() {
  if (m_pid <= 0 || m_bExited) return;
  kill(m_pid, SIGSTOP);
  // Stopped once /proc says so: the state field after the name.
  WaitFor(
      [&] {
        // The name in parentheses may itself hold a ')', so the last one is sought. In "1234
        // (film) T 1" the state stands two characters after it.
        std::string stat = ReadAll("/proc/" + std::to_string(m_pid) + "/stat");
        std::size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() &&
               (stat[close + 2] == 'T' || stat[close + 2] == 't');
      },
      2000);
}

// A stopped player handles no keys, so this has to precede Escape and WaitExit.
void PlayerRun::Continue() {
  if (m_pid > 0 && !m_bExited) kill(m_pid, SIGCONT);
}

}  // namespace player_test
