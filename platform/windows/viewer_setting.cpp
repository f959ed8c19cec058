#include "platform/viewer_setting.h"

#include <windows.h>
// after windows.h, which it builds on
#include <shellapi.h>

#include <cstdlib>
#include <cstring>

#include "platform/windows/wide_name.h"

namespace platform {

namespace {

constexpr const char* kViewerKey = "SOFTWARE\\MICROSOFT\\OFFICE\\8.0\\POWERPOINT\\VIEWER\\8.0";
constexpr DWORD kPathBytes = 260;

// 0 when the key is not there; 1 when it is, with the viewer's command filled when its "Path"
// value holds one. The key is only read, never made.
int ReadRegistryViewer(std::string* command) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kViewerKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return 0;
  char path[kPathBytes + 1] = {};
  DWORD size = kPathBytes;
  const LONG queried =
      RegQueryValueExA(key, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size);
  RegCloseKey(key);
  path[size < kPathBytes ? size : kPathBytes] = '\0';
  // The path is the program's file: quoted whole, so that its spaces stay in it, and the viewer
  // is asked for its show mode as the player has always run it. A quote cannot be in a file name.
  if (queried == ERROR_SUCCESS && path[0] != '\0' && std::strchr(path, '"') == nullptr) {
    *command = std::string("\"") + path + "\" /A";
  }
  return 1;
}

}  // namespace

int FindPresentationViewer(std::string* command) {
  if (ReadRegistryViewer(command)) return 1;
  const char* setting = std::getenv("BRONTAVEL_VIEWER");
  if (setting && *setting) {
    *command = setting;
    return 1;
  }
  return 0;
}

std::vector<std::string> SplitViewerCommand(const std::string& command) {
  // The system's own reading of a command line: quotes keep spaces in a word.
  std::vector<std::string> words;
  // Blanks in front would make an empty program name.
  const std::size_t start = command.find_first_not_of(" \t");
  if (start == std::string::npos) return words;
  const std::wstring wide = WideFromAnsi(command.substr(start));
  if (wide.empty()) return words;
  int count = 0;
  wchar_t** split = CommandLineToArgvW(wide.c_str(), &count);
  if (split == nullptr) return words;
  for (int i = 0; i < count; ++i) words.push_back(AnsiFromWide(split[i]));
  LocalFree(split);
  return words;
}

}  // namespace platform
