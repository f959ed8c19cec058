/*
 * Gives the process a private temporary directory and clears away those left by runs that ended
 * without doing so. Create makes the directory and writes an owner file with the process id and
 * start time; Remove deletes both. RemoveAbandonedTempDirectories searches the same root for the
 * same prefix and user id, and deletes a directory only when its recorded process is no longer
 * running. Deletion goes one level deep, so a directory holding a subdirectory stays.
 */
#include "platform/private_temp_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

constexpr const char* kPrefix = "brontavel-";
constexpr const char* kOwnerFile = "owner";

std::string TempRoot() {
  const char* root = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. Trailing slashes go, so "/var/tmp//" becomes "/var/tmp",
  // while "/" alone stays.
  std::string path = root && *root ? root : "/tmp";
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A process is told by its id and its start time, so that a reused id does not pass for the run
// that made the directory.
std::string ProcessStartTime(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::string();
  // The process name stands in parentheses and may itself contain spaces or ")", so fields are
  // counted only after the last one.
  std::size_t close = line.rfind(')');
  if (close == std::string::npos) return std::string();
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  // Fields after the name start at the state (3rd); the start time is the 22nd.
  for (int index = 3; index <= 22 && fields >> field; ++index) {
    if (index == 22) return field;
  }
  return std::string();
}

// Deletes the plain files in the open directory; false when something else is in it.
bool EmptyDirectory(int dirFd) {
  // closedir closes the descriptor it works on, and the caller still needs dirFd.
  int scanFd = dup(dirFd);
  if (scanFd < 0) return false;
  DIR* dir = fdopendir(scanFd);
  if (!dir) {
    close(scanFd);
    return false;
  }
  bool onlyFiles = true;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat info;
    // Links are not followed: a link is deleted itself and its target is left alone.
    if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      onlyFiles = false;
      continue;
    }
    unlinkat(dirFd, entry->d_name, 0);
  }
  closedir(dir);
  return onlyFiles;
}

bool IsOurs(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 07777) == 0700;
}

}  // namespace

bool PrivateTempDirectory::Create() {
  Remove();
  std::string pattern = TempRoot() + "/" + kPrefix + std::to_string(getuid()) + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  std::string path = pattern + "/";
  std::string owner = path + kOwnerFile;
  int fd = open(owner.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    rmdir(pattern.c_str());
    return false;
  }
  std::string text = std::to_string(getpid()) + " " + ProcessStartTime(getpid()) + "\n";
  bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  // Set before the write is checked, so that Remove can clean up after a failed write.
  m_path = path;
  if (!written) {
    Remove();
    return false;
  }
  return true;
}

void PrivateTempDirectory::Remove() {
  if (m_path.empty()) return;
  // Without the trailing slash, since with it open would follow a link despite O_NOFOLLOW.
  std::string dir = m_path.substr(0, m_path.size() - 1);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    EmptyDirectory(fd);
    close(fd);
  }
  rmdir(dir.c_str());
  m_path.clear();
}

int RemoveAbandonedTempDirectories() {
  std::string root = TempRoot();
  std::string prefix = std::string(kPrefix) + std::to_string(getuid()) + "-";
  DIR* dir = opendir(root.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    // The name mkdtemp gave: the prefix and six characters.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string path = root + "/" + name;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    if (fstat(fd, &info) != 0 || !IsOurs(info)) {
      close(fd);
      continue;
    }
    int ownerFd = openat(fd, kOwnerFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat ownerInfo;
    char text[64];
    bool gone = false;
    TempDirectoryOwner owner;
    if (ownerFd >= 0 && fstat(ownerFd, &ownerInfo) == 0 && S_ISREG(ownerInfo.st_mode) &&
        ownerInfo.st_uid == getuid()) {
      ssize_t length = read(ownerFd, text, sizeof text);
      if (length > 0 && ParseTempDirectoryOwner(text, static_cast<std::size_t>(length), &owner)) {
        // A finished process gives an empty start time, and a reused id gives a different one;
        // both differ from the recorded value. With no readable owner file, gone stays false and
        // the directory is kept.
        gone = owner.pid != getpid() && ProcessStartTime(owner.pid) != owner.startTime;
      }
    }
    if (ownerFd >= 0) close(ownerFd);
    if (gone && EmptyDirectory(fd) && rmdir(path.c_str()) == 0) ++removed;
    close(fd);
  }
  closedir(dir);
  return removed;
}

}  // namespace platform
