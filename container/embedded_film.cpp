#include "container/embedded_film.h"

#include <climits>

#include "platform/file_attributes.h"
#include "platform/message_pump.h"

namespace {

// Both markers, side by side; filled at run time only.
unsigned char g_Markers[kFilmMarkerLength + kMediaMarkerLength];

// Stores through a volatile pointer so that the compiler cannot fold the characters back into
// one constant in the image.
void Put(int at, char c) {
  volatile unsigned char* markers = g_Markers;
  markers[at] = static_cast<unsigned char>(c);
}

constexpr std::size_t kCopyChunk = 2048;

}  // namespace

void AssembleMarkers() {
  int i = 0;
  Put(i++, 'B');
  Put(i++, 'r');
  Put(i++, 'o');
  Put(i++, 'n');
  Put(i++, 't');
  Put(i++, 'a');
  Put(i++, 'v');
  Put(i++, 'e');
  Put(i++, 'l');
  Put(i++, 'F');
  Put(i++, 'i');
  Put(i++, 'l');
  Put(i++, 'm');
  Put(i++, 'D');
  Put(i++, 'e');
  Put(i++, 's');
  Put(i++, 'c');
  Put(i++, 'r');
  Put(i++, 'i');
  Put(i++, 'p');
  Put(i++, 't');
  Put(i++, 'i');
  Put(i++, 'o');
  Put(i++, 'n');
  Put(i++, 'B');
  Put(i++, 'r');
  Put(i++, 'o');
  Put(i++, 'n');
  Put(i++, 't');
  Put(i++, 'a');
  Put(i++, 'v');
  Put(i++, 'e');
  Put(i++, 'l');
  Put(i++, 'M');
  Put(i++, 'e');
  Put(i++, 'd');
  Put(i++, 'i');
  Put(i++, 'a');
  Put(i++, 'D');
  Put(i++, 'e');
  Put(i++, 's');
  Put(i++, 'c');
  Put(i++, 'r');
  Put(i++, 'i');
  Put(i++, 'p');
  Put(i++, 't');
  Put(i++, 'i');
  Put(i++, 'o');
  Put(i++, 'n');
}

const unsigned char* FilmMarker() { return g_Markers; }
const unsigned char* MediaMarker() { return g_Markers + kFilmMarkerLength; }

int FindMarker(std::FILE* file, const unsigned char* marker, int length) {
  // A read error counts like the end of the file: the scan could never get past it.
  auto atEnd = [file] { return std::feof(file) != 0 || std::ferror(file) != 0; };
  if (atEnd() || length <= 0) {
    std::rewind(file);
    return 0;
  }
  for (;;) {
    int i = 0;
    while (i < length && !atEnd()) {
      // The end-of-file value compares as the byte 0xFF.
      unsigned char c = static_cast<unsigned char>(std::fgetc(file));
      if (c != marker[i]) break;
      ++i;
    }
    if (i == length) {
      long position = std::ftell(file);
      std::rewind(file);
      return (position > 0 && position <= INT_MAX) ? static_cast<int>(position) : 0;
    }
    if (atEnd()) {
      std::rewind(file);
      return 0;
    }
  }
}

int CopyFileRange(const char* source, std::int32_t offset, std::int32_t length,
                  const char* target) {
  if (offset < 0 || length < 0) return 0;
  std::FILE* in = std::fopen(source, "rb");
  if (in == nullptr) return 0;
  long size = -1;
  if (std::fseek(in, 0, SEEK_END) == 0) size = std::ftell(in);
  if (size < 0 || static_cast<long long>(size) < static_cast<long long>(offset) + length) {
    std::fclose(in);
    return 0;
  }
  if (platform::FileAttributesReadable(target) && !platform::SetNormalFileAttributes(target)) {
    std::fclose(in);
    return 0;
  }
  std::FILE* out = std::fopen(target, "wb");
  if (out == nullptr) {
    std::fclose(in);
    return 0;
  }
  bool ok = std::fseek(in, offset, SEEK_SET) == 0;
  unsigned char buffer[kCopyChunk];
  std::int32_t remaining = length;
  while (ok && remaining >= static_cast<std::int32_t>(kCopyChunk)) {
    ok = std::fread(buffer, 1, kCopyChunk, in) == kCopyChunk &&
         std::fwrite(buffer, 1, kCopyChunk, out) == kCopyChunk;
    if (!ok) break;
    remaining -= static_cast<std::int32_t>(kCopyChunk);
    platform::DispatchOnePendingMessage();
  }
  if (ok && remaining > 0) {
    std::size_t last = static_cast<std::size_t>(remaining);
    ok = std::fread(buffer, 1, last, in) == last && std::fwrite(buffer, 1, last, out) == last;
  }
  std::fclose(in);
  // Data still buffered may fail to reach the disk only at close.
  if (std::fclose(out) != 0) ok = false;
  return ok ? 1 : 0;
}

int LocateEmbeddedFilm(const char* path, EmbeddedFilmLocation& location) {
  AssembleMarkers();
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return 0;
  int description = FindMarker(file, FilmMarker(), kFilmMarkerLength);
  int media = FindMarker(file, MediaMarker(), kMediaMarkerLength);
  std::fclose(file);
  if (description == 0 || media == 0) return 0;
  // A second marker found before the end of the first one leaves no description.
  if (static_cast<long long>(media) - description - kMediaMarkerLength < 0) return 0;
  location.descriptionOffset = description;
  location.descriptionLength = media - description - kMediaMarkerLength;
  location.mediaBase = media;
  return 1;
}
