#include "container/media_offsets.h"

#include <cstdint>

namespace {

// Index of the first character after drive and directory (Windows rules: both separators, and a
// drive letter with its colon).
std::size_t NameStart(const std::string& path) {
  std::size_t start = (path.size() >= 2 && path[1] == ':') ? 2 : 0;
  std::size_t separator = path.find_last_of("\\/");
  if (separator != std::string::npos && separator + 1 > start) start = separator + 1;
  return start;
}

// Where the extension starts in the name part (its last dot), or the end of the path.
std::size_t ExtensionStart(const std::string& path, std::size_t nameStart) {
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot < nameStart) return path.size();
  return dot;
}

constexpr std::int64_t kLargestSize = INT32_MAX;

// Advances m over a field's data; false when the data would lie beyond any 32-bit offset.
bool Advance(std::int64_t& m, std::int64_t size) {
  if (size < 0) return false;
  m += size;
  return m <= kLargestSize + static_cast<std::int64_t>(1);
}

}  // namespace

std::string PathFileName(const std::string& path) {
  std::size_t start = NameStart(path);
  return path.substr(start, ExtensionStart(path, start) - start);
}

std::string PathExtension(const std::string& path) {
  return path.substr(ExtensionStart(path, NameStart(path)));
}

std::int64_t MediaDataSize(const std::string& path) {
  std::string name = PathFileName(path);
  std::int64_t size = 0;
  for (char c : name) {
    if (c < '0' || c > '9') break;
    size = size * 10 + (c - '0');
    if (size > kLargestSize) return -1;
  }
  return size;
}

int ComputeMediaOffsets(const FilmDocument& document, std::int64_t mediaBase,
                        std::vector<ItemMediaOffsets>& offsets) {
  offsets.clear();
  std::int64_t m = mediaBase;
  for (std::int32_t k = 1; k <= document.GetItemCount(); ++k) {
    FilmItem item = document.GetItem(k);
    ItemMediaOffsets itemOffsets;
    auto place = [&m](const std::string& field, std::int64_t& at) {
      std::int64_t size = MediaDataSize(field);
      if (size > 0) at = m;
      return Advance(m, size);
    };
    bool ok =
        place(item.m_strPreviewPath, itemOffsets.preview) &&
        place(item.m_strMediaPath, itemOffsets.media) &&
        place(item.m_strPosterPath, itemOffsets.poster) &&
        (item.m_iSoundMode == SOUND_CD_TRACK || place(item.m_strSoundPath, itemOffsets.sound));
    offsets.push_back(itemOffsets);
    if (!ok) return 0;
  }
  return 1;
}
