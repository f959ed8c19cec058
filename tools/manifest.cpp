/*
 * Turns the JSON text of a manifest into a Manifest, refusing whatever it does not understand.
 * ParseManifest first has ParseJson build the tree and catch repeated fields, then reads the
 * top-level fields and hands each item to ParseItem, which passes captions on to ParseCaption and
 * ParseFont. The small readers below them share one pattern: a missing optional field leaves the
 * output as it was, so callers set defaults first, and a bad value returns false. The first
 * failure ends the parse, and its message, with the place in the manifest, travels up in the one
 * error string that every Context refers to.
 */
#include "tools/manifest.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>
#include <vector>

#include "captions/caption_effect_table.h"
#include "film/caption_layout.h"
#include "film/film_document.h"
#include "film/record_layout.h"
#include "stage/effect_names.h"
#include "tools/code_page_text.h"
#include "tools/utf8_path.h"
#include "transitions/transition_table.h"

using nlohmann::json;

namespace {

// Collects where in the manifest a value lies, for messages such as
// `item 3, caption 2: field "effect": unknown name "zoom"`.
struct Context {
  std::string where;
  // A reference to the caller's string, so contexts made for nested values still write to the same
  // place.
  std::string& error;

  // Replaces any earlier message and returns false in every case, so that callers can report and
  // leave in one statement. With an empty `where` the message starts at the field.
  bool Fail(std::string_view field, const std::string& what) const {
    error = where.empty() ? std::string() : where + ": ";
    error += "field \"" + std::string(field) + "\": " + what;
    return false;
  }
};

// Makes a misspelt field an error instead of a silently used default. The value must be an object,
// since only objects have keys; callers test that first.
bool OnlyKnownFields(const json& object, std::initializer_list<const char*> known,
                     const Context& context) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool found = false;
    for (const char* name : known) found = found || it.key() == name;
    if (!found) return context.Fail(it.key(), "unknown field");
  }
  return true;
}

// Null means the field is absent. A field written as JSON null is still found, and then fails the
// type test of whichever reader gets it.
const json* Find(const json& object, const char* field) {
  auto it = object.find(field);
  return it == object.end() ? nullptr : &*it;
}

bool GetInteger(const json& value, std::int64_t low, std::int64_t high, std::int64_t& out,
                std::string_view field, const Context& context) {
  std::string range = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  // The parser stores whole numbers without a minus sign as unsigned, and is_number_integer is
  // true for those too, so this case comes first. Otherwise 18446744073709551615 would be read as
  // -1.
  if (value.is_number_unsigned()) {
    std::uint64_t v = value.get<std::uint64_t>();
    // `high` must not be negative here. A negative `low` is left out of the comparison, because as
    // unsigned it would become huge and refuse every value: with -10000 to 10000, 5 must pass.
    if (v > static_cast<std::uint64_t>(high) || (low > 0 && v < static_cast<std::uint64_t>(low))) {
      return context.Fail(field, "out of range, must be " + range);
    }
    out = static_cast<std::int64_t>(v);
    return true;
  }
  if (value.is_number_integer()) {
    std::int64_t v = value.get<std::int64_t>();
    if (v < low || v > high) return context.Fail(field, "out of range, must be " + range);
    out = v;
    return true;
  }
  // Fractions land here, even 5.0, as do texts, flags and null.
  return context.Fail(field, "must be " + range);
}

// The caller picks a range that fits T, since the cast does not check. `out` keeps its preset
// value when the field is missing.
template <typename T>
bool OptionalInteger(const json& object, const char* field, std::int64_t low, std::int64_t high,
                     T& out, const Context& context) {
  const json* value = Find(object, field);
  if (value == nullptr) return true;
  std::int64_t v = 0;
  if (!GetInteger(*value, low, high, v, field, context)) return false;
  out = static_cast<T>(v);
  return true;
}

// A flag given as true/false or as a number.
template <typename T>
bool OptionalFlag(const json& object, const char* field, std::int64_t high, T& out,
                  const Context& context) {
  const json* value = Find(object, field);
  if (value == nullptr) return true;
  if (value->is_boolean()) {
    // true becomes 1, whereas a number is kept as given, so 7 stays 7 if `high` allows it.
    out = value->get<bool>() ? 1 : 0;
    return true;
  }
  std::int64_t v = 0;
  if (!GetInteger(*value, 0, high, v, field, context)) return false;
  out = static_cast<T>(v);
  return true;
}

bool OptionalString(const json& object, const char* field, std::string& out,
                    const Context& context) {
  const json* value = Find(object, field);
  if (value == nullptr) return true;
  if (!value->is_string()) return context.Fail(field, "must be a text");
  out = value->get<std::string>();
  return true;
}

// A name from a fixed list, or the number itself where numbers are allowed.
bool NamedValue(const json& value,
                std::initializer_list<std::pair<const char*, std::int32_t>> names,
                std::string_view field, std::int32_t& out, const Context& context) {
  // Grows while the names are compared, so when none matches it holds the full list for the
  // message.
  std::string known;
  for (const auto& [name, number] : names) {
    if (value.is_string() && value.get<std::string>() == name) {
      out = number;
      return true;
    }
    known += known.empty() ? "" : ", ";
    known += std::string("\"") + name + "\"";
  }
  if (value.is_string())
    return context.Fail(
        field, "unknown name \"" + value.get<std::string>() + "\", must be one of " + known);
  // A number ends here as well; a caller that accepts numbers, as ParseCaption does for "align",
  // handles them before calling.
  return context.Fail(field, "must be one of " + known);
}

// An effect by its position or its stable name.
bool EffectValue(const json& value, int positions, std::optional<int> (*find)(std::string_view),
                 std::string_view field, std::int32_t& out, const Context& context) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    // A text of digits such as "12" is most likely a position in quotes, so it gets its own
    // message instead of "unknown name".
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
      return context.Fail(field, "a position is a number, not the text \"" + text + "\"");
    }
    std::optional<int> position = find(text);
    if (!position) {
      return context.Fail(field, "unknown name \"" + value.get<std::string>() +
                                     "\" (brontavel pack --list-effects lists them)");
    }
    out = *position;
    return true;
  }
  // Positions count from 0, so the highest one accepted is one less than their number.
  std::int64_t v = 0;
  if (!GetInteger(value, 0, positions - 1, v, field, context)) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// An absolute `path` replaces baseDir, as the path operator / does. The normalising works on the
// text alone: "/home/films" and "../a.jpg" give "/home/a.jpg", whether or not that file exists.
std::string Resolve(const std::string& baseDir, const std::string& path) {
  return (Utf8Path(baseDir) / Utf8Path(path)).lexically_normal().string();
}

bool OptionalPath(const json& object, const char* field, const std::string& baseDir,
                  std::string& out, const Context& context) {
  std::string path;
  if (!OptionalString(object, field, path, context)) return false;
  // An empty text and a missing field both leave `path` empty, so the field is looked up again to
  // refuse only the first.
  if (Find(object, field) != nullptr && path.empty())
    return context.Fail(field, "must name a file");
  // Bytes are taken as unsigned so that those of UTF-8 letters, 0x80 and up, do not turn negative
  // and count as control characters.
  for (unsigned char c : path) {
    if (c < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", c);
      return context.Fail(field, std::string("the file name holds the control character ") + code);
    }
  }
  if (!path.empty()) out = Resolve(baseDir, path);
  return true;
}

// Lines are separated by CR LF in the film; a lone LF of the manifest becomes CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "a\nb" becomes "a\r\nb", while a line feed that already follows a carriage return gets no
    // second one.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

bool ParseColor(const json& value, std::int32_t& colorRef, const Context& context) {
  unsigned r = 0, g = 0, b = 0;
  // Catches a character after the sixth digit: the scan would then count 4 fields instead of 3.
  char end = 0;
  if (!value.is_string() || value.get<std::string>().size() != 7 ||
      std::sscanf(value.get<std::string>().c_str(), "#%2x%2x%2x%c", &r, &g, &b, &end) != 3) {
    return context.Fail("color", "must be \"#RRGGBB\"");
  }
  // sscanf also takes signs and blanks within its two characters, so "#+1+2+3" would pass as 1, 2,
  // 3; this loop demands six real hex digits.
  for (char c : value.get<std::string>().substr(1)) {
    if (!std::isxdigit(static_cast<unsigned char>(c)))
      return context.Fail("color", "must be \"#RRGGBB\"");
  }
  // Red goes in the lowest byte: "#FF8000" gives 255 | 128 << 8 | 0 << 16, which is 33023 or
  // 0x0080FF.
  colorRef = static_cast<std::int32_t>(r | g << 8 | b << 16);
  return true;
}

bool ParseFont(const json& font, CaptionLayoutBlock& layout, const Context& context) {
  using namespace caption_layout;
  if (!font.is_object()) return context.Fail("font", "must be an object");
  // Extends the place, for instance to "item 3, caption 2, font", while keeping the same error
  // string.
  Context fontContext{context.where + (context.where.empty() ? "" : ", ") + "font", context.error};
  if (!OnlyKnownFields(font,
                       {"face", "height", "width", "escapement", "orientation", "weight", "italic",
                        "underline", "strikeout", "charset", "out_precision", "clip_precision",
                        "quality", "pitch_and_family"},
                       fontContext)) {
    return false;
  }
  // Starts from the face already in the layout, so a font object without "face" writes the same
  // name back.
  std::string face = GetFaceName(layout);
  if (!OptionalString(font, "face", face, fontContext)) return false;
  std::string storedFace;
  // The face is converted with character set 0, whatever "charset" says; that field affects only
  // the caption's text.
  if (!Utf8ToCodePage(face, 0, storedFace) || !SetFaceName(layout, storedFace)) {
    return fontContext.Fail("face", "must be at most 31 characters of the ANSI code page");
  }
  struct IntField {
    const char* name;
    std::size_t offset;
    std::int64_t low, high;
  };
  for (const IntField& f :
       {IntField{"height", kFontHeight, -10000, 10000}, IntField{"width", kFontWidth, 0, 10000},
        IntField{"escapement", kFontEscapement, -3600, 3600},
        IntField{"orientation", kFontOrientation, -3600, 3600},
        IntField{"weight", kFontWeight, 0, 1000}}) {
    // Reads the present value before the optional field, so an absent field stores back what was
    // there.
    std::int32_t v = GetFontInt32(layout, f.offset);
    if (!OptionalInteger(font, f.name, f.low, f.high, v, fontContext)) return false;
    SetFontInt32(layout, f.offset, v);
  }
  struct ByteField {
    const char* name;
    std::size_t offset;
    // Chooses the reader: flags also accept true and false, the others only numbers. Both stop at
    // 255, so the value fits the byte.
    bool flag;
  };
  for (const ByteField& f :
       {ByteField{"italic", kFontItalic, true}, ByteField{"underline", kFontUnderline, true},
        ByteField{"strikeout", kFontStrikeOut, true}, ByteField{"charset", kFontCharSet, false},
        ByteField{"out_precision", kFontOutPrecision, false},
        ByteField{"clip_precision", kFontClipPrecision, false},
        ByteField{"quality", kFontQuality, false},
        ByteField{"pitch_and_family", kFontPitchAndFamily, false}}) {
    unsigned char v = GetFontByte(layout, f.offset);
    bool ok = f.flag ? OptionalFlag(font, f.name, 255, v, fontContext)
                     : OptionalInteger(font, f.name, 0, 255, v, fontContext);
    if (!ok) return false;
    SetFontByte(layout, f.offset, v);
  }
  return true;
}

void DefaultLayout(CaptionLayoutBlock& layout) {
  using namespace caption_layout;
  // Clears the whole block first, so what is not set below stays zero, among it the position, the
  // shadow and the character set.
  layout.fill(0);
  SetFontInt32(layout, kFontHeight, -32);
  SetFontInt32(layout, kFontWeight, 400);
  SetFaceName(layout, "Arial");
  SetInt32(layout, kTextColor, 0xFFFFFF);
  SetInt32(layout, kLineSpacing, 100);
  SetInt32(layout, kAlign, kAlignLeft);
}

bool ParseCaption(const json& value, Caption& caption, const Context& context) {
  using namespace caption_layout;
  if (!value.is_object()) return context.Fail("captions", "each caption must be an object");
  if (!OnlyKnownFields(
          value, {"text", "effect", "x", "y", "font", "color", "line_spacing", "align", "shadow"},
          context)) {
    return false;
  }
  CaptionLayoutBlock& layout = caption.m_Layout;
  // Has to come before any field is read, because the readers below keep whatever the layout holds
  // when a field is missing.
  DefaultLayout(layout);
  caption.m_iEffectId = 0;
  if (const json* effect = Find(value, "effect")) {
    if (!EffectValue(*effect, kCaptionEffectCount, FindCaptionEffect, "effect", caption.m_iEffectId,
                     context))
      return false;
  }
  for (auto [name, offset] : {std::pair{"x", kX}, std::pair{"y", kY}}) {
    std::int32_t v = 0;
    if (!OptionalInteger(value, name, -100000, 100000, v, context)) return false;
    SetInt32(layout, offset, v);
  }
  // The font comes before the text, since its character set decides the code page in which the
  // text is stored.
  if (const json* font = Find(value, "font")) {
    if (!ParseFont(*font, layout, context)) return false;
  }
  if (const json* color = Find(value, "color")) {
    std::int32_t colorRef = 0;
    if (!ParseColor(*color, colorRef, context)) return false;
    SetInt32(layout, kTextColor, colorRef);
  }
  std::int32_t spacing = GetInt32(layout, kLineSpacing);
  if (!OptionalInteger(value, "line_spacing", 0, 1000, spacing, context)) return false;
  SetInt32(layout, kLineSpacing, spacing);
  if (const json* align = Find(value, "align")) {
    std::int32_t v = 0;
    // A number must be in the range from kAlignLeft to kAlignRight; anything else goes to
    // NamedValue, which accepts only the three names.
    if (align->is_number()) {
      std::int64_t n = 0;
      if (!GetInteger(*align, kAlignLeft, kAlignRight, n, "align", context)) return false;
      v = static_cast<std::int32_t>(n);
    } else if (!NamedValue(*align,
                           {{"left", kAlignLeft}, {"center", kAlignCenter}, {"right", kAlignRight}},
                           "align", v, context)) {
      return false;
    }
    SetInt32(layout, kAlign, v);
  }
  std::int32_t shadow = 0;
  if (!OptionalFlag(value, "shadow", INT32_MAX, shadow, context)) return false;
  SetInt32(layout, kShadow, shadow);

  std::string text;
  if (!OptionalString(value, "text", text, context)) return false;
  std::string stored;
  if (!Utf8ToCodePage(WithCrLf(text), GetFontByte(layout, kFontCharSet), stored) ||
      stored.find('\0') != std::string::npos) {
    return context.Fail(
        "text", "holds a character that the code page of the font's character set cannot hold");
  }
  // Counts stored bytes, not characters of the manifest: "ab", a lone line feed and "c" take five,
  // because the line feed became two.
  if (stored.size() >= film_record::kCaptionTextSize) {
    return context.Fail("text",
                        "is " + std::to_string(stored.size()) + " bytes long, at most 255 fit");
  }
  caption.m_strText = stored;
  return true;
}

bool ParseSound(const json& item, ManifestItem& out, const std::string& baseDir,
                const Context& context) {
  if (const json* sound = Find(item, "sound")) {
    // A number is a CD track and a text is a file. As tracks start at 1, a soundTrack of 0 can
    // stand for none in the tests below.
    if (sound->is_number()) {
      std::int64_t track = 0;
      if (!GetInteger(*sound, 1, 99, track, "sound", context)) return false;
      out.soundTrack = static_cast<std::int32_t>(track);
    } else if (!OptionalPath(item, "sound", baseDir, out.soundFile, context)) {
      return false;
    }
  }
  // Without "sound_mode" the mode follows from the sound: 5 gives SOUND_CD_TRACK, a file name
  // SOUND_FILE, and neither SOUND_KEEP.
  out.soundMode = out.soundTrack != 0      ? SOUND_CD_TRACK
                  : !out.soundFile.empty() ? SOUND_FILE
                                           : SOUND_KEEP;
  if (const json* mode = Find(item, "sound_mode")) {
    if (!NamedValue(*mode,
                    {{"keep", SOUND_KEEP},
                     {"stop", SOUND_STOP},
                     {"cd", SOUND_CD_TRACK},
                     {"file", SOUND_FILE}},
                    "sound_mode", out.soundMode, context)) {
      return false;
    }
  }
  // These two tests follow the override, because only an explicit mode can ask for a sound that
  // was not given. "stop" and "keep" may stand beside a sound.
  if (out.soundMode == SOUND_CD_TRACK && out.soundTrack == 0) {
    return context.Fail("sound_mode", "\"cd\" needs a track number in \"sound\"");
  }
  if (out.soundMode == SOUND_FILE && out.soundFile.empty()) {
    return context.Fail("sound_mode", "\"file\" needs a sound file in \"sound\"");
  }
  return true;
}

bool ParseItem(const json& item, ManifestItem& out, const std::string& baseDir,
               const Context& context) {
  if (!item.is_object()) return context.Fail("items", "each item must be an object");
  if (!OnlyKnownFields(item,
                       {"kind", "file", "preview", "poster", "sound", "sound_mode", "duration",
                        "transition", "steps", "width", "height", "captions"},
                       context)) {
    return false;
  }
  const json* kind = Find(item, "kind");
  if (kind == nullptr) return context.Fail("kind", "missing");
  if (!NamedValue(
          *kind,
          {{"picture", KIND_PICTURE}, {"video", KIND_VIDEO}, {"presentation", KIND_PRESENTATION}},
          "kind", out.kind, context)) {
    return false;
  }
  // OptionalPath accepts a missing field, so the one path that is required is tested for here.
  if (Find(item, "file") == nullptr) return context.Fail("file", "missing");
  if (!OptionalPath(item, "file", baseDir, out.file, context) ||
      !OptionalPath(item, "preview", baseDir, out.preview, context) ||
      !OptionalPath(item, "poster", baseDir, out.poster, context) ||
      !ParseSound(item, out, baseDir, context)) {
    return false;
  }
  // The defaults go in before the optional readers, which would otherwise be overwritten by them.
  out.duration = kDefaultDuration;
  out.steps = kDefaultSteps;
  out.transition = kDefaultTransition;
  if (!OptionalInteger(item, "duration", 0, 86400, out.duration, context) ||
      !OptionalInteger(item, "steps", 0, 1000, out.steps, context)) {
    return false;
  }
  if (const json* transition = Find(item, "transition")) {
    if (!EffectValue(*transition, kTransitionCount, FindTransition, "transition", out.transition,
                     context))
      return false;
  }
  // True when exactly one of the two is there; the message then names the other, so "width" alone
  // reports "height".
  if ((Find(item, "width") == nullptr) != (Find(item, "height") == nullptr)) {
    return context.Fail(Find(item, "width") ? "height" : "width",
                        "missing: give width and height together, or neither");
  }
  for (auto [name, place] : {std::pair{"width", &out.width}, std::pair{"height", &out.height}}) {
    std::int32_t v = 0;
    // Skips the store, so a size that is not given leaves the item's own initial value in place.
    if (Find(item, name) == nullptr) continue;
    if (!OptionalInteger(item, name, 1, 65535, v, context)) return false;
    *place = v;
  }
  if (const json* captions = Find(item, "captions")) {
    if (!captions->is_array()) return context.Fail("captions", "must be a list");
    // Counts from 1 and serves both the error messages and m_iCaptionNumber, so the two agree.
    int number = 0;
    for (const json& value : *captions) {
      Caption caption;
      Context captionContext{context.where + ", caption " + std::to_string(++number),
                             context.error};
      if (!ParseCaption(value, caption, captionContext)) return false;
      caption.m_iCaptionNumber = number;
      out.captions.push_back(caption);
    }
  }
  return true;
}

// Where byte `offset` (counted from 1) of the text lies, as "line L, column C".
std::string LineAndColumn(const std::string& text, std::size_t offset) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i + 1 < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Parses strictly: a syntax error names its line and column, and a field given twice in one
// object is refused (the parser itself would keep the last one silently).
bool ParseJson(const std::string& text, json& root, std::string& error) {
  // One level for each object still open: the keys seen in it so far and the latest of them.
  // Arrays open no level, so a key inside a list is compared only with those of its own object.
  struct Level {
    std::set<std::string> keys;
    std::string current;
  };
  std::vector<Level> levels;
  std::string duplicate, parent;
  json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) {
      levels.emplace_back();
    } else if (event == json::parse_event_t::object_end) {
      if (!levels.empty()) levels.pop_back();
    } else if (event == json::parse_event_t::key && !levels.empty() && parsed.is_string()) {
      const std::string& key = parsed.get_ref<const std::string&>();
      // insert reports whether the key was new. Only the first duplicate is kept, so later ones do
      // not change the message.
      if (!levels.back().keys.insert(key).second && duplicate.empty()) {
        duplicate = key;
        // Each pass overwrites `parent`, which leaves the latest key of the object just outside.
        // For "face" given twice in a font that is "font"; in the root object the loop does not
        // run and `parent` stays empty.
        for (std::size_t i = 0; i + 1 < levels.size(); ++i) parent = levels[i].current;
      }
      levels.back().current = key;
    }
    // Keeps every value; the duplicate is reported after the parse, so a syntax error takes
    // precedence.
    return true;
  };
  try {
    root = json::parse(text, watch, true);
  } catch (const json::parse_error& e) {
    std::string what = e.what();
    // Drops the library's own prefix with its position, as LineAndColumn already gives one, and
    // keeps what follows the first ": " after "parse error". If that is not found, the whole text
    // is used.
    std::size_t reason = what.find(": ", what.find("parse error"));
    error = "the manifest is not valid JSON: " + LineAndColumn(text, e.byte) + ": " +
            (reason == std::string::npos ? what : what.substr(reason + 2));
    return false;
  } catch (const json::exception& e) {
    // Takes the library's other errors, such as a number too large for a double, which carry no
    // byte position.
    error = std::string("the manifest is not valid JSON: ") + e.what();
    return false;
  }
  if (!duplicate.empty()) {
    error = "field \"" + duplicate + "\" is given twice in one object" +
            (parent.empty() ? std::string(" at the top") : " under \"" + parent + "\"");
    return false;
  }
  return true;
}

}  // namespace

// Returns 1 on success and 0 on failure with `error` set. The manifest is reset first, and after a
// failure it may hold the items read before the bad one, so callers should use it only after a 1.
int ParseManifest(const std::string& text, const std::string& baseDir, Manifest& manifest,
                  std::string& error) {
  manifest = Manifest{};
  json root;
  if (!ParseJson(text, root, error)) return 0;
  // An empty place makes messages about top-level fields start directly with the field.
  Context context{"", error};
  if (!root.is_object()) {
    error = "the manifest must be a JSON object";
    return 0;
  }
  if (!OnlyKnownFields(root, {"loop", "advance", "items"}, context)) return 0;
  manifest.loop = 1;
  if (!OptionalFlag(root, "loop", 255, manifest.loop, context)) return 0;
  manifest.advanceMode = ADVANCE_TIMED;
  if (const json* advance = Find(root, "advance")) {
    if (!NamedValue(*advance, {{"timed", ADVANCE_TIMED}, {"manual", ADVANCE_MANUAL}}, "advance",
                    manifest.advanceMode, context)) {
      return 0;
    }
  }
  const json* items = Find(root, "items");
  // A missing list, a value of another type and an empty list share one message, so a manifest
  // that parses has at least one item.
  if (items == nullptr || !items->is_array() || items->empty()) {
    context.Fail("items", "must be a list of at least one item");
    return 0;
  }
  int number = 0;
  for (const json& item : *items) {
    ManifestItem parsed;
    Context itemContext{"item " + std::to_string(++number), error};
    if (!ParseItem(item, parsed, baseDir, itemContext)) return 0;
    // Appended only after ParseItem succeeded, so the list never holds a half-read item.
    manifest.items.push_back(std::move(parsed));
  }
  return 1;
}
