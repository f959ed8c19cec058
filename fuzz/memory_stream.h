#pragma once
// The fuzz input as a stream for the readers that take one. Where the C library cannot open
// memory as a stream, the bytes go to a temporary file that is deleted when it is closed.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

inline std::FILE* OpenMemoryStream(const uint8_t* data, size_t size) {
#ifdef _WIN32
  std::error_code ec;
  std::random_device random;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path(ec) /
      ("brontavel-fuzz-" + std::to_string(random()) + std::to_string(random()) + ".tmp");
  // "D": removed at fclose; "T": kept in memory where the system can.
  std::FILE* stream = std::fopen(path.string().c_str(), "w+bTD");
  if (!stream) return nullptr;
  if (size > 0 && std::fwrite(data, 1, size, stream) != size) {
    std::fclose(stream);
    return nullptr;
  }
  std::rewind(stream);
  return stream;
#else
  return fmemopen(const_cast<uint8_t*>(data), size, "rb");
#endif
}
