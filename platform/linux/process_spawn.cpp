/*
 * Finds, starts and waits for child programs. SpawnProcess resolves argv[0] through FindProgram
 * and stores the process id in the ChildProcess, which WaitForProcess later uses up. The child
 * inherits the environment and standard streams.
 */
#include "platform/process_spawn.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace platform {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool FindProgram(const std::string& program, std::string* path) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) {
    if (!IsExecutableFile(program)) return false;
    if (path) *path = program;
    return true;
  }
  const char* search = std::getenv("PATH");
  std::string dirs = search ? search : "/usr/bin:/bin";
  std::size_t start = 0;
  // The <= lets an empty last entry be tried too: "/usr/bin:" searches /usr/bin and then the
  // current directory.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
    if (IsExecutableFile(candidate)) {
      if (path) *path = candidate;
      return true;
    }
    start = end + 1;
  }
  return false;
}

int SpawnProcess(const std::vector<std::string>& argv, ChildProcess* child) {
  std::string program;
  if (argv.empty() || !FindProgram(argv[0], &program)) return 0;
  std::vector<char*> args;
  // posix_spawn wants non-const pointers but does not change the strings, which argv keeps alive
  // during the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), environ) != 0) return 0;
  child->pid = pid;
  return 1;
}

int WaitForProcess(ChildProcess* child, int* exitStatus) {
  if (child->pid <= 0) return 0;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(child->pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  // Cleared even on failure, so a second wait returns 0 and cannot hit a reused id.
  child->pid = -1;
  if (r < 0) return 0;
  // A child ended by a signal has no exit code and is reported as -1.
  if (exitStatus) *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return 1;
}

}  // namespace platform
