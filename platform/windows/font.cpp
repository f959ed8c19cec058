// Fonts on GDI: the system matches the face and reads the text's bytes in the code page of the
// font's character set. Each glyph is drawn once by the system, white on black, onto a DIB
// section; what that leaves is its coverage, which the shared blend then paints onto the surface,
// so that colours and clip regions work as for the rest of the drawing.
#include "platform/font.h"

#include <windows.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/coverage_blend.h"
#include "platform/windows/font_code_page.h"

// The system's name for its own CreateFontA; here CreateFont is the library's.
#undef CreateFont

namespace platform {

namespace {

// Sizes past this many pixels are drawn at it: a character several stages high shows nothing more,
// and each of its glyphs would cost megabytes.
constexpr int32_t kMaxPixelSize = 1000;
// Rasterised glyphs kept per font; past it glyphs are rasterised at every draw.
constexpr std::size_t kGlyphCacheBytes = 32u << 20;

struct RasterGlyph {
  TextExtent extent;
  int32_t left = 0;  // of the bitmap, from the pen position
  int32_t top = 0;   // of the bitmap, above the baseline
  int32_t width = 0;
  int32_t rows = 0;
  std::vector<uint8_t> coverage;  // width bytes a row, 0 to 255
};

int32_t Bounded(int32_t value, int32_t limit) { return std::clamp(value, -limit, limit); }

LOGFONTA SystemDescription(const LogFont& description) {
  LOGFONTA font{};
  font.lfHeight = Bounded(description.height, kMaxPixelSize);
  font.lfWidth = Bounded(description.width, kMaxPixelSize);
  // Characters are placed one by one along a horizontal baseline: text is never turned.
  font.lfEscapement = 0;
  font.lfOrientation = 0;
  font.lfWeight = std::clamp(description.weight, 0, 1000);
  font.lfItalic = description.italic;
  font.lfUnderline = description.underline;
  font.lfStrikeOut = description.strikeOut;
  font.lfCharSet = description.charSet;
  font.lfOutPrecision = description.outPrecision;
  font.lfClipPrecision = description.clipPrecision;
  // Coverage is blended in grey levels, so a font is smoothed in grey (never in the sub-pixel
  // colours that would only be right on the screen they were made for) unless it asks for none.
  font.lfQuality =
      description.quality == kNonAntialiasedQuality ? NONANTIALIASED_QUALITY : ANTIALIASED_QUALITY;
  font.lfPitchAndFamily = description.pitchAndFamily;
  const std::string face = description.Face();
  const std::size_t length = std::min(face.size(), sizeof font.lfFaceName - 1);
  std::copy_n(face.data(), length, font.lfFaceName);
  return font;
}

// Which file the system took a realised font from: gdi32 exports these without declaring them.
struct FontRealizationInfo {
  DWORD size;
  DWORD flags;
  DWORD cacheNumber;
  DWORD instanceId;
  DWORD fileCount;
  WORD faceIndex;
  WORD simulations;
};
struct FontFileInfo {
  FILETIME writeTime;
  LARGE_INTEGER size;
  WCHAR path[MAX_PATH];
};
using GetFontRealizationInfoFunction = BOOL(WINAPI*)(HDC, FontRealizationInfo*);
using GetFontFileInfoFunction = BOOL(WINAPI*)(DWORD, DWORD, FontFileInfo*, SIZE_T, SIZE_T*);

std::string FileOfSelectedFont(HDC dc) {
  HMODULE gdi = GetModuleHandleA("gdi32.dll");
  if (gdi == nullptr) return "";
  auto realization = reinterpret_cast<GetFontRealizationInfoFunction>(
      reinterpret_cast<void*>(GetProcAddress(gdi, "GetFontRealizationInfo")));
  auto fileInfo = reinterpret_cast<GetFontFileInfoFunction>(
      reinterpret_cast<void*>(GetProcAddress(gdi, "GetFontFileInfo")));
  if (realization == nullptr || fileInfo == nullptr) return "";
  FontRealizationInfo info{};
  info.size = sizeof info;
  if (!realization(dc, &info) || info.fileCount == 0) return "";
  FontFileInfo file{};
  SIZE_T needed = 0;
  if (!fileInfo(info.instanceId, 0, &file, sizeof file, &needed)) return "";
  file.path[MAX_PATH - 1] = L'\0';
  char path[MAX_PATH * 2] = {};
  if (WideCharToMultiByte(CP_ACP, 0, file.path, -1, path, sizeof path, nullptr, nullptr) == 0)
    return "";
  return path;
}

}  // namespace

// The system keeps the installed fonts: there is nothing to read or hold.
struct FontLibrary::Impl {};

struct Font::Impl {
  explicit Impl(std::shared_ptr<FontLibrary::Impl> fonts) : installed(std::move(fonts)) {}
  ~Impl() {
    if (dc && previousFont) SelectObject(dc, previousFont);
    if (font) DeleteObject(font);
    if (dc) DeleteDC(dc);
  }

  bool Open(const LOGFONTA& description);
  const RasterGlyph& Glyph(uint16_t code);
  void Rasterise(uint16_t code, RasterGlyph& glyph);
  // Draws the character onto a canvas with pad pixels around its cell and keeps what it covers;
  // true when that reaches the canvas's edge.
  bool DrawOnCanvas(const char* bytes, int count, int32_t pad, RasterGlyph& glyph);

  std::shared_ptr<FontLibrary::Impl> installed;
  HDC dc = nullptr;  // a memory context with the font selected, for measuring and drawing
  HFONT font = nullptr;
  HGDIOBJ previousFont = nullptr;
  FontCodePage codePage;
  TextMetrics metrics;
  int32_t overhang = 0;  // what synthesised styles add to the right of a glyph
  std::string family;
  std::string file;
  std::unordered_map<uint16_t, RasterGlyph> glyphs;
  std::size_t cachedBytes = 0;
  RasterGlyph scratch;
};

bool Font::Impl::Open(const LOGFONTA& description) {
  font = CreateFontIndirectA(&description);
  dc = CreateCompatibleDC(nullptr);
  if (font == nullptr || dc == nullptr) return false;
  previousFont = SelectObject(dc, font);
  TEXTMETRICA system{};
  if (previousFont == nullptr || !GetTextMetricsA(dc, &system)) return false;
  metrics.tmHeight = system.tmHeight;
  metrics.tmAscent = system.tmAscent;
  metrics.tmDescent = system.tmDescent;
  overhang = std::max<int32_t>(0, system.tmOverhang);
  codePage = CodePageOfSelectedFont(dc);
  char face[LF_FACESIZE * 2] = {};
  if (GetTextFaceA(dc, sizeof face, face) > 0) family = face;
  file = FileOfSelectedFont(dc);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  SetTextColor(dc, RGB(255, 255, 255));
  return true;
}

void Font::Impl::Rasterise(uint16_t code, RasterGlyph& glyph) {
  glyph = RasterGlyph{};
  char bytes[2];
  int count = 1;
  if (code < 256) {
    bytes[0] = static_cast<char>(code);
  } else {
    bytes[0] = static_cast<char>(code >> 8);
    bytes[1] = static_cast<char>(code & 0xFF);
    count = 2;
  }
  SIZE extent{};
  if (GetTextExtentPoint32A(dc, bytes, count, &extent)) {
    glyph.extent.cx = extent.cx;
    glyph.extent.cy = extent.cy;
  }
  // Room around the cell for what a glyph draws beyond it (slants, overhangs, marks above
  // capitals); a glyph that still reaches the canvas's edge is drawn again with more.
  int32_t pad = metrics.tmHeight / 2 + overhang + 4;
  const int32_t maxPad = std::max<int32_t>(0, metrics.tmHeight) + overhang + 16;
  while (DrawOnCanvas(bytes, count, pad, glyph) && pad < maxPad) pad = std::min(pad * 2, maxPad);
}

bool Font::Impl::DrawOnCanvas(const char* bytes, int count, int32_t pad, RasterGlyph& glyph) {
  const int32_t width = std::max<int32_t>(0, glyph.extent.cx) + 2 * pad;
  const int32_t height = std::max<int32_t>(0, metrics.tmHeight) + 2 * pad;
  const int32_t penX = pad, baseline = pad + metrics.tmAscent;

  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = width;
  header.bmiHeader.biHeight = -height;  // top-down: row r is r rows from the top
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP canvas = CreateDIBSection(dc, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (canvas == nullptr || bits == nullptr) {
    if (canvas) DeleteObject(canvas);
    return false;
  }
  HGDIOBJ previous = SelectObject(dc, canvas);
  TextOutA(dc, penX, baseline, bytes, count);
  GdiFlush();

  // White on black: any of the three colours is the coverage; green it is.
  const uint8_t* pixels = static_cast<const uint8_t*>(bits);
  const auto coverageAt = [&](int32_t x, int32_t y) {
    return pixels[(std::size_t(y) * width + x) * 4 + 1];
  };
  int32_t left = width, right = -1, top = height, bottom = -1;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (coverageAt(x, y) != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  glyph.coverage.clear();
  glyph.left = glyph.top = glyph.width = glyph.rows = 0;
  if (right >= left) {
    glyph.left = left - penX;
    glyph.top = baseline - top;
    glyph.width = right - left + 1;
    glyph.rows = bottom - top + 1;
    glyph.coverage.resize(std::size_t(glyph.width) * glyph.rows);
    for (int32_t r = 0; r < glyph.rows; ++r)
      for (int32_t c = 0; c < glyph.width; ++c)
        glyph.coverage[std::size_t(r) * glyph.width + c] = coverageAt(left + c, top + r);
  }
  SelectObject(dc, previous);
  DeleteObject(canvas);
  return right >= left && (left == 0 || top == 0 || right == width - 1 || bottom == height - 1);
}

const RasterGlyph& Font::Impl::Glyph(uint16_t code) {
  auto found = glyphs.find(code);
  if (found != glyphs.end()) return found->second;
  Rasterise(code, scratch);
  if (cachedBytes + scratch.coverage.size() > kGlyphCacheBytes) return scratch;
  cachedBytes += scratch.coverage.size();
  return glyphs.emplace(code, std::move(scratch)).first->second;
}

FontLibrary::FontLibrary() : m_impl(std::make_shared<Impl>()) {}
FontLibrary::~FontLibrary() = default;

std::unique_ptr<Font> FontLibrary::CreateFont(const LogFont& description) {
  const LOGFONTA wanted = SystemDescription(description);
  auto impl = std::make_unique<Font::Impl>(m_impl);
  if (!impl->Open(wanted)) {
    // The named face could not be made: any installed face will do.
    LOGFONTA fallback = wanted;
    std::fill(std::begin(fallback.lfFaceName), std::end(fallback.lfFaceName), '\0');
    fallback.lfPitchAndFamily = 0;
    impl = std::make_unique<Font::Impl>(m_impl);
    if (!impl->Open(fallback)) return nullptr;
  }
  return std::unique_ptr<Font>(new Font(std::move(impl)));
}

Font::Font(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Create(const LogFont& description) {
  return FontLibrary().CreateFont(description);
}

const TextMetrics& Font::Metrics() const { return m_impl->metrics; }

bool Font::IsLeadByte(uint8_t byte) const { return m_impl->codePage.lead[byte]; }

TextExtent Font::CharacterExtent(uint16_t code) { return m_impl->Glyph(code).extent; }

void Font::DrawCharacter(Surface& surface, int32_t x, int32_t y, uint16_t code, uint32_t color,
                         const ClipRegion& clip) {
  const RasterGlyph& glyph = m_impl->Glyph(code);
  BlendCoverage(surface, int64_t(x) + glyph.left, int64_t(y) - glyph.top, glyph.width, glyph.rows,
                glyph.coverage.data(), glyph.width, color, clip);
}

std::string Font::FamilyName() const { return m_impl->family; }
std::string Font::FileName() const { return m_impl->file; }

}  // namespace platform
