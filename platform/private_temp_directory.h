#pragma once
// The directory this run unpacks into: made fresh for the run inside the user's temporary
// directory, readable and writable by the user alone, so that nobody else can plant a file or a
// link where the player writes; removed with everything in it at exit. An owner file inside names
// the process, so that a later run can tell the directory of a run that was killed outright.

#include <cstddef>
#include <string>

namespace platform {

class PrivateTempDirectory {
 public:
  PrivateTempDirectory() = default;
  ~PrivateTempDirectory() { Remove(); }
  PrivateTempDirectory(const PrivateTempDirectory&) = delete;
  PrivateTempDirectory& operator=(const PrivateTempDirectory&) = delete;

  // False when the directory could not be made.
  bool Create();
  // The directory with a trailing separator; empty before Create or after Remove.
  const std::string& Path() const { return m_path; }
  // Deletes the files in it and the directory.
  void Remove();

 private:
  std::string m_path;
};

// What an owner file says: the process that made the directory, by its id and its start time.
struct TempDirectoryOwner {
  long pid = 0;
  std::string startTime;
};

// Reads an owner file's text: "<pid> <start time>" and a line end, both decimal. False for
// anything else, which leaves the directory alone.
bool ParseTempDirectoryOwner(const char* text, std::size_t length, TempDirectoryOwner* owner);

// Removes the directories of this user's earlier runs whose process is gone: only directories
// with this program's name pattern, owned by the user, of mode 0700, holding an owner file that
// names a process which no longer runs. Returns how many were removed.
int RemoveAbandonedTempDirectories();

}  // namespace platform
