// The owner file of a run's private directory, on any bytes: the parser alone, and the start-up
// sweep over a directory holding such a file, which must remove that directory at most and never
// anything beside it.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/private_temp_directory.h"

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// The system's temporary folder comes from TMP (then TEMP), and runs are told apart by name alone.
void PointTempAt(const fs::path& root) {
  _putenv_s("TMP", root.string().c_str());
  _putenv_s("TEMP", root.string().c_str());
}
std::string RunName() { return "brontavel-fuzz00"; }
#else
void PointTempAt(const fs::path& root) { setenv("TMPDIR", root.c_str(), 1); }
std::string RunName() { return "brontavel-" + std::to_string(getuid()) + "-fuzz00"; }
#endif

// A temporary root of its own, with something of another program's in it; gone at exit.
class Root {
 public:
  Root() {
    std::random_device random;
    std::error_code ec;
    const fs::path parent = fs::temp_directory_path(ec);
    for (int attempt = 0; attempt < 16 && m_path.empty(); ++attempt) {
      fs::path path = parent / ("owner-fuzz-" + std::to_string(random()));
      if (fs::create_directory(path, ec)) m_path = path;
    }
    if (m_path.empty()) return;
    fs::permissions(m_path, fs::perms::owner_all, ec);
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
  PointTempAt(root);
  fs::path run = root / RunName();
  std::error_code ec;
  fs::create_directory(run, ec);
  fs::permissions(run, fs::perms::owner_all, ec);
  std::ofstream(run / "owner", std::ios::binary).write(text, static_cast<std::streamsize>(size));
  std::ofstream(run / "sound.wav") << "unpacked";
  platform::RemoveAbandonedTempDirectories();
  if (!fs::exists(root / "keep") || !fs::is_directory(root / "brontavel-other")) std::abort();
  fs::remove_all(run, ec);
  return 0;
}
