/*
 * Goes through a film's document once and collects each inconsistency as a sentence, without
 * stopping at the first. Modes, kinds, transitions and captions are checked for a bare description
 * too; stored names, sizes and byte ranges only when facts.embedded is set. On the way dataEnd
 * follows the furthest byte that an item claims, and the end of the function compares it with the
 * file size. The offsets and facts must belong to the same film as the document.
 */
#include "tools/film_check.h"

#include "captions/caption_effect_table.h"
#include "transitions/transition_table.h"

namespace {

// Stored bytes shown as they are where they are plain ASCII, else as \xNN.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up compare as large values and not as negative ones; the
  // byte E9 comes out as \xE9.
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A stored name in an embedded film is a bare file name; the player unpacks sounds, clips and
// presentations under it into its temporary folder.
bool LeavesFolder(const std::string& path) {
  // A slash or backslash counts anywhere, a colon only in second place: C:12 has no separator but
  // still names a drive.
  if (path.find_first_of("/\\") == std::string::npos && !(path.size() >= 2 && path[1] == ':'))
    return false;
  return true;
}

// The size a field gives its data must be plain decimal digits: the player's digit parsing
// stops at anything else and would silently take a different size.
bool PlainSize(const std::string& path) {
  // An empty name gives no size. A sign or a blank fails as a letter does, so +12 is not plain.
  std::string name = PathFileName(path);
  if (name.empty()) return false;
  for (char c : name) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> FindFilmProblems(const FilmDocument& document,
                                          const std::vector<ItemMediaOffsets>& offsets,
                                          const FilmFacts& facts) {
  std::vector<std::string> problems;
  const std::int32_t advance = document.GetAdvanceMode();
  if (advance != ADVANCE_TIMED && advance != ADVANCE_MANUAL) {
    problems.push_back("the advance mode " + std::to_string(advance) +
                       " is neither timed (728) nor manual (729)");
  }
  // Starts at the media base, so without any item data all bytes from there to the end of the file
  // count as undescribed.
  std::int64_t dataEnd = facts.embedded ? facts.location.mediaBase : 0;
  for (std::int32_t k = 1; k <= document.GetItemCount(); ++k) {
    const FilmItem item = document.GetItem(k);
    const std::string where = "item " + std::to_string(k) + ": ";
    if (item.m_iKind != KIND_PICTURE && item.m_iKind != KIND_VIDEO &&
        item.m_iKind != KIND_PRESENTATION) {
      problems.push_back(where + "unknown kind " + std::to_string(item.m_iKind) +
                         " (1000 picture, 1001 video, 1003 presentation)");
    }
    if (item.m_iSoundMode < SOUND_KEEP || item.m_iSoundMode > SOUND_FILE) {
      problems.push_back(where + "unknown sound mode " + std::to_string(item.m_iSoundMode) +
                         " (0 to 3)");
    }
    if (item.m_iTransitionId < 0 || item.m_iTransitionId >= kTransitionCount) {
      problems.push_back(where + "transition " + std::to_string(item.m_iTransitionId) +
                         " is outside the table (0 to " + std::to_string(kTransitionCount - 1) +
                         ")");
    }
    if (item.m_iTransitionSteps < 0) {
      problems.push_back(where + "a negative step count " +
                         std::to_string(item.m_iTransitionSteps));
    }
    for (const Caption& caption : item.m_pCaptions) {
      if (caption.m_iEffectId < 0 || caption.m_iEffectId >= kCaptionEffectCount) {
        problems.push_back(where + "caption " + std::to_string(caption.m_iCaptionNumber) +
                           ": effect " + std::to_string(caption.m_iEffectId) +
                           " is outside the table (0 to " +
                           std::to_string(kCaptionEffectCount - 1) + ")");
      }
    }
    if (!facts.embedded) continue;
    struct Field {
      const char* name;
      const std::string& value;
      bool required;
    };
    const bool cdTrack = item.m_iSoundMode == SOUND_CD_TRACK;
    // Only the media path has to be filled; an empty preview, poster or sound just means the item
    // has none.
    for (const Field& field : {Field{"media path", item.m_strMediaPath, true},
                               Field{"preview path", item.m_strPreviewPath, false},
                               Field{"poster path", item.m_strPosterPath, false},
                               Field{"sound path", item.m_strSoundPath, false}}) {
      if (field.value.empty()) {
        if (field.required)
          problems.push_back(where + field.name + " is empty: the item has no data in the film");
        continue;
      }
      // Compares addresses, not text: value refers to the item's own member, so only the sound
      // field can match, even if another field holds the same text. For a CD track the sound path
      // is not held to the size rules, but it must still be a bare name.
      const bool isCdTrack = cdTrack && &field.value == &item.m_strSoundPath;
      if (LeavesFolder(field.value)) {
        problems.push_back(
            where + field.name + " " + Quoted(field.value) +
            " is not a bare file name; unpacked, it would leave the temporary folder");
      }
      // The size 0 is looked at only when the name is a plain number, so a field gets at most one
      // of these two messages.
      if (!isCdTrack && !PlainSize(field.value)) {
        problems.push_back(
            where + field.name + " " + Quoted(field.value) +
            " does not give its size as a plain decimal number (the player would read " +
            std::to_string(MediaDataSize(field.value)) + ")");
      } else if (!isCdTrack && MediaDataSize(field.value) == 0) {
        problems.push_back(where + field.name + " " + Quoted(field.value) +
                           " gives the size 0: no data in the film");
      }
    }
    if (!item.m_strMediaDir.empty()) {
      problems.push_back(where + "media dir " + Quoted(item.m_strMediaDir) +
                         " is not empty in a film executable");
    }
    // Items count from 1 and offsets from 0, so item 1 has entry 0. The list can be shorter than
    // the item count, and items beyond it get no range check.
    if (static_cast<std::size_t>(k - 1) < offsets.size()) {
      const ItemMediaOffsets& at = offsets[static_cast<std::size_t>(k - 1)];
      struct Placed {
        const char* name;
        std::int64_t offset;
        const std::string& value;
      };
      for (const Placed& p : {Placed{"preview", at.preview, item.m_strPreviewPath},
                              Placed{"media", at.media, item.m_strMediaPath},
                              Placed{"poster", at.poster, item.m_strPosterPath},
                              Placed{"sound", at.sound, item.m_strSoundPath}}) {
        // A negative offset means there is no such data to place.
        if (p.offset < 0) continue;
        // The end is exclusive: offset 1000 and size 200 give 1200, which still fits a file of
        // 1200 bytes.
        const std::int64_t end = p.offset + MediaDataSize(p.value);
        if (end > dataEnd) dataEnd = end;
        if (static_cast<std::uint64_t>(end) > facts.fileSize) {
          problems.push_back(where + "the " + p.name + " data (bytes " + std::to_string(p.offset) +
                             " to " + std::to_string(end) + ") lie past the end of the file (" +
                             std::to_string(facts.fileSize) + " bytes)");
        }
      }
    }
  }
  // Bytes left over are counted only when the offsets are complete; otherwise the data of items
  // not reached would be taken for undescribed. With dataEnd at 900 and a file of 1000 bytes, 100
  // are reported.
  if (facts.embedded && !facts.offsetsComplete) {
    problems.push_back(
        "a media size is too large for a film; the offsets after it cannot be known");
  } else if (facts.embedded && static_cast<std::uint64_t>(dataEnd) < facts.fileSize) {
    problems.push_back("the media stream holds " +
                       std::to_string(facts.fileSize - static_cast<std::uint64_t>(dataEnd)) +
                       " bytes after the last item's data that no item describes (items lost from "
                       "the film description?)");
  }
  return problems;
}
