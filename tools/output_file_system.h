#pragma once
// What writing a file beside its final name asks of the system: what a path is, whether two
// paths are one file, a partial file made new, its bytes on the disk, and the rename over the
// final name that replaces the old file at once.

#include <cstdio>
#include <string>

enum class PathKind { Missing, RegularFile, Folder, Other };

// What `path` names, links followed. False with the system's reason when it cannot be told.
bool LookAtPath(const std::string& path, PathKind& kind, std::string& reason);

// True when both paths exist and are the same file, through any path or link.
bool IsSameFile(const std::string& first, const std::string& second);

// False with the system's reason when new files cannot be made in the folder.
bool CanWriteInFolder(const std::string& folder, std::string& reason);

// Makes `path` as a new file for writing, never opening one that is already there (then
// `exists` is set), not passed on to child processes, with `mode` less the umask where the
// system has modes. Null with the reason otherwise.
std::FILE* CreateNewFile(const std::string& path, unsigned mode, bool& exists, std::string& reason);

// Flushes the stream and asks the system to put its bytes on the disk.
bool FlushToDisk(std::FILE* stream, std::string& reason);

// Renames `from` over `to`, replacing a file there in one step.
bool MoveIntoPlace(const std::string& from, const std::string& to, std::string& reason);
