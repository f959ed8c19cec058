/*
 * Gives readers that take a FILE* a stream over bytes in memory, through a temporary file on
 * Windows and fmemopen elsewhere.
 */
#include "tests/support/memory_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#endif

namespace test_support {

std::FILE* OpenMemoryFile(const void* data, std::size_t size) {
#ifdef _WIN32
  // No fmemopen: a copy in a new temporary file that goes away when it is closed.
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) return nullptr;
  std::random_device seed;
  std::mt19937 generator(seed());
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd == -1; ++attempt) {
    const std::filesystem::path path =
        base / ("brontavel-stream-" + std::to_string(static_cast<unsigned>(generator())));
    // _O_EXCL makes an existing name fail, so a clash costs one of the 100 attempts.
    fd = _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY,
                _S_IREAD | _S_IWRITE);
  }
  if (fd == -1) return nullptr;
  // Once this succeeds the stream owns fd, so later failures call fclose, not _close.
  std::FILE* file = _fdopen(fd, "w+b");
  if (file == nullptr) {
    _close(fd);
    return nullptr;
  }
  // The seek also separates writing from the caller's first read.
  if (std::fwrite(data, 1, size, file) != size || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return nullptr;
  }
  return file;
#else
  // Mode "rb" never writes through the cast pointer.
  return ::fmemopen(const_cast<void*>(data), size, "rb");
#endif
}

}  // namespace test_support
