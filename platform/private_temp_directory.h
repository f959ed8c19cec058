#pragma once
// The directory this run unpacks into: made fresh for the run inside the user's temporary
// directory, readable and writable by the user alone, so that nobody else can plant a file or a
// link where the player writes; removed with everything in it at exit. An owner file inside names
// the process, so that a later run can tell the directory of a run that was killed outright.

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

// Removes the directories of this user's earlier runs whose process is gone: only directories
// with this program's name pattern, owned by the user, of mode 0700, holding an owner file that
// names a process which no longer runs. Returns how many were removed.
int RemoveAbandonedTempDirectories();

}  // namespace platform
