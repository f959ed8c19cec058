#pragma once
// Outside programs started from an argument vector, with no shell in between, and waited for.

#include <string>
#include <vector>

namespace platform {

struct ChildProcess {
  int pid = -1;
  // Where the system names a process by a handle (held until the wait), that handle; null
  // elsewhere.
  void* handle = nullptr;
};

// argv[0] is the program: a path, or a name looked up on PATH. 1 when it started. Each argument
// reaches the program as it stands, whatever characters it holds.
int SpawnProcess(const std::vector<std::string>& argv, ChildProcess* child);
// Waits until the process ends. 1 when the wait succeeded (whatever the program's exit status).
int WaitForProcess(ChildProcess* child, int* exitStatus = nullptr);
// True when the program is a path to an executable file or a name found on PATH.
bool FindProgram(const std::string& program, std::string* path = nullptr);

}  // namespace platform
