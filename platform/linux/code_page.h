#pragma once
// The code page that a font's character set chooses: which bytes lead a double-byte character,
// and the Unicode character each single or double-byte code stands for (through iconv).

#include <array>
#include <cstdint>
#include <string>

namespace platform {

class CodePage {
 public:
  // An unknown character set, or one iconv does not know, reads as ANSI (1252).
  explicit CodePage(uint8_t charSet);
  ~CodePage();
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  int Number() const { return m_number; }
  bool IsLeadByte(uint8_t byte) const { return m_lead[byte]; }
  // 0 for a code the code page does not define (drawn as the face's missing-character box).
  uint32_t ToUnicode(uint16_t code) const;
  // The bytes as UTF-8; bytes the code page does not define are left out.
  std::string ToUtf8(const std::string& bytes) const;

 private:
  uint32_t Convert(const char* bytes, std::size_t length) const;

  int m_number = 1252;
  void* m_toUnicode = nullptr;  // iconv_t to UTF-32LE
  void* m_toUtf8 = nullptr;     // iconv_t to UTF-8
  std::array<bool, 256> m_lead{};
  std::array<uint32_t, 256> m_single{};
};

}  // namespace platform
