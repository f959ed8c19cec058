// Fonts on GDI held against GDI itself: what a Font draws of the bytes of a text, through its
// code page and the shared coverage blend, is what the system draws of the same Unicode
// characters, and each character measures what the system measures.
#include <windows.h>
// The system's name for its own TextOutA; here TextOut is the library's.
#undef TextOut

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/device_context.h"
#include "platform/font.h"
#include "platform/text_out.h"
#include "tests/platform/font_fixture.h"

namespace {

using namespace font_test;
using platform::Font;
using platform::LogFont;
using platform::Surface;

static_assert(sizeof(LOGFONTA) == platform::kLogFontSize);

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The system's own font for the stored description, with the smoothing given.
struct SystemFont {
  SystemFont(const LogFont& description, BYTE quality) {
    LOGFONTA font;
    std::memcpy(&font, description.Bytes().data(), sizeof font);
    font.lfQuality = quality;
    handle = CreateFontIndirectA(&font);
    dc = CreateCompatibleDC(nullptr);
    previous = SelectObject(dc, handle);
  }
  ~SystemFont() {
    SelectObject(dc, previous);
    DeleteObject(handle);
    DeleteDC(dc);
  }
  SIZE Extent(const std::wstring& text) const {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size;
  }
  // Each character alone, as a caption draws it, the next where the last one's extent ends;
  // white on black, the first character's left edge at x, the baseline at y, on a 24-bit
  // bottom-up DIB section: the layout of a Surface.
  Surface Draw(int width, int height, int x, int y, const std::wstring& text) const {
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = width;
    header.bmiHeader.biHeight = height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 24;
    header.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    Surface drawn(width, height);
    if (bitmap == nullptr) {
      ADD_FAILURE() << "no DIB section";
      return drawn;
    }
    HGDIOBJ before = SelectObject(dc, bitmap);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    SetTextColor(dc, RGB(255, 255, 255));
    for (wchar_t character : text) {
      TextOutW(dc, x, y, &character, 1);
      x += Extent(std::wstring(1, character)).cx;
    }
    GdiFlush();
    std::memcpy(drawn.Bits(), bits, drawn.SizeBytes());
    SelectObject(dc, before);
    DeleteObject(bitmap);
    return drawn;
  }
  HFONT handle;
  HDC dc;
  HGDIOBJ previous;
};

TEST(WindowsFont, MetricsOfTheCommonFacesAreSaneAndTheTestFontsAreTheMappedOnes) {
  auto arial = Font::Create(Description("Arial", -32));
  ASSERT_NE(arial, nullptr);
  const platform::TextMetrics& m = arial->Metrics();
  EXPECT_GE(m.tmHeight, 36);
  EXPECT_LE(m.tmHeight, 37);
  EXPECT_EQ(m.tmAscent + m.tmDescent, m.tmHeight);
  EXPECT_GT(m.tmAscent, 3 * m.tmDescent);
  EXPECT_GT(m.tmDescent, 0);
  // The system rounds a cell's ascent and descent each on its own: the cell may grow by one.
  for (int cell : {13, 21, 40}) {
    auto font = Font::Create(Description("Arial", cell));
    EXPECT_GE(font->Metrics().tmHeight, cell);
    EXPECT_LE(font->Metrics().tmHeight, cell + 1);
  }
  // Under Wine the faces come from the fonts the test prefix maps them to.
  const struct {
    const char* face;
    uint8_t charSet;
    const char* wineFile;
  } faces[] = {{"Arial", 0, "LiberationSans-Regular.ttf"},
               {"Times New Roman", 0, "LiberationSerif-Regular.ttf"},
               {"Courier New", 0, "LiberationMono-Regular.ttf"},
               {"MS Gothic", platform::kShiftJisCharSet, "wqy-zenhei.ttc"}};
  for (const auto& f : faces) {
    auto font = Font::Create(Description(f.face, -20, f.charSet));
    ASSERT_NE(font, nullptr) << f.face;
    EXPECT_EQ(font->FamilyName(), f.face);
    const std::string file = font->FileName();
    if (UnderWine()) {
      ASSERT_GE(file.size(), std::strlen(f.wineFile)) << f.face << ": " << file;
      EXPECT_EQ(file.substr(file.size() - std::strlen(f.wineFile)), f.wineFile) << f.face;
    } else {
      EXPECT_FALSE(file.empty()) << f.face;
    }
  }
}

TEST(WindowsFont, TextInEachCodePageDrawsAndMeasuresAsTheSystemDrawsItsUnicode) {
  const struct {
    const char* face;
    uint8_t charSet;
    std::string bytes;
    std::wstring unicode;
    int32_t weight = 400;
    uint8_t italic = 0, underline = 0, strikeOut = 0;
  } texts[] = {
      {"Arial", platform::kAnsiCharSet,
       "Caf\xE9 M\xFC"
       "ller \xDF \xC0 \xE7 \xF1 \xD8",
       L"Café Müller ß À ç ñ Ø"},
      {"Times New Roman", platform::kAnsiCharSet,
       "\xC9t\xE9 \xE0 l'\xEE"
       "le",
       L"Été à l'île"},
      {"Arial", platform::kGreekCharSet, "\xC1\xE2\xE3 \xE4\xDD\xEA\xE1", L"Αβγ δέκα"},
      {"MS Gothic", platform::kShiftJisCharSet,
       "\x83J\x83^\x83J\x83i \x82\xD0\x82\xE7\x82\xAA\x82\xC8 \x8A\xBF\x8E\x9A",
       L"カタカナ ひらがな 漢字"},
      {"SimSun", platform::kGb2312CharSet, "\xD6\xD0\xCE\xC4\xD7\xD6\xCC\xE5", L"中文字体"},
      {"Gulim", platform::kHangulCharSet, "\xC7\xD1\xB1\xB9\xBE\xEE", L"한국어"},
      {"MingLiU", platform::kBig5CharSet, "\xA4\xA4\xA4\xE5\xA6r\xC5\xE9", L"中文字體"},
      // Styles the system makes from the face's own glyphs or lines of its own.
      {"Courier New", platform::kAnsiCharSet, "f\xE6j \xC5\xFE", L"fæj Åþ", 700, 1, 1, 0},
      {"Times New Roman", platform::kAnsiCharSet, "Wf\xDFy", L"Wfßy", 400, 1, 0, 1},
      {"MS Gothic", platform::kShiftJisCharSet, "\x8A\xBF\x83J", L"漢カ", 700, 0, 1, 0},
  };
  // Smoothing is grey unless the description asks for none.
  const struct {
    uint8_t stored;
    BYTE system;
  } qualities[] = {{0, ANTIALIASED_QUALITY},
                   {platform::kNonAntialiasedQuality, NONANTIALIASED_QUALITY}};
  for (const auto& text : texts)
    for (const auto& quality : qualities) {
      SCOPED_TRACE(std::string(text.face) + " weight " + std::to_string(text.weight) + " quality " +
                   std::to_string(quality.stored));
      LogFont description = Description(text.face, -28, text.charSet);
      description.quality = quality.stored;
      description.weight = text.weight;
      description.italic = text.italic;
      description.underline = text.underline;
      description.strikeOut = text.strikeOut;
      auto font = Font::Create(description);
      ASSERT_NE(font, nullptr);
      const SystemFont system(description, quality.system);

      // One character per Unicode character, a double-byte one included, each measured alike.
      std::size_t characters = 0;
      int width = 0;
      for (std::size_t i = 0; i < text.bytes.size(); ++characters) {
        uint16_t code = static_cast<uint8_t>(text.bytes[i++]);
        if (font->IsLeadByte(static_cast<uint8_t>(code)) && i < text.bytes.size())
          code = static_cast<uint16_t>(code << 8 | static_cast<uint8_t>(text.bytes[i++]));
        ASSERT_LT(characters, text.unicode.size());
        const SIZE expected = system.Extent(text.unicode.substr(characters, 1));
        EXPECT_EQ(font->CharacterExtent(code).cx, expected.cx) << "character " << characters;
        EXPECT_EQ(font->CharacterExtent(code).cy, expected.cy) << "character " << characters;
        width += font->CharacterExtent(code).cx;
      }
      EXPECT_EQ(characters, text.unicode.size());
      EXPECT_EQ(width, system.Extent(text.unicode).cx);

      const int x = 12, y = 40, surfaceWidth = width + 40, surfaceHeight = 64;
      Surface drawn(surfaceWidth, surfaceHeight);
      platform::DeviceContext dc(&drawn);
      dc.SelectFont(font.get());
      dc.SetTextColor(0xFFFFFF);
      platform::TextOut(dc, x, y, text.bytes.data(), static_cast<int>(text.bytes.size()));
      const Surface expected = system.Draw(surfaceWidth, surfaceHeight, x, y, text.unicode);
      EXPECT_GT(CountNonBlack(expected), 0);
      EXPECT_TRUE(Identical(drawn, expected));
      if (quality.stored == platform::kNonAntialiasedQuality) {
        for (std::size_t i = 0; i < drawn.SizeBytes(); ++i)
          ASSERT_TRUE(drawn.Bits()[i] == 0 || drawn.Bits()[i] == 255) << "byte " << i;
      }
    }
}

}  // namespace
