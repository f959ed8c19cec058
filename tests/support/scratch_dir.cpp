#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace test_support {

std::filesystem::path MakeUniqueDirectory(const std::string& prefix) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) return {};
#ifdef _WIN32
  // No mkdtemp: a directory that already exists is never taken, so a name is tried until one is
  // new.
  std::random_device seed;
  std::mt19937 generator(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(generator()));
    const std::filesystem::path path = base / (prefix + name);
    if (std::filesystem::create_directory(path, ec)) return path;
    if (ec) return {};
  }
  return {};
#else
  std::string pattern = (base / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
#endif
}

ScratchDir::ScratchDir() : m_path(MakeUniqueDirectory("brontavel-test-")) {
  if (m_path.empty()) ADD_FAILURE() << "cannot make a scratch directory";
}

ScratchDir::~ScratchDir() {
  if (m_path.empty()) return;
  std::error_code ec;
  // Read-only files and folders are removed like the others; links are not followed.
  for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(m_path, ec);
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
  // One read of the whole file: a byte-wise stream iterator takes minutes for a player image in
  // an unoptimised sanitizer build.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  if (size <= 0) return {};
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace test_support
