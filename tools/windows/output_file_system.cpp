/*
 * Gives the tool its file operations through the Windows API: looking at a path, comparing two,
 * creating a file that must not exist yet, flushing it and moving it over its target.
 * CreateNewFile hands out a C stream, which FlushToDisk later follows back to its system handle.
 * Failures come back as false or null, and those that fill a reason take its text from the system
 * or the C library.
 */
#include "tools/output_file_system.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

namespace {

// Trailing line ends, periods and spaces are cut so that the text can stand inside a longer
// message. A code without system text is reported by its number.
std::string SystemReason(DWORD code) {
  char text[512] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                        text[length - 1] == '.' || text[length - 1] == ' '))
    text[--length] = '\0';
  return length > 0 ? std::string(text) : "system error " + std::to_string(code);
}

// A name the system rejects as malformed counts as missing too, so LookAtPath succeeds with
// Missing for it instead of failing.
bool IsMissing(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME;
}

// The volume and file index that tell one file from another, links followed.
bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  // Access 0 asks for the file's information only, and full sharing avoids getting in the way of
  // other users of the file. The backup flag is what lets a folder be opened.
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  return ok;
}

}  // namespace

bool LookAtPath(const std::string& path, PathKind& kind, std::string& reason) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (!IsMissing(code)) {
      reason = SystemReason(code);
      return false;
    }
    kind = PathKind::Missing;
    return true;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    kind = PathKind::Folder;
    return true;
  }
  // Devices (NUL, CON, COM1) answer with attributes too: only a disk file is a regular file.
  kind = PathKind::Other;
  // If this open fails, the kind stays Other and the call still succeeds.
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    if (GetFileType(file) == FILE_TYPE_DISK) kind = PathKind::RegularFile;
    CloseHandle(file);
  }
  return true;
}

// Both paths must open, so a missing file is never the same as another. Two spellings of one path,
// or two hard links to one file, compare equal.
bool IsSameFile(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  return FileIdentity(first, a) && FileIdentity(second, b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool CanWriteInFolder(const std::string& folder, std::string& reason) {
  // Access lists decide on Windows; a read-only attribute on a folder does not stop new files.
  // Making the partial file is the test, and its failure gives the reason.
  (void)folder;
  (void)reason;
  return true;
}

std::FILE* CreateNewFile(const std::string& path, unsigned mode, bool& exists,
                         std::string& reason) {
  (void)mode;  // access lists come from the folder
  exists = false;
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, FALSE};  // not inherited
  // CREATE_NEW tests for the file and makes it in one step, leaving no gap in which another
  // process could create it. Share mode 0 keeps others from opening it while the handle is open.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, &security, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    exists = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    reason = SystemReason(code);
    return nullptr;
  }
  // From here on the descriptor owns the handle, and once _fdopen succeeds the stream owns the
  // descriptor. Each failure path closes just the outermost owner.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    reason = std::strerror(errno);
    // The handle is closed before the delete, because the file was opened without delete sharing
    // and could not be removed while open.
    CloseHandle(file);
    DeleteFileA(path.c_str());
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, "wb");
  if (!stream) {
    reason = std::strerror(errno);
    _close(fd);
    DeleteFileA(path.c_str());
  }
  return stream;
}

bool FlushToDisk(std::FILE* stream, std::string& reason) {
  // Cleared so that an error left by an earlier call is not reported. ferror can also be set by an
  // earlier write while errno stays 0, which gives the fixed text.
  errno = 0;
  if (std::fflush(stream) != 0 || std::ferror(stream)) {
    reason = errno != 0 ? std::strerror(errno) : "the write was cut short";
    return false;
  }
  // The C library's buffer has to be emptied first, since FlushFileBuffers reaches only what the
  // system has already been given.
  HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (file == INVALID_HANDLE_VALUE || !FlushFileBuffers(file)) {
    reason = SystemReason(GetLastError());
    return false;
  }
  return true;
}

bool MoveIntoPlace(const std::string& from, const std::string& to, std::string& reason) {
  // An existing target is replaced, and the call returns only once the move is on disk. Copying is
  // not allowed here, so a move to another volume fails.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  reason = SystemReason(GetLastError());
  return false;
}
