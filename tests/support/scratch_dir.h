#pragma once
// A fresh private directory for one test, removed with everything in it afterwards. When it
// cannot be made the test fails; nothing outside it is ever touched.

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // False when the directory could not be made; the constructor has then failed the test.
  bool ok() const { return !m_path.empty(); }
  std::string operator/(const std::string& name) const { return (m_path / name).string(); }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;  // empty when it could not be made
};

// A new private directory prefixXXXXXX in the temporary directory; empty when none can be made.
std::filesystem::path MakeUniqueDirectory(const std::string& prefix);

std::vector<unsigned char> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
void WriteText(const std::string& path, const std::string& text);
inline std::vector<unsigned char> Bytes(const std::string& text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

}  // namespace test_support
