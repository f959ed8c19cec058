/*
 * Turns a font's character set number into a code page and decodes that page's bytes through two
 * iconv descriptors, one to UTF-32LE and one to UTF-8. The constructor opens both and probes all
 * 256 byte values, so lead bytes and single-byte characters are later answered from tables. After
 * that only double-byte codes and whole strings go to iconv. The descriptors carry conversion
 * state that even const methods change, so each use begins with a reset call and one object must
 * not be used by two threads at once.
 */
#include "platform/linux/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

int CodePageNumber(uint8_t charSet) {
  switch (charSet) {
    case 77:
      return 10000;  // Macintosh
    case 128:
      return 932;  // Shift-JIS
    case 129:
      return 949;  // Hangul
    case 130:
      return 1361;  // Johab
    case 134:
      return 936;  // GB 2312
    case 136:
      return 950;  // Big5
    case 161:
      return 1253;  // Greek
    case 162:
      return 1254;  // Turkish
    case 163:
      return 1258;  // Vietnamese
    case 177:
      return 1255;  // Hebrew
    case 178:
      return 1256;  // Arabic
    case 186:
      return 1257;  // Baltic
    case 204:
      return 1251;  // Cyrillic
    case 222:
      return 874;  // Thai
    case 238:
      return 1250;  // Central European
    case 255:
      return 437;  // OEM
    default:
      return 1252;  // ANSI, default, symbol and anything unknown
  }
}

std::string IconvName(int number) {
  if (number == 10000) return "MACINTOSH";
  return "CP" + std::to_string(number);
}

}  // namespace

CodePage::CodePage(uint8_t charSet) : m_number(CodePageNumber(charSet)) {
  iconv_t toUnicode = iconv_open("UTF-32LE", IconvName(m_number).c_str());
  // An unsupported page falls back to 1252, and m_number changes with it so that Number() and the
  // UTF-8 converter opened below agree with the tables.
  if (toUnicode == kNoConverter) {
    m_number = 1252;
    toUnicode = iconv_open("UTF-32LE", "CP1252");
  }
  m_toUnicode = toUnicode == kNoConverter ? nullptr : toUnicode;
  iconv_t toUtf8 = iconv_open("UTF-8", IconvName(m_number).c_str());
  m_toUtf8 = toUtf8 == kNoConverter ? nullptr : toUtf8;
  // With no converter ASCII maps to itself, bytes from 128 up give 0 and no byte counts as a lead
  // byte.
  if (m_toUnicode == nullptr) {
    for (int b = 0; b < 256; ++b) m_single[b] = b < 128 ? uint32_t(b) : 0;
    return;
  }
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    // Each byte is probed from the initial state, so its outcome cannot depend on the byte before
    // it.
    iconv(static_cast<iconv_t>(m_toUnicode), nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(&byte);
    std::size_t inLeft = 1;
    uint32_t unicode = 0;
    char* out = reinterpret_cast<char*>(&unicode);
    std::size_t outLeft = sizeof unicode;
    std::size_t result = iconv(static_cast<iconv_t>(m_toUnicode), &in, &inLeft, &out, &outLeft);
    // A byte that is only the start of a character leads a double-byte one.
    if (result == static_cast<std::size_t>(-1) && errno == EINVAL)
      m_lead[b] = b >= 0x80;
    else if (result != static_cast<std::size_t>(-1) && outLeft == 0)
      m_single[b] = unicode;
  }
}

CodePage::~CodePage() {
  if (m_toUnicode) iconv_close(static_cast<iconv_t>(m_toUnicode));
  if (m_toUtf8) iconv_close(static_cast<iconv_t>(m_toUtf8));
}

// Decodes the one character held in bytes; length must be at most 2, the size of the local buffer.
uint32_t CodePage::Convert(const char* bytes, std::size_t length) const {
  if (m_toUnicode == nullptr) return 0;
  iconv(static_cast<iconv_t>(m_toUnicode), nullptr, nullptr, nullptr, nullptr);
  char buffer[2];
  std::memcpy(buffer, bytes, length);
  char* in = buffer;
  std::size_t inLeft = length;
  // Room for two characters tells a pair that decodes to two from one that decodes to one: one
  // leaves 4 of the 8 bytes free, two leave none and give 0.
  uint32_t unicode[2] = {0, 0};
  char* out = reinterpret_cast<char*>(unicode);
  std::size_t outLeft = sizeof unicode;
  std::size_t result = iconv(static_cast<iconv_t>(m_toUnicode), &in, &inLeft, &out, &outLeft);
  // One character exactly, or nothing.
  if (result == static_cast<std::size_t>(-1) || inLeft != 0 || outLeft != sizeof(uint32_t))
    return 0;
  return unicode[0];
}

uint32_t CodePage::ToUnicode(uint16_t code) const {
  if (code < 256) return m_single[code];
  // The lead byte is the high half: 0x82A0 becomes the bytes 82 A0.
  const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return Convert(bytes, 2);
}

std::string CodePage::ToUtf8(const std::string& bytes) const {
  std::string utf8;
  if (m_toUtf8 == nullptr) {
    for (char c : bytes)
      if (static_cast<unsigned char>(c) < 128) utf8 += c;
    return utf8;
  }
  iconv_t converter = static_cast<iconv_t>(m_toUtf8);
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::vector<char> buffer(bytes.size() * 4 + 8);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* out = buffer.data();
    std::size_t outLeft = buffer.size();
    std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    utf8.append(buffer.data(), buffer.size() - outLeft);
    if (result == static_cast<std::size_t>(-1)) {
      // The full buffer was appended above, so the loop goes on with the remaining input.
      if (errno == E2BIG) continue;
      // A lone lead byte at the end is dropped here too, through EINVAL.
      ++in;  // a byte the code page does not define
      --inLeft;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return utf8;
}

}  // namespace platform
