/*
 * Turns a parsed manifest into the film document and the list of media to be stored after it. Each
 * stored file adds one MediaPiece and leaves its size, plus an extension where one is kept, in the
 * item's path field. Those fields hold sizes and no offsets, so the pieces must stay in the order
 * in which they are planned. Pictures go through PreparePicture, while other files are checked and
 * taken as they are. The first problem ends the plan with a message naming the item and the field.
 */
#include "tools/pack_plan.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "tools/command_line.h"
#include "tools/picture_reencode.h"
#include "tools/utf8_path.h"

namespace {

// Returns false so that a check can report and leave in one statement; in PlanFilm this converts
// to its failure value 0.
bool Fail(std::string& error, int item, const char* field, const std::string& what) {
  error = "item " + std::to_string(item) + ": field \"" + field + "\": " + what;
  return false;
}

// The extension a stored media file keeps, so that the player picks the right device for it.
// Only plain extensions travel; the unpacked file name is built from it.
bool StoredExtension(const std::string& path, std::string& extension) {
  // The extension includes its dot, so the limit of 9 means eight characters: ".mpeg" passes. A
  // name without an extension is accepted, but "clip." yields a bare "." and is refused at the
  // end.
  extension = Utf8Path(path).extension().string();
  if (extension.empty()) return true;
  if (extension.size() > 9) return false;
  for (std::size_t i = 1; i < extension.size(); ++i) {
    char c = extension[i];
    // The ranges are spelled out so that the locale has no say and the bytes of a non-ASCII
    // character are refused.
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return extension.size() > 1;
}

// Only the path's extension is lowered, so the known ones must be given in lower case with their
// dot. The cast matters because tolower is undefined for negative char values.
bool HasExtension(const std::string& path, std::initializer_list<const char*> extensions) {
  std::string extension = Utf8Path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : extensions) {
    if (extension == known) return true;
  }
  return false;
}

// The player hands a sound to the wave or the MIDI device by its extension; the bytes must be
// what the extension says.
bool CheckSound(const std::string& path, std::string& why) {
  // A RIFF file has its tag in bytes 0 to 3, a length in 4 to 7 and the form type from byte 8,
  // hence twelve bytes. A file that cannot be opened leaves got at 0 and ends as neither kind.
  unsigned char head[12] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::size_t got = file ? std::fread(head, 1, sizeof head, file) : 0;
  if (file) std::fclose(file);
  const bool riff = got >= 12 && std::memcmp(head, "RIFF", 4) == 0;
  const bool wave = riff && std::memcmp(head + 8, "WAVE", 4) == 0;
  const bool midi = (got >= 4 && std::memcmp(head, "MThd", 4) == 0) ||
                    (riff && std::memcmp(head + 8, "RMID", 4) == 0);
  if (wave) {
    if (HasExtension(path, {".wav"})) return true;
    why = path + " holds a wave sound; its name must end in .wav";
    return false;
  }
  if (midi) {
    if (HasExtension(path, {".mid", ".midi", ".rmi"})) return true;
    why = path + " holds a MIDI sound; its name must end in .mid";
    return false;
  }
  why = path + " is neither a wave (RIFF WAVE) nor a MIDI file";
  return false;
}

// A file stored as it is: its size and extension become the path field.
bool PlanFile(const std::string& path, int item, const char* field, std::vector<MediaPiece>& media,
              std::string& stored, std::string& error) {
  std::error_code ec;
  if (std::string why; !CheckInputFile(path, why)) return Fail(error, item, field, why);
  std::uintmax_t size = std::filesystem::file_size(Utf8Path(path), ec);
  if (ec) return Fail(error, item, field, "cannot read " + path);
  if (size == 0) return Fail(error, item, field, path + " is empty");
  if (size > INT32_MAX) return Fail(error, item, field, path + " is too large for a film");
  // The size can be read without permission to read the contents, so opening the file finds that
  // out before any output is written.
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (probe == nullptr) return Fail(error, item, field, "cannot read " + path);
  std::fclose(probe);
  // The field name selects this check, so a caller planning a sound must pass exactly "sound".
  if (std::string why; std::strcmp(field, "sound") == 0 && !CheckSound(path, why)) {
    return Fail(error, item, field, why);
  }
  std::string extension;
  if (!StoredExtension(path, extension)) {
    return Fail(error, item, field, path + ": the extension must be 1 to 8 letters or digits");
  }
  MediaPiece piece;
  piece.path = path;
  piece.size = static_cast<std::int64_t>(size);
  media.push_back(std::move(piece));
  // A wave of 48213 bytes called hit.wav is stored as "48213.wav"; without an extension the field
  // is just "48213".
  stored = std::to_string(size) + extension;
  return true;
}

// Pictures are stored without extension: they are read straight out of the film.
bool PlanPicture(const std::string& path, int item, const char* field,
                 std::vector<MediaPiece>& media, std::string& stored, int& width, int& height,
                 std::string& error) {
  MediaPiece piece;
  std::string why;
  if (!PreparePicture(path, piece, width, height, why)) return Fail(error, item, field, why);
  if (piece.size > INT32_MAX) return Fail(error, item, field, path + " is too large for a film");
  // Uses the size of the prepared piece, not of the file at path, because the piece is what the
  // film will hold.
  stored = std::to_string(piece.size);
  media.push_back(std::move(piece));
  return true;
}

}  // namespace

// The document and the media list start afresh, while notes are appended to what the caller
// passed. After a failure both hold the items planned so far and are not a usable film.
int PlanFilm(const Manifest& manifest, FilmDocument& document, std::vector<MediaPiece>& media,
             std::vector<std::string>& notes, std::string& error) {
  document = FilmDocument{};
  media.clear();
  document.SetLoop(manifest.loop);
  document.SetAdvanceMode(manifest.advanceMode);
  int number = 0;
  for (const ManifestItem& entry : manifest.items) {
    ++number;
    FilmItem item;
    item.m_iKind = entry.kind;
    item.m_iDuration = entry.duration;
    item.m_iTransitionId = entry.transition;
    item.m_iTransitionSteps = entry.steps;
    item.m_iSoundMode = entry.soundMode;
    // The frame size comes from the picture itself, or for the other kinds from their preview or
    // poster picture.
    int width[3] = {0, 0, 0}, height[3] = {0, 0, 0};  // preview, file, poster

    // The media stream order: preview, main file, poster, sound.
    if (!entry.preview.empty() && !PlanPicture(entry.preview, number, "preview", media,
                                               item.m_strPreviewPath, width[0], height[0], error)) {
      return 0;
    }
    // Only a picture's main file is measured; for the other kinds width[1] and height[1] stay 0.
    if (entry.kind == KIND_PICTURE) {
      if (!PlanPicture(entry.file, number, "file", media, item.m_strMediaPath, width[1], height[1],
                       error))
        return 0;
    } else if (!PlanFile(entry.file, number, "file", media, item.m_strMediaPath, error)) {
      return 0;
    }
    if (!entry.poster.empty() && !PlanPicture(entry.poster, number, "poster", media,
                                              item.m_strPosterPath, width[2], height[2], error)) {
      return 0;
    }
    // A picture uses its own size, another kind its preview if there is one, else its poster. A
    // video with a 640x480 preview and an 800x600 poster gets 640x480; with neither, the size is
    // 0x0.
    int source = entry.kind == KIND_PICTURE ? 1 : width[0] != 0 ? 0 : 2;
    int pictureWidth = width[source], pictureHeight = height[source];
    // A CD track takes precedence over a sound file and adds no media piece, since just its name
    // is stored: track 7 becomes "Track07.cda".
    if (entry.soundTrack != 0) {
      char track[16];
      std::snprintf(track, sizeof track, "Track%02d.cda", entry.soundTrack);
      item.m_strSoundPath = track;
    } else if (!entry.soundFile.empty() &&
               !PlanFile(entry.soundFile, number, "sound", media, item.m_strSoundPath, error)) {
      return 0;
    }

    // Each side is overridden separately: a width of 320 with no height, over a 640x480 preview,
    // gives 320x480.
    item.m_iWidth = entry.width.value_or(pictureWidth);
    item.m_iHeight = entry.height.value_or(pictureHeight);
    // Only a video is refused without a size; a presentation may keep 0x0.
    if (entry.kind == KIND_VIDEO && (item.m_iWidth == 0 || item.m_iHeight == 0)) {
      return Fail(error, number, "width",
                  "the clip's frame size is needed: give width and height, or a preview picture");
    }
    item.m_pCaptions.assign(entry.captions.begin(), entry.captions.end());
    // Every caption is stored all the same; exceeding the limit produces a note and not an error.
    if (entry.captions.size() > kShownCaptions) {
      notes.push_back("item " + std::to_string(number) + ": " +
                      std::to_string(entry.captions.size()) +
                      " captions; the player shows the first " + std::to_string(kShownCaptions));
    }
    if (entry.kind != KIND_PICTURE && !entry.captions.empty()) {
      notes.push_back("item " + std::to_string(number) + ": captions are shown over pictures only");
    }
    document.AddItem(item);
  }
  return 1;
}
