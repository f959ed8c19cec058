#pragma once
// The film carried after the program image: first marker, film description, second marker, then
// the media stream. The markers are found by a plain byte search of the executable.

#include <cstdint>
#include <cstdio>

inline constexpr int kFilmMarkerLength = 24;
inline constexpr int kMediaMarkerLength = 25;

// Fills the two marker buffers one character at a time, so that the program image holds neither
// marker as a whole and the search cannot stop inside the player itself.
void AssembleMarkers();
const unsigned char* FilmMarker();   // kFilmMarkerLength bytes, after AssembleMarkers
const unsigned char* MediaMarker();  // kMediaMarkerLength bytes, after AssembleMarkers

// The offset just past the first occurrence of the marker, or 0 when it is not found. The scan
// does not back-track. `file` is positioned at its start and left there.
int FindMarker(std::FILE* file, const unsigned char* marker, int length);

// Copies length bytes from offset of source into a new (or truncated) target; 1 on success,
// 0 on any failure. A partly written target stays on disk.
int CopyFileRange(const char* source, std::int32_t offset, std::int32_t length, const char* target);

struct EmbeddedFilmLocation {
  std::int32_t descriptionOffset = 0;  // just past the first marker
  std::int32_t descriptionLength = 0;
  std::int32_t mediaBase = 0;  // just past the second marker
};

// Finds both markers (assembling them first) in the executable at path; 0 when it carries no film.
int LocateEmbeddedFilm(const char* path, EmbeddedFilmLocation& location);
