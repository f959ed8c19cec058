// The owner file of a run's private directory, on any bytes: the parser alone, and the start-up
// sweep over a directory holding such a file, which must remove that directory at most and never
// anything beside it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/private_temp_directory.h"

namespace {

namespace fs = std::filesystem;

// A temporary root of its own, with something of another program's in it; gone at exit.
class Root {
 public:
  Root() {
    std::string pattern = (fs::temp_directory_path() / "owner-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    m_path = pattern;
    fs::create_directory(m_path / "brontavel-other");
    std::ofstream(m_path / "keep") << "keep";
  }
  ~Root() {
    std::error_code ignored;
    if (!m_path.empty()) fs::remove_all(m_path, ignored);
  }
  const fs::path& Path() const { return m_path; }

 private:
  fs::path m_path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  platform::TempDirectoryOwner owner;
  if (platform::ParseTempDirectoryOwner(text, size, &owner) &&
      (owner.pid <= 0 || owner.startTime.empty())) {
    std::abort();
  }

  static const Root scratch;
  const fs::path& root = scratch.Path();
  if (root.empty()) return 0;
  setenv("TMPDIR", root.c_str(), 1);
  fs::path run = root / ("brontavel-" + std::to_string(getuid()) + "-fuzz00");
  fs::create_directory(run);
  chmod(run.c_str(), 0700);
  std::ofstream(run / "owner", std::ios::binary).write(text, static_cast<std::streamsize>(size));
  std::ofstream(run / "sound.wav") << "unpacked";
  platform::RemoveAbandonedTempDirectories();
  if (!fs::exists(root / "keep") || !fs::is_directory(root / "brontavel-other")) std::abort();
  std::error_code ignored;
  fs::remove_all(run, ignored);
  return 0;
}
