#pragma once
// File attributes, in the sense the copying of film data needs them.

namespace platform {

// True when something exists at path (its attributes can be read).
bool FileAttributesReadable(const char* path);

// Gives the file normal attributes: a read-only file left by an earlier run becomes writable.
bool SetNormalFileAttributes(const char* path);

}  // namespace platform
