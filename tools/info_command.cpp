// brontavel info: what a film executable (or a bare film description) holds, read with the
// player's own code.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "captions/caption_effect_table.h"
#include "container/embedded_film.h"
#include "container/media_offsets.h"
#include "film/caption_layout.h"
#include "film/film_document.h"
#include "platform/library_warnings.h"
#include "platform/structured_storage.h"
#include "stage/effect_names.h"
#include "tools/code_page_text.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/film_check.h"
#include "tools/utf8_path.h"
#include "transitions/transition_table.h"

using nlohmann::json;

namespace {

// Returns 1 so that a caller can end with `return Fail(...)`. That status means the film could not
// be read at all; a film that was read but has problems ends with 2 in RunInfoCommand.
int Fail(const std::string& message) {
  std::fprintf(stderr, "brontavel info: %s\n", message.c_str());
  return 1;
}

// A kind outside the three known ones gets words instead of an error, because a damaged film must
// still be listed. Both outputs print the number next to the name, so the stored value is not
// lost.
const char* KindName(int kind) {
  switch (kind) {
    case KIND_PICTURE:
      return "picture";
    case KIND_VIDEO:
      return "video";
    case KIND_PRESENTATION:
      return "presentation";
    default:
      return "unknown kind";
  }
}

const char* SoundModeName(int mode) {
  switch (mode) {
    case SOUND_KEEP:
      return "keep the current sound";
    case SOUND_STOP:
      return "stop the current sound";
    case SOUND_CD_TRACK:
      return "play the CD track";
    case SOUND_FILE:
      return "play the sound file";
    default:
      return "no such sound mode";
  }
}

const char* AdvanceName(int mode) {
  return mode == ADVANCE_TIMED    ? "timed"
         : mode == ADVANCE_MANUAL ? "manual"
                                  : "unknown advance mode";
}

const char* AlignName(int align) {
  return align == caption_layout::kAlignLeft    ? "left"
         : align == caption_layout::kAlignRight ? "right"
                                                : "centred";
}

// The colour is stored with red in the lowest byte and blue in the third, the reverse of the usual
// hex notation, so the bytes are taken from the bottom up. 0x00FF8000 gives 00, 80, FF and so
// "#0080FF"; the top byte is ignored.
std::string ColorText(std::int32_t colorRef) {
  // Exactly the "#", six digits and the closing zero. Masking each part with 0xFF keeps it to two
  // digits.
  char text[8];
  unsigned bits = static_cast<unsigned>(colorRef);
  std::snprintf(text, sizeof text, "#%02X%02X%02X", bits & 0xFF, (bits >> 8) & 0xFF,
                (bits >> 16) & 0xFF);
  return text;
}

// Stored text shown readably: control characters escaped, the code page turned into UTF-8.
std::string Quoted(const std::string& utf8) {
  std::string out = "\"";
  // Taken as unsigned so that the bytes of multi-byte UTF-8 characters (0x80 and up) fail the `c <
  // 0x20` test and pass through unchanged. As negative plain chars they would be escaped. The
  // backslash is escaped too, so that a stored backslash followed by "n" cannot be mistaken for a
  // line feed.
  for (unsigned char c : utf8) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + static_cast<char>(c);
    else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else
      out += static_cast<char>(c);
  }
  return out + "\"";
}

// Turns a null name into words here, because building a std::string from a null pointer is
// undefined.
std::string NameOr(const char* name) { return name != nullptr ? name : "not in the table"; }

// A negative offset means that there is no position to tell and becomes JSON null, so a reader of
// the output cannot take it for a real one. Zero is kept as a number.
json Offset(std::int64_t offset) { return offset < 0 ? json(nullptr) : json(offset); }

// The caption's font charset decides how its text is turned into UTF-8, so it is fetched before
// the object is built. The face name does not depend on it and is converted with 0, as the paths
// of the items are.
json CaptionJson(const Caption& caption) {
  using namespace caption_layout;
  const CaptionLayoutBlock& l = caption.m_Layout;
  int charSet = GetFontByte(l, kFontCharSet);
  return json{{"number", caption.m_iCaptionNumber},
              {"effect", caption.m_iEffectId},
              {"text", CodePageToUtf8(caption.m_strText, charSet)},
              {"x", GetInt32(l, kX)},
              {"y", GetInt32(l, kY)},
              {"font",
               {{"face", CodePageToUtf8(GetFaceName(l), 0)},
                {"height", GetFontInt32(l, kFontHeight)},
                {"weight", GetFontInt32(l, kFontWeight)},
                {"italic", GetFontByte(l, kFontItalic)},
                {"underline", GetFontByte(l, kFontUnderline)},
                {"strikeout", GetFontByte(l, kFontStrikeOut)},
                {"charset", charSet}}},
              {"color", ColorText(GetInt32(l, kTextColor))},
              {"line_spacing", GetInt32(l, kLineSpacing)},
              {"align", GetInt32(l, kAlign)},
              {"shadow", GetInt32(l, kShadow)}};
}

// Builds the object for the whole film; RunInfoCommand adds the description's place and the
// problems to it afterwards. `offsets` may be shorter than the film, or empty for a bare
// description.
json FilmJson(const FilmDocument& document, const std::vector<ItemMediaOffsets>& offsets) {
  // Made an array explicitly: a default json value is null, and a film without items would then
  // print null instead of []. The captions below are treated the same way.
  json items = json::array();
  for (std::int32_t k = 1; k <= document.GetItemCount(); ++k) {
    FilmItem item = document.GetItem(k);
    // Items count from 1 and offsets from 0, so item 3 reads offsets[2]. The size is checked
    // first, and an item beyond the end gets a default-constructed entry instead of a read past
    // the vector.
    ItemMediaOffsets at =
        static_cast<std::size_t>(k - 1) < offsets.size() ? offsets[k - 1] : ItemMediaOffsets{};
    json captions = json::array();
    for (const Caption& caption : item.m_pCaptions) captions.push_back(CaptionJson(caption));
    items.push_back({{"index", item.m_iIndex},
                     {"kind", item.m_iKind},
                     {"kind_name", KindName(item.m_iKind)},
                     {"media_path", CodePageToUtf8(item.m_strMediaPath, 0)},
                     {"media_dir", CodePageToUtf8(item.m_strMediaDir, 0)},
                     {"preview_path", CodePageToUtf8(item.m_strPreviewPath, 0)},
                     {"poster_path", CodePageToUtf8(item.m_strPosterPath, 0)},
                     {"sound_path", CodePageToUtf8(item.m_strSoundPath, 0)},
                     {"width", item.m_iWidth},
                     {"height", item.m_iHeight},
                     {"duration", item.m_iDuration},
                     {"transition", item.m_iTransitionId},
                     {"steps", item.m_iTransitionSteps},
                     {"sound_mode", item.m_iSoundMode},
                     {"sound_mode_name", SoundModeName(item.m_iSoundMode)},
                     {"offsets",
                      {{"preview", Offset(at.preview)},
                       {"media", Offset(at.media)},
                       {"poster", Offset(at.poster)},
                       {"sound", Offset(at.sound)}}},
                     {"captions", captions}});
  }
  return json{{"loop", document.GetLoop()},
              {"advance_mode", document.GetAdvanceMode()},
              {"advance_mode_name", AdvanceName(document.GetAdvanceMode())},
              {"items", items}};
}

// Prints one path on a line of its own, with the place of its data added only when the offset is
// not negative. Callers pass -1 for a field that has no data in the media stream.
void PrintField(const char* label, const std::string& value, std::int64_t offset) {
  std::printf("  %-13s %s", label, Quoted(CodePageToUtf8(value, 0)).c_str());
  if (offset >= 0) std::printf("  (data at byte %lld)", static_cast<long long>(offset));
  std::printf("\n");
}

void PrintCaption(const Caption& caption) {
  using namespace caption_layout;
  const CaptionLayoutBlock& l = caption.m_Layout;
  int charSet = GetFontByte(l, kFontCharSet);
  std::printf("    caption %d: effect %d (%s)\n", caption.m_iCaptionNumber, caption.m_iEffectId,
              NameOr(CaptionEffectName(caption.m_iEffectId)).c_str());
  // Quoting keeps a caption of several lines on one output line, its line breaks shown as \r and
  // \n. The conversion has to come first, since Quoted expects UTF-8.
  std::printf("      text: %s\n", Quoted(CodePageToUtf8(caption.m_strText, charSet)).c_str());
  std::printf("      position: x %d, y %d\n", GetInt32(l, kX), GetInt32(l, kY));
  std::printf(
      "      font: %s, height %d, width %d, weight %d, italic %d, underline %d, strike-out %d, "
      "charset %d\n",
      Quoted(CodePageToUtf8(GetFaceName(l), 0)).c_str(), GetFontInt32(l, kFontHeight),
      GetFontInt32(l, kFontWidth), GetFontInt32(l, kFontWeight), GetFontByte(l, kFontItalic),
      GetFontByte(l, kFontUnderline), GetFontByte(l, kFontStrikeOut), charSet);
  std::printf("      colour %s, line spacing %d%%, align %d (%s), shadow %d\n",
              ColorText(GetInt32(l, kTextColor)).c_str(), GetInt32(l, kLineSpacing),
              GetInt32(l, kAlign), AlignName(GetInt32(l, kAlign)), GetInt32(l, kShadow));
}

// The readable counterpart of FilmJson. A null `location` stands for a bare description, where
// there is no media stream to tell about; `offsets` may then be empty.
void PrintFilm(const std::string& path, const FilmDocument& document,
               const std::vector<ItemMediaOffsets>& offsets, const EmbeddedFilmLocation* location) {
  std::printf("film: %s\n", path.c_str());
  if (location != nullptr) {
    std::printf("film description: %d bytes at byte %d; media stream from byte %d\n",
                location->descriptionLength, location->descriptionOffset, location->mediaBase);
  } else {
    std::printf("film description only (no media stream)\n");
  }
  std::printf(
      "loop: %d (%s)\n", document.GetLoop(),
      document.GetLoop() != 0 ? "starts again after the last item" : "ends after the last item");
  std::printf("advance mode: %s (%d)\n", AdvanceName(document.GetAdvanceMode()),
              document.GetAdvanceMode());
  std::printf("items: %d\n", document.GetItemCount());
  for (std::int32_t k = 1; k <= document.GetItemCount(); ++k) {
    FilmItem item = document.GetItem(k);
    ItemMediaOffsets at =
        static_cast<std::size_t>(k - 1) < offsets.size() ? offsets[k - 1] : ItemMediaOffsets{};
    // The number shown is the one stored in the item, not the loop's position `k`, so a film with
    // wrong numbering shows it here.
    std::printf("\nitem %d: %s (kind %d)\n", item.m_iIndex, KindName(item.m_iKind), item.m_iKind);
    PrintField("media path:", item.m_strMediaPath, at.media);
    // The directory is only text and has no data of its own, hence the fixed -1.
    PrintField("media dir:", item.m_strMediaDir, -1);
    PrintField("preview path:", item.m_strPreviewPath, at.preview);
    PrintField("poster path:", item.m_strPosterPath, at.poster);
    PrintField("sound path:", item.m_strSoundPath, at.sound);
    std::printf("  size: %d x %d\n", item.m_iWidth, item.m_iHeight);
    std::printf("  duration: %d s\n", item.m_iDuration);
    std::printf("  transition: %d (%s), %d steps\n", item.m_iTransitionId,
                NameOr(TransitionName(item.m_iTransitionId)).c_str(), item.m_iTransitionSteps);
    std::printf("  sound mode: %s (%d)\n", SoundModeName(item.m_iSoundMode), item.m_iSoundMode);
    std::printf("  captions: %zu\n", item.m_pCaptions.size());
    for (const Caption& caption : item.m_pCaptions) PrintCaption(caption);
  }
}

// Only makes up a name and creates nothing; the caller writes the file and removes it. The random
// part keeps two runs at the same time from sharing one copy. If the system gives no temporary
// directory, the path is empty and the name falls in the current directory.
std::filesystem::path TemporaryDescriptionPath() {
  std::random_device random;
  char name[48];
  std::snprintf(name, sizeof name, "brontavel-info-%08x.flm", static_cast<unsigned>(random()));
  std::error_code ec;
  return std::filesystem::temp_directory_path(ec) / name;
}

}  // namespace

// Checks the arguments, loads the description (directly, or through a temporary copy when it is
// embedded), collects the problems, then prints the film as JSON or text. Damage found after the
// description opens does not stop the listing: it is gathered in `problems` and turned into status
// 2 at the end. Status 1 comes from Fail, 0 from a film without problems or from the help.
int RunInfoCommand(int argc, char** argv) {
  std::string path;
  bool asJson = false;
  for (int a = 0; a < argc; ++a) {
    std::string_view arg = argv[a];
    // Arguments are taken in order, so help wins over whatever follows it, but a wrong argument
    // before it fails first.
    if (IsHelpOption(arg)) {
      std::fputs(kInfoUsage, stdout);
      return 0;
    }
    if (arg == "--json") {
      asJson = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not come here: the length test lets it through as a file name.
      return CommandFailure("info", "unknown option '" + std::string(arg) + "'", kInfoUsage);
    } else if (path.empty()) {
      path = arg;
    } else {
      return CommandFailure("info", "unexpected argument '" + std::string(arg) + "'", kInfoUsage);
    }
  }
  if (path.empty()) return CommandFailure("info", "needs FILE", kInfoUsage);
  std::string error;
  if (!CheckInputFile(path, error)) return Fail(error);

  FilmDocument document;
  std::vector<ItemMediaOffsets> offsets;
  FilmFacts facts;
  std::error_code ec;
  // The form with an error code is used so that a failing size query does not throw out of the
  // command.
  facts.fileSize = std::filesystem::file_size(Utf8Path(path), ec);
  std::vector<std::string> problems;
  int loaded = 0;
  int warnings = 0;
  std::string firstWarning;
  // Opens the description once just to learn whether it is a compound file at all, then lets
  // LoadFilm read it by path. The two results are kept apart: failing to open ends the command,
  // while a load that stops halfway still leaves items to show.
  auto load = [&](const std::string& description) {
    // Has to exist before the file is opened, so that complaints from opening and from loading are
    // both caught. Its count and first message are copied out because it ends with this lambda.
    platform::LibraryWarningCatcher catcher;
    const bool opened = platform::Storage::OpenFile(description) != nullptr;
    if (opened) loaded = document.LoadFilm(description);
    warnings = catcher.Count();
    firstWarning = catcher.First();
    return opened;
  };
  bool readable = false;
  // A file that is itself a compound file is taken as a bare description. `facts.embedded` is then
  // not set here, `offsets` stays empty, and no media places are printed.
  if (platform::IsStorageFile(path)) {
    readable = load(path);
  } else {
    if (!LocateEmbeddedFilm(path.c_str(), facts.location))
      return Fail(path + ": no film in this file");
    facts.embedded = true;
    std::filesystem::path copy = TemporaryDescriptionPath();
    // The description is loaded by path, so the embedded one is first copied out as a file of its
    // own: `descriptionLength` bytes from `descriptionOffset`.
    if (!CopyFileRange(path.c_str(), facts.location.descriptionOffset,
                       facts.location.descriptionLength, copy.string().c_str())) {
      // A failed copy may have left part of the file behind, so it is removed on this way out too.
      std::filesystem::remove(copy, ec);
      return Fail(path + ": cannot copy the film description out");
    }
    readable = load(copy.string());
    // Removed before `readable` is tested, so that the return below leaves no copy behind. What
    // follows needs only `document` and the location in the original file.
    std::filesystem::remove(copy, ec);
  }
  if (!readable) return Fail(path + ": the film description is damaged: it is not a compound file");
  // Not fatal: the items read before the stop are still listed, and the count in the message tells
  // how far reading got.
  if (!loaded) {
    problems.push_back("the film description could not be read whole: reading stopped after " +
                       std::to_string(document.GetItemCount()) + " item(s)");
  }
  if (warnings > 0) {
    problems.push_back(
        "the compound-file structure of the film description is damaged (the reader complained " +
        std::to_string(warnings) + " time(s), first: " + firstWarning + ")");
  }
  // Media places are counted from the start of the media stream, which only an embedded film has.
  // This must come before FindFilmProblems, which looks at both the offsets and the facts.
  if (facts.embedded)
    facts.offsetsComplete = ComputeMediaOffsets(document, facts.location.mediaBase, offsets) == 1;
  for (std::string& problem : FindFilmProblems(document, offsets, facts))
    problems.push_back(std::move(problem));

  if (asJson) {
    json film = FilmJson(document, offsets);
    if (facts.embedded) {
      // Added only for an embedded film, so scripts must expect these two keys to be absent.
      // "problems" is there in both cases, as an empty array when nothing was found.
      film["description"] = {{"offset", facts.location.descriptionOffset},
                             {"size", facts.location.descriptionLength}};
      film["media_start"] = facts.location.mediaBase;
    }
    film["problems"] = problems;
    // With `replace`, bytes that are not valid UTF-8 are written as the replacement character; the
    // default handler would throw, and a damaged film would give no output.
    std::printf("%s\n", film.dump(2, ' ', false, json::error_handler_t::replace).c_str());
  } else {
    PrintFilm(path, document, offsets, facts.embedded ? &facts.location : nullptr);
    if (!problems.empty()) {
      std::printf("\nproblems: %zu\n", problems.size());
      for (const std::string& problem : problems) std::printf("  %s\n", problem.c_str());
    }
  }
  if (problems.empty()) return 0;
  // The summary goes to stderr so that JSON on stdout stays parseable even for a damaged film.
  std::fprintf(stderr, "brontavel info: %s: the film is damaged (%zu problem%s)\n", path.c_str(),
               problems.size(), problems.size() == 1 ? "" : "s");
  return 2;
}
