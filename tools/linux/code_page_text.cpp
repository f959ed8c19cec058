/*
 * Converts text between UTF-8 and the code page that goes with a font character set, by way of
 * iconv. Both directions share one loop and differ only in how they meet input that does not
 * convert: writing to a code page fails there, while reading from one puts in a replacement and
 * goes on. The converter is opened anew in each call, so no state lasts between calls.
 */
#include "tools/code_page_text.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace {

// The code page the player's text layer uses for each LOGFONT character set.
const char* CodePageName(int charSet) {
  switch (charSet) {
    case 128:
      return "CP932";
    case 129:
      return "CP949";
    case 130:
      return "JOHAB";
    case 134:
      return "CP936";
    case 136:
      return "CP950";
    case 161:
      return "CP1253";
    case 162:
      return "CP1254";
    case 163:
      return "CP1258";
    case 177:
      return "CP1255";
    case 178:
      return "CP1256";
    case 186:
      return "CP1257";
    case 204:
      return "CP1251";
    case 222:
      return "CP874";
    case 238:
      return "CP1250";
    // Character set 0 and every number not listed above end up here.
    default:
      return "CP1252";
  }
}

// Converts the whole input; on a character that cannot be converted either fails or, when
// `replacement` is given, writes it and skips one input byte.
bool Convert(const char* to, const char* from, const std::string& input,
             const std::string* replacement, std::string& output) {
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  output.clear();
  std::vector<char> buffer(input.size() * 4 + 16);
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  bool ok = true;
  while (inLeft > 0) {
    char* out = buffer.data();
    std::size_t outLeft = buffer.size();
    std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    output.append(buffer.data(), buffer.size() - outLeft);
    if (result != static_cast<std::size_t>(-1)) continue;
    // A full buffer is no error: its bytes are already in output, and the next pass goes on from
    // where `in` stopped.
    if (errno == E2BIG) continue;
    if (replacement == nullptr) {
      ok = false;
      break;
    }
    output += *replacement;
    ++in;
    --inLeft;
    // Returns the converter to its initial state, so that the skipped byte has no effect on those
    // after it.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(converter);
  return ok;
}

}  // namespace

bool Utf8ToCodePage(const std::string& utf8, int charSet, std::string& stored) {
  return Convert(CodePageName(charSet), "UTF-8", utf8, nullptr, stored);
}

std::string CodePageToUtf8(const std::string& stored, int charSet) {
  static const std::string kReplacement = "\xEF\xBF\xBD";
  std::string utf8;
  // With a replacement given, Convert fails only when the converter cannot be opened.
  if (!Convert("UTF-8", CodePageName(charSet), stored, &kReplacement, utf8)) return std::string();
  return utf8;
}
