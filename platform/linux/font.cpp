// Fonts on fontconfig (choosing the face) and FreeType (metrics and glyphs).
#include "platform/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/coverage_blend.h"
#include "platform/linux/code_page.h"

namespace platform {

namespace {

// Sizes past this many pixels are drawn at it: a character several stages high shows nothing more,
// and each of its glyphs would cost megabytes.
constexpr int64_t kMaxPixelHeight = 1000;
// The cell height of a description that gives none.
constexpr int64_t kDefaultCellHeight = 16;
// Rasterised glyphs kept per font; past it glyphs are rasterised at every draw.
constexpr std::size_t kGlyphCacheBytes = 32u << 20;

constexpr int kWeightNormal = 400;
constexpr int kWeightSemiBold = 600;

// One character drawn at the font's size: its coverage and where that lies about the pen. Top
// counts upwards, so drawing subtracts it from the baseline.
struct RasterGlyph {
  int32_t advance = 0;
  int32_t left = 0;  // of the bitmap, from the pen position
  int32_t top = 0;   // of the bitmap, above the baseline
  int32_t width = 0;
  int32_t rows = 0;
  std::vector<uint8_t> coverage;  // width bytes a row, 0 to 255
};

// A face name read as text: bytes of the font's code page, as UTF-8 for fontconfig.
std::string FamilyFor(const LogFont& description, const CodePage& codePage) {
  // An empty name, or one with no byte the code page defines, falls through to a generic family
  // picked by the high four bits of pitchAndFamily.
  std::string face = codePage.ToUtf8(description.Face());
  if (!face.empty()) return face;
  switch (description.pitchAndFamily & 0xF0) {
    case 0x10:
      return "serif";  // roman
    case 0x30:
      return "monospace";  // modern
    default:
      return "sans-serif";
  }
}

// The language steers fontconfig towards a face suited to that script; nullptr leaves the choice
// to fontconfig's defaults.
const char* LanguageFor(int codePage) {
  switch (codePage) {
    case 932:
      return "ja";
    case 936:
      return "zh-cn";
    case 949:
    case 1361:
      return "ko";
    case 950:
      return "zh-tw";
    default:
      return nullptr;
  }
}

}  // namespace

// A configuration of our own rather than fontconfig's process-wide one, so that everything it
// holds is released with the last font.
struct FontLibrary::Impl {
  // Either library may fail to start; its member is then null and Open refuses the font.
  Impl() {
    config = FcInitLoadConfigAndFonts();
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~Impl() {
    if (library) FT_Done_FreeType(library);
    if (config) FcConfigDestroy(config);
  }
  FcConfig* config = nullptr;
  FT_Library library = nullptr;
};

// The state behind one font: the chosen face, its measurements, the faces that fill its gaps and
// the glyphs drawn so far. Open must succeed before glyphs are asked for, since they rely on the
// face and sizes it sets.
struct Font::Impl {
  Impl(std::shared_ptr<FontLibrary::Impl> fonts, uint8_t charSet)
      : installed(std::move(fonts)), codePage(charSet) {}
  // This body runs before the members are destroyed, so the faces are closed while installed still
  // keeps the FreeType library alive.
  ~Impl() {
    for (auto& fallback : fallbacks)
      if (fallback.face) FT_Done_Face(fallback.face);
    if (face) FT_Done_Face(face);
  }

  bool Open(const LogFont& description);
  FT_Face FallbackFor(uint32_t unicode);
  void SetSize(const LogFont& description);
  const RasterGlyph& Glyph(uint16_t code);
  void Rasterise(uint16_t code, RasterGlyph& glyph);

  std::shared_ptr<FontLibrary::Impl> installed;  // outlives the face
  CodePage codePage;
  FT_Face face = nullptr;
  // Faces that draw the characters the face lacks, as a font linked to it would.
  struct Fallback {
    std::string file;
    int index;
    // Null when the file could not be opened at this size; the entry stays so that it is not tried
    // again.
    FT_Face face;
  };
  std::vector<Fallback> fallbacks;
  int weight = kWeightNormal;
  bool italic = false;
  // In 26.6 fixed point, where 64 is one pixel. FallbackFor gives the same size to the linked
  // faces.
  FT_F26Dot6 charWidth = 0, charHeight = 0;
  std::string family;
  std::string file;
  TextMetrics metrics;
  bool emboldened = false;
  bool oblique = false;
  bool monochrome = false;
  bool underline = false;
  bool strikeOut = false;
  int32_t underlineOffset = 0;  // below the baseline
  int32_t underlineThickness = 1;
  int32_t strikeOffset = 0;  // above the baseline
  int32_t strikeThickness = 1;
  std::unordered_map<uint16_t, RasterGlyph> glyphs;
  std::size_t cachedBytes = 0;
  // Receives each newly drawn glyph, and keeps it when the cache has no room.
  RasterGlyph scratch;
};

// Asks fontconfig for the nearest scalable face, opens it with FreeType and works out which styles
// must be made up. After a false return face may still be open, and the destructor closes it.
bool Font::Impl::Open(const LogFont& description) {
  if (installed->config == nullptr || installed->library == nullptr) return false;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  const std::string wanted = FamilyFor(description, codePage);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
  // Zero or less means no preference and reads as 400; anything above 1000 is cut to 1000.
  weight = description.weight <= 0 ? kWeightNormal : std::min(description.weight, 1000);
  italic = description.italic != 0;
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, description.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  if (const char* language = LanguageFor(codePage.Number()))
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
  // FcFontMatch expects the configuration's rules to be applied first, then the defaults for
  // whatever the pattern still lacks.
  FcConfigSubstitute(installed->config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // An unknown family gives the closest face rather than a failure, so the family read below can
  // differ from the one wanted.
  FcPattern* match = FcFontMatch(installed->config, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return false;

  FcChar8* path = nullptr;
  FcChar8* name = nullptr;
  // These values stand for any property the match does not carry.
  int index = 0, matchedWeight = FC_WEIGHT_REGULAR, matchedSlant = FC_SLANT_ROMAN;
  FcPatternGetString(match, FC_FILE, 0, &path);
  FcPatternGetString(match, FC_FAMILY, 0, &name);
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
  FcPatternGetInteger(match, FC_SLANT, 0, &matchedSlant);
  // Both strings belong to match, so they are copied before it is destroyed.
  if (path) file = reinterpret_cast<const char*>(path);
  if (name) family = reinterpret_cast<const char*>(name);
  FcPatternDestroy(match);

  if (file.empty()) return false;
  if (FT_New_Face(installed->library, file.c_str(), index, &face) != 0 || !FT_IS_SCALABLE(face))
    return false;
  // Glyphs are looked up by the Unicode values that CodePage gives.
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  // Styles the face lacks are made from its regular glyphs.
  emboldened = weight >= kWeightSemiBold && matchedWeight < FC_WEIGHT_DEMIBOLD;
  // Only an upright match is slanted; an italic or oblique one leans already.
  oblique = description.italic && matchedSlant == FC_SLANT_ROMAN;
  monochrome = description.quality == kNonAntialiasedQuality;
  underline = description.underline != 0;
  strikeOut = description.strikeOut != 0;
  SetSize(description);
  return true;
}

// Finds the scale from font units to pixels, then derives the text metrics, the FreeType size and
// the line positions from it. With ascent 1800, descent 400 and 2000 units per em, a height of -20
// gives a scale of 0.01 and a tmHeight of 22; a height of 22 reaches the same scale through the
// cell.
void Font::Impl::SetSize(const LogFont& description) {
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  // FreeType's descender is negative below the baseline, while usWinDescent is positive there, so
  // the sign is turned.
  double ascent = face->ascender, descent = -face->descender;
  // A face without a usable OS/2 table, seen as null or version 0xFFFF, keeps its own ascender and
  // descender.
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
  }
  // The cell scale divides by this sum, so a face that reports no height gets 80 percent of the em
  // above the baseline and 20 below.
  if (ascent + descent <= 0) {
    ascent = unitsPerEm * 0.8;
    descent = unitsPerEm * 0.2;
  }
  // Negative heights give the character height (the em), positive ones the cell.
  const int64_t height = description.height;
  double scale;
  if (height < 0) {
    // The height was widened to 64 bits, so negating the lowest 32-bit value does not overflow.
    scale = double(std::min<int64_t>(-height, kMaxPixelHeight)) / unitsPerEm;
  } else {
    const int64_t cell = height == 0 ? kDefaultCellHeight : std::min(height, kMaxPixelHeight);
    scale = double(cell) / (ascent + descent);
  }
  // The height is rounded as a whole, so that a cell height asked for is the height given.
  metrics.tmHeight = static_cast<int32_t>(std::lround((ascent + descent) * scale));
  metrics.tmAscent = static_cast<int32_t>(std::lround(ascent * scale));
  // Taken as the remainder so that the two parts add up to tmHeight. For 10.4 and 3.4 pixels the
  // height is 14 and the ascent 10, so the descent is 4, where rounding it alone would give 3.
  metrics.tmDescent = metrics.tmHeight - metrics.tmAscent;

  // FreeType is asked for at least one pixel, even when a small cell shrinks the em below that.
  const double em = std::max(1.0, scale * unitsPerEm);
  double emWidth = em;
  if (description.width != 0 && os2 != nullptr && os2->version != 0xFFFF &&
      os2->xAvgCharWidth > 0) {
    // A width asks for that average character width.
    const double average = os2->xAvgCharWidth * scale;
    const double wanted =
        double(std::min<int64_t>(std::abs(int64_t(description.width)), kMaxPixelHeight));
    // The em is stretched sideways in proportion: 20 pixels with an average character of 10, asked
    // for 15, becomes 30 wide. The height is not affected.
    emWidth = std::clamp(em * wanted / average, 1.0, double(kMaxPixelHeight) * 4);
  }
  charWidth = FT_F26Dot6(std::lround(emWidth * 64));
  charHeight = FT_F26Dot6(std::lround(em * 64));
  // At 72 dots per inch a point is one pixel, so the pixel sizes pass through unchanged.
  FT_Set_Char_Size(face, charWidth, charHeight, 72, 72);

  underlineThickness =
      std::max<int32_t>(1, static_cast<int32_t>(std::lround(face->underline_thickness * scale)));
  // FreeType gives the position as negative below the baseline; the offset here grows downwards.
  underlineOffset = static_cast<int32_t>(std::lround(-face->underline_position * scale));
  // A line on or above the baseline is moved to half the descent, and at least one pixel down.
  if (underlineOffset <= 0) underlineOffset = std::max(1, metrics.tmDescent / 2);
  if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
    strikeThickness =
        std::max<int32_t>(1, static_cast<int32_t>(std::lround(os2->yStrikeoutSize * scale)));
    strikeOffset = static_cast<int32_t>(std::lround(os2->yStrikeoutPosition * scale));
  } else {
    strikeThickness = underlineThickness;
    strikeOffset = metrics.tmAscent / 3;
  }
}

// Finds an installed face that has the character, close to this font's weight, slant and language,
// and opens it at the same size. The result belongs to fallbacks and must not be closed by the
// caller. The limit of eight counts entries that failed to open as well.
FT_Face Font::Impl::FallbackFor(uint32_t unicode) {
  constexpr std::size_t kMaxFallbacks = 8;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  if (pattern == nullptr || wanted == nullptr) {
    if (pattern) FcPatternDestroy(pattern);
    if (wanted) FcCharSetDestroy(wanted);
    return nullptr;
  }
  FcCharSetAddChar(wanted, unicode);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  // The pattern holds its own reference to the set, so this one can go.
  FcCharSetDestroy(wanted);
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  if (const char* language = LanguageFor(codePage.Number()))
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
  FcConfigSubstitute(installed->config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(installed->config, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return nullptr;
  FcCharSet* covered = nullptr;
  FcChar8* path = nullptr;
  int index = 0;
  // The best match need not contain the character, so its coverage is checked before its file is
  // accepted.
  const bool has = FcPatternGetCharSet(match, FC_CHARSET, 0, &covered) == FcResultMatch &&
                   FcCharSetHasChar(covered, unicode) &&
                   FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  const std::string fallbackFile = has ? reinterpret_cast<const char*>(path) : "";
  FcPatternDestroy(match);
  if (fallbackFile.empty()) return nullptr;
  // One face can serve many characters, so it is opened once; a known null entry repeats the
  // earlier failure without touching the file.
  for (const Fallback& known : fallbacks)
    if (known.file == fallbackFile && known.index == index) return known.face;
  if (fallbacks.size() == kMaxFallbacks) return nullptr;
  FT_Face opened = nullptr;
  if (FT_New_Face(installed->library, fallbackFile.c_str(), index, &opened) != 0) opened = nullptr;
  if (opened &&
      (!FT_IS_SCALABLE(opened) || FT_Set_Char_Size(opened, charWidth, charHeight, 72, 72) != 0)) {
    FT_Done_Face(opened);
    opened = nullptr;
  }
  if (opened) FT_Select_Charmap(opened, FT_ENCODING_UNICODE);
  fallbacks.push_back(Fallback{fallbackFile, index, opened});
  return opened;
}

// Maps the code to Unicode, loads the glyph from the face or a fallback, applies the made-up
// styles and expands the bitmap to one byte a pixel. If neither face has the character, glyph 0 of
// the font's own face is drawn, its missing-character box.
void Font::Impl::Rasterise(uint16_t code, RasterGlyph& glyph) {
  glyph = RasterGlyph{};
  const uint32_t unicode = codePage.ToUnicode(code);
  FT_Face from = face;
  FT_UInt index = unicode ? FT_Get_Char_Index(face, unicode) : 0;
  // A code the code page does not define has no Unicode value to search by, so it goes straight to
  // glyph 0.
  if (index == 0 && unicode != 0) {
    if (FT_Face fallback = FallbackFor(unicode)) {
      const FT_UInt fallbackIndex = FT_Get_Char_Index(fallback, unicode);
      if (fallbackIndex != 0) {
        from = fallback;
        index = fallbackIndex;
      }
    }
  }
  const FT_Int32 target = monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
  if (FT_Load_Glyph(from, index, FT_LOAD_DEFAULT | target) != 0) return;
  FT_GlyphSlot slot = from->glyph;
  // The styles alter the outline, and emboldening widens the advance too, so both come before the
  // advance is read and the glyph rendered.
  if (oblique) FT_GlyphSlot_Oblique(slot);
  if (emboldened) FT_GlyphSlot_Embolden(slot);
  // From 26.6 to the nearest whole pixel: 680 is 10.6 pixels, and 712 >> 6 gives 11.
  glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
  // The advance is already set, so a glyph that cannot be rendered still moves the pen.
  if (FT_Render_Glyph(slot, monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int32_t>(bitmap.width);
  glyph.rows = static_cast<int32_t>(bitmap.rows);
  glyph.coverage.assign(std::size_t(glyph.width) * glyph.rows, 0);
  for (int32_t r = 0; r < glyph.rows; ++r) {
    // Rows are pitch bytes apart, which can differ from the width through padding or packed bits.
    const unsigned char* source = bitmap.buffer + std::ptrdiff_t(r) * bitmap.pitch;
    uint8_t* target = glyph.coverage.data() + std::size_t(r) * glyph.width;
    for (int32_t c = 0; c < glyph.width; ++c) {
      // Eight pixels share a byte, the leftmost in the highest bit: column 10 is bit 0x20 of byte
      // 1.
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        target[c] = (source[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
      else
        target[c] = source[c];
    }
  }
}

// Returns the cached glyph or draws it. The reference may be to scratch, which the next uncached
// code overwrites, so it must be used before Glyph is called again.
const RasterGlyph& Font::Impl::Glyph(uint16_t code) {
  auto found = glyphs.find(code);
  if (found != glyphs.end()) return found->second;
  Rasterise(code, scratch);
  // Nothing is evicted, so a glyph that does not fit is drawn anew at each call, while a smaller
  // one may still be kept.
  if (cachedBytes + scratch.coverage.size() > kGlyphCacheBytes) return scratch;
  // Counted before the move below takes the coverage out of scratch; Rasterise later starts from a
  // fresh glyph.
  cachedBytes += scratch.coverage.size();
  return glyphs.emplace(code, std::move(scratch)).first->second;
}

FontLibrary::FontLibrary() : m_impl(std::make_shared<Impl>()) {}
FontLibrary::~FontLibrary() = default;

// Tries the description as given, then once more without name or family, and returns nullptr if
// that fails too.
std::unique_ptr<Font> FontLibrary::CreateFont(const LogFont& description) {
  auto impl = std::make_unique<Font::Impl>(m_impl, description.charSet);
  if (!impl->Open(description)) {
    // The named face could not be opened: any installed face will do.
    LogFont fallback = description;
    fallback.faceName.fill('\0');
    fallback.pitchAndFamily = 0;
    // A new Impl is used because the failed one may already hold a face and names.
    impl = std::make_unique<Font::Impl>(m_impl, description.charSet);
    if (!impl->Open(fallback)) return nullptr;
  }
  return std::unique_ptr<Font>(new Font(std::move(impl)));
}

Font::Font(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Create(const LogFont& description) {
  // The temporary library goes at once, but the font shares its Impl and keeps it alive. Each font
  // made this way therefore loads a configuration of its own.
  return FontLibrary().CreateFont(description);
}

const TextMetrics& Font::Metrics() const { return m_impl->metrics; }

bool Font::IsLeadByte(uint8_t byte) const { return m_impl->codePage.IsLeadByte(byte); }

// The width comes from the rasterised glyph, so measuring also fills the cache and agrees with the
// advance used in drawing.
TextExtent Font::CharacterExtent(uint16_t code) {
  return TextExtent{m_impl->Glyph(code).advance, m_impl->metrics.tmHeight};
}

// The pen is at x and the baseline at y. Underline and strikeout span the advance rather than the
// bitmap, so they join between characters and also mark a space.
void Font::DrawCharacter(Surface& surface, int32_t x, int32_t y, uint16_t code, uint32_t color,
                         const ClipRegion& clip) {
  const RasterGlyph& glyph = m_impl->Glyph(code);
  // Widened so that adding offsets near the 32-bit limits does not overflow.
  const int64_t penX = x, baseline = y;
  BlendCoverage(surface, penX + glyph.left, baseline - glyph.top, glyph.width, glyph.rows,
                glyph.coverage.data(), glyph.width, color, clip);
  if (m_impl->underline) {
    // The offset marks the middle of the line: baseline 100, offset 3 and thickness 2 fill from
    // 102 to 104.
    const int64_t top = baseline + m_impl->underlineOffset - m_impl->underlineThickness / 2;
    FillRectangle(surface, penX, top, penX + glyph.advance, top + m_impl->underlineThickness, color,
                  clip);
  }
  if (m_impl->strikeOut) {
    // Here the offset marks the upper edge, and the thickness runs down from it.
    const int64_t top = baseline - m_impl->strikeOffset;
    FillRectangle(surface, penX, top, penX + glyph.advance, top + m_impl->strikeThickness, color,
                  clip);
  }
}

std::string Font::FamilyName() const { return m_impl->family; }
std::string Font::FileName() const { return m_impl->file; }

}  // namespace platform
