#define _CRT_RAND_S  // rand_s: random names from the system's generator
#include "platform/private_temp_directory.h"

#include <windows.h>
// after windows.h, which they build on
#include <aclapi.h>
#include <sddl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr const char* kPrefix = "brontavel-";
constexpr const char* kOwnerFile = "owner";
constexpr std::size_t kRandomLength = 6;

// The user this process runs as, by its security identifier.
class UserSid {
 public:
  UserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
      PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
      if (IsValidSid(sid)) {
        const DWORD length = GetLengthSid(sid);
        m_bytes.resize(length);
        CopySid(length, m_bytes.data(), sid);
      }
    }
    CloseHandle(token);
  }
  bool ok() const { return !m_bytes.empty(); }
  PSID Get() const { return const_cast<unsigned char*>(m_bytes.data()); }
  bool Is(PSID other) const { return ok() && other != nullptr && EqualSid(Get(), other); }
  // The user's number among the accounts of the machine: the last part of the identifier.
  DWORD Rid() const {
    if (!ok()) return 0;
    const UCHAR count = *GetSidSubAuthorityCount(Get());
    return count == 0 ? 0 : *GetSidSubAuthority(Get(), count - 1);
  }
  std::string Text() const {
    char* text = nullptr;
    if (!ok() || !ConvertSidToStringSidA(Get(), &text)) return std::string();
    std::string result(text);
    LocalFree(text);
    return result;
  }

 private:
  std::vector<unsigned char> m_bytes;
};

std::string TempRoot() {
  char buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  if (length == 0 || length > MAX_PATH) return std::string();
  std::string root(buffer, length);
  if (root.back() != '\\' && root.back() != '/') root += '\\';
  return root;
}

std::string NamePrefix(const UserSid& user) {
  return std::string(kPrefix) + std::to_string(user.Rid()) + "-";
}

std::string Decimal(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  return std::to_string(value.QuadPart);
}

// A process is told by its id and its start time, so that a reused id does not pass for the run
// that made the directory.
std::string OwnStartTime() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return "0";
  return Decimal(created);
}

// True only when the process is known to be gone: no such process, one that has ended, or one
// started at another time. A process that cannot be looked at is taken to run.
bool ProcessIsGone(long pid, const std::string& startTime) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  bool gone = false;
  DWORD code = 0;
  FILETIME created, exited, kernel, user;
  if (GetExitCodeProcess(process, &code) && code != STILL_ACTIVE) {
    gone = true;
  } else if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
    gone = Decimal(created) != startTime;
  }
  CloseHandle(process);
  return gone;
}

// The directory itself, never what a link in its place points to; held open, it cannot be
// renamed or removed under the caller.
HANDLE OpenDirectory(const std::string& path) {
  HANDLE dir = CreateFileA(path.c_str(), FILE_LIST_DIRECTORY | READ_CONTROL,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (dir == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(dir, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    CloseHandle(dir);
    return nullptr;
  }
  return dir;
}

// Owned by the user and open to nobody else: a list whose entries let in only the user and the
// system itself (which a list made for the user alone may gain where the system derives it from
// other permissions). No list at all would let everybody in. A file inside needs only to be the
// user's: the directory already keeps others out.
bool IsOurs(HANDLE object, const UserSid& user, bool privateList = true) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, SE_FILE_OBJECT,
                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                      &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool ours = user.Is(owner);
  if (!privateList) {
    LocalFree(descriptor);
    return ours;
  }
  ours = ours && dacl != nullptr && dacl->AceCount > 0;
  BYTE systemSid[SECURITY_MAX_SID_SIZE];
  DWORD systemSize = sizeof systemSid;
  ours = ours && CreateWellKnownSid(WinLocalSystemSid, nullptr, systemSid, &systemSize);
  for (DWORD i = 0; ours && i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(dacl, i, &entry)) {
      ours = false;
      break;
    }
    const BYTE type = static_cast<ACE_HEADER*>(entry)->AceType;
    if (type == ACCESS_DENIED_ACE_TYPE) continue;  // it only keeps someone out
    PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
    ours = type == ACCESS_ALLOWED_ACE_TYPE && (user.Is(sid) || EqualSid(sid, systemSid));
  }
  LocalFree(descriptor);
  return ours;
}

// Deletes the plain files in the directory; false when something else is in it.
bool EmptyDirectory(const std::string& dir) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool onlyFiles = true;
  do {
    if (std::strcmp(entry.cFileName, ".") == 0 || std::strcmp(entry.cFileName, "..") == 0) continue;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      onlyFiles = false;
      continue;
    }
    const std::string file = dir + "\\" + entry.cFileName;
    // A read-only file is deleted too, as an unlink would on Linux.
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
      SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(file.c_str());
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return onlyFiles;
}

char RandomNameCharacter() {
  // File names compare without case here: letters of one case and digits.
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned int value = 0;
  rand_s(&value);
  return kAlphabet[value % (sizeof kAlphabet - 1)];
}

}  // namespace

bool PrivateTempDirectory::Create() {
  Remove();
  const UserSid user;
  const std::string root = TempRoot();
  const std::string sid = user.Text();
  if (root.empty() || sid.empty()) return false;
  // The user owns it and is the only one let in, to it and everything made in it; nothing is
  // inherited from the folder above.
  const std::string sddl = "O:" + sid + "D:P(A;OICI;FA;;;" + sid + ")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return false;
  }
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
  std::string dir;
  bool made = false;
  // A name that exists already is never taken over: the directory is made new or not at all.
  for (int attempt = 0; attempt < 100 && !made; ++attempt) {
    dir = root + NamePrefix(user);
    for (std::size_t i = 0; i < kRandomLength; ++i) dir += RandomNameCharacter();
    made = CreateDirectoryA(dir.c_str(), &attributes) != 0;
    if (!made && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  LocalFree(descriptor);
  if (!made) return false;
  const std::string path = dir + "\\";
  HANDLE owner = CreateFileA((path + kOwnerFile).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (owner == INVALID_HANDLE_VALUE) {
    RemoveDirectoryA(dir.c_str());
    return false;
  }
  const std::string text = std::to_string(GetCurrentProcessId()) + " " + OwnStartTime() + "\n";
  DWORD written = 0;
  const bool whole =
      WriteFile(owner, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
      written == text.size();
  CloseHandle(owner);
  m_path = path;
  if (!whole) {
    Remove();
    return false;
  }
  return true;
}

void PrivateTempDirectory::Remove() {
  if (m_path.empty()) return;
  const std::string dir = m_path.substr(0, m_path.size() - 1);
  if (HANDLE held = OpenDirectory(dir)) {
    EmptyDirectory(dir);
    CloseHandle(held);
  }
  RemoveDirectoryA(dir.c_str());
  m_path.clear();
}

int RemoveAbandonedTempDirectories() {
  const UserSid user;
  const std::string root = TempRoot();
  if (!user.ok() || root.empty()) return 0;
  const std::string prefix = NamePrefix(user);
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((root + prefix + "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    const std::string name = entry.cFileName;
    // The name Create gave: the prefix and six characters.
    if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0)
      continue;
    const std::string path = root + name;
    HANDLE dir = OpenDirectory(path);
    if (dir == nullptr) continue;
    if (!IsOurs(dir, user)) {
      CloseHandle(dir);
      continue;
    }
    bool gone = false;
    HANDLE ownerFile =
        CreateFileA((path + "\\" + kOwnerFile).c_str(), GENERIC_READ | READ_CONTROL,
                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (ownerFile != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION info;
      char text[64];
      DWORD length = 0;
      TempDirectoryOwner owner;
      if (GetFileInformationByHandle(ownerFile, &info) &&
          (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
              0 &&
          IsOurs(ownerFile, user, false) &&
          ReadFile(ownerFile, text, sizeof text, &length, nullptr) && length > 0 &&
          ParseTempDirectoryOwner(text, length, &owner)) {
        gone = owner.pid != static_cast<long>(GetCurrentProcessId()) &&
               ProcessIsGone(owner.pid, owner.startTime);
      }
      CloseHandle(ownerFile);
    }
    const bool emptied = gone && EmptyDirectory(path);
    CloseHandle(dir);
    if (emptied && RemoveDirectoryA(path.c_str())) ++removed;
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return removed;
}

}  // namespace platform
