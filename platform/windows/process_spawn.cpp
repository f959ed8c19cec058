#include "platform/process_spawn.h"

#include <windows.h>

#include <cstdlib>

#include "platform/windows/command_line.h"

namespace platform {

namespace {

bool EndsWithNoCase(const std::string& text, const char* end) {
  const std::size_t length = std::char_traits<char>::length(end);
  if (text.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    char c = text[text.size() - length + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

// Only programs proper: a batch file would run through the command interpreter, whose reading
// of a command line does not follow the argument rules, so an argument could run a command.
bool IsProgramName(const std::string& path) {
  return EndsWithNoCase(path, ".exe") || EndsWithNoCase(path, ".com");
}

bool IsProgramFile(const std::string& path) {
  if (!IsProgramName(path)) return false;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The file itself, or with the program extension the system assumes for a name without one.
bool FindProgramFile(const std::string& candidate, std::string* path) {
  for (const std::string& name : {candidate, candidate + ".exe", candidate + ".com"}) {
    if (IsProgramFile(name)) {
      *path = name;
      return true;
    }
  }
  return false;
}

}  // namespace

bool FindProgram(const std::string& program, std::string* path) {
  if (program.empty() || program.find('\0') != std::string::npos) return false;
  std::string found;
  if (program.find_first_of("\\/:") != std::string::npos) {
    if (!FindProgramFile(program, &found)) return false;
    if (path) *path = found;
    return true;
  }
  // PATH only: neither the current directory nor the program's own folder, where a file of that
  // name could have been planted.
  const char* search = std::getenv("PATH");
  const std::string dirs = search ? search : "";
  std::size_t start = 0;
  while (start < dirs.size()) {
    std::size_t end = dirs.find(';', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"')
      dir = dir.substr(1, dir.size() - 2);
    if (!dir.empty()) {
      const char last = dir.back();
      const std::string separator = last == '\\' || last == '/' ? "" : "\\";
      if (FindProgramFile(dir + separator + program, &found)) {
        if (path) *path = found;
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

int SpawnProcess(const std::vector<std::string>& argv, ChildProcess* child) {
  std::string program;
  std::string line;
  if (argv.empty() || !FindProgram(argv[0], &program) || !BuildCommandLine(argv, &line)) return 0;
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  ZeroMemory(&process, sizeof process);
  // The program is named on its own, so the command line decides nothing about what runs; the
  // child inherits no handles.
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 0;
  }
  CloseHandle(process.hThread);
  child->pid = static_cast<int>(process.dwProcessId);
  child->handle = process.hProcess;
  return 1;
}

int WaitForProcess(ChildProcess* child, int* exitStatus) {
  if (child->handle == nullptr) return 0;
  HANDLE process = static_cast<HANDLE>(child->handle);
  const bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0;
  DWORD code = 0;
  const bool known = ended && GetExitCodeProcess(process, &code);
  CloseHandle(process);
  child->handle = nullptr;
  child->pid = -1;
  if (!known) return 0;
  if (exitStatus) *exitStatus = static_cast<int>(code);
  return 1;
}

}  // namespace platform
