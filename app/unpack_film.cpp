/*
 * Walks the film's items once and matches them with the media data that lie one after another in
 * the executable. A running offset starts at mediaBase and moves past the preview, media, poster
 * and sound data of each item, in that order. Every size must therefore be counted even when
 * nothing is copied, or all later fields would point at the wrong bytes. Any failure ends the walk
 * with 0 and leaves the document partly rewritten.
 */
#include "app/unpack_film.h"

#include <cstdio>

#include "container/embedded_film.h"
#include "container/media_offsets.h"
#include "platform/message_box.h"

namespace {

constexpr std::int64_t kLargestOffset = INT32_MAX;

std::string Decimal(std::int64_t value) { return std::to_string(value); }

// The preview and poster fields: their data's offset, or "-1" without data.
bool RewriteOffsetField(std::string& field, std::int64_t& m) {
  // The size is read from the field before the field is overwritten. With m at 5000 and a size of
  // 300, the field becomes "5000" and m moves to 5300.
  std::int64_t size = MediaDataSize(field);
  if (size < 0) return false;
  if (!PathFileName(field).empty() && size > 0) {
    field = Decimal(m);
    m += size;
  } else {
    field = "-1";
  }
  return true;
}

// Copies a field's data into the private directory and points the field at the copy.
bool Extract(std::string& field, std::int64_t m, std::int64_t size, const UnpackSetting& setting,
             const char* executablePath) {
  std::string name = UnpackedFileName(field);
  // The sum is taken in 64 bits, so it cannot wrap before the test. The end may be at most
  // 2147483648, which puts the last byte at INT32_MAX and lets the casts below keep their values.
  if (name.empty() || size < 0 || m + size > kLargestOffset + 1) return false;
  std::string target = setting.strTempDir + name;
  if (!CopyFileRange(executablePath, static_cast<std::int32_t>(m), static_cast<std::int32_t>(size),
                     target.c_str())) {
    return false;
  }
  // The field changes only after a successful copy. The caller moves the offset on, since m is
  // passed by value here.
  field = target;
  return true;
}

}  // namespace

std::string UnpackedFileName(const std::string& storedPath) {
  std::string name = PathFileName(storedPath) + PathExtension(storedPath);
  if (name.empty() || name == "." || name == "..") return std::string();
  return name;
}

int UnpackFilm(FilmDocument& document, const UnpackSetting& setting,
               platform::DesktopWindow* desktop, const char* executablePath, const char* filmPath,
               std::int64_t mediaBase) {
  // Both players are looked up once before the loop, and a callback that is not set counts as a
  // missing player.
  bool clipPlayer = setting.clipPlayerAvailable && setting.clipPlayerAvailable();
  bool viewer = setting.presentationViewerAvailable && setting.presentationViewerAvailable();
  bool videoMet = false;
  bool presentationMet = false;

  if (filmPath == nullptr || filmPath[0] == '\0') return 0;
  if (!document.LoadFilm(filmPath)) return 0;
  std::int32_t count = document.GetItemCount();
  if (count == 0) return 0;

  ProgressBox progress("Processing");
  progress.CreateWindow(desktop);

  std::int64_t m = mediaBase;
  // i counts the original items, k is the place in the shrinking document. If item 2 of 3 is
  // removed, k goes from 2 to 1 and back to 2, where the former item 3 now stands.
  std::int32_t k = 1;
  for (std::int32_t i = 1; i <= count; ++i) {
    FilmItem item = document.GetItem(k);
    bool removed = false;
    if (!RewriteOffsetField(item.m_strPreviewPath, m)) return 0;

    // Taken before the switch, which may replace the path that the size is read from.
    std::int64_t size = MediaDataSize(item.m_strMediaPath);
    if (size < 0) return 0;
    switch (item.m_iKind) {
      case KIND_PICTURE:
        item.m_strMediaPath = Decimal(m);
        break;
      case KIND_VIDEO:
      case KIND_PRESENTATION: {
        bool video = item.m_iKind == KIND_VIDEO;
        (video ? videoMet : presentationMet) = true;
        if (video ? clipPlayer : viewer) {
          if (!Extract(item.m_strMediaPath, m, size, setting, executablePath)) return 0;
        } else {
          document.RemoveItem(k);
          --k;
          removed = true;
        }
        break;
      }
      default:
        break;
    }
    // Applies to removed items and unknown kinds too, because their data still occupy the file.
    m += size;

    if (!RewriteOffsetField(item.m_strPosterPath, m)) return 0;

    if (item.m_iSoundMode == SOUND_CD_TRACK) {
      bool found = false;
      // The first CD drive from D to Z wins, giving a path that starts with "D:\" for example. A
      // CD track has no data in the executable, so m stays put.
      for (char letter = 'D'; letter <= 'Z' && !found; ++letter) {
        char root[4] = {letter, ':', '\\', '\0'};
        if (setting.isCdromDrive && setting.isCdromDrive(root)) {
          item.m_strSoundPath = std::string(root) + PathFileName(item.m_strSoundPath) +
                                PathExtension(item.m_strSoundPath);
          found = true;
        }
      }
      if (!found) item.m_iSoundMode = SOUND_KEEP;
    } else {
      std::int64_t soundSize = MediaDataSize(item.m_strSoundPath);
      if (soundSize < 0) return 0;
      if (!PathFileName(item.m_strSoundPath).empty() && soundSize > 0) {
        // A removed item's sound is not copied, but its data are passed over all the same.
        if (!removed && !Extract(item.m_strSoundPath, m, soundSize, setting, executablePath)) {
          return 0;
        }
        m += soundSize;
      }
    }

    progress.SetProgress(static_cast<float>(i) / static_cast<float>(count));
    // The item is a copy and must be written back. After a removal k names the previous item, or
    // 0, so writing then would hit the wrong one.
    if (!removed) document.UpdateItem(k, item);
    ++k;
  }

  if (!clipPlayer && videoMet) platform::MessageBox("Cannot play video file");
  if (!viewer && presentationMet) platform::MessageBox("Cannot play PowerPoint file");
  progress.DestroyWindow();
  return 1;
}
