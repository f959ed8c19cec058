#pragma once
// Writes a film executable: the player image, the first marker, the film description, the second
// marker and the media stream. The output is written beside its final name and renamed into place
// only when everything has been written, so a failure never leaves a half-written film.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One piece of the media stream: a file's bytes, or bytes made in memory.
struct MediaPiece {
  std::string path;  // copied from this file when `bytes` is empty
  std::vector<unsigned char> bytes;
  std::int64_t size = 0;  // the size the film description gives the piece
};

// 1 on success; 0 with a message in `error` otherwise.
int WriteFilmContainer(const std::string& playerPath, const std::vector<unsigned char>& description,
                       const std::vector<MediaPiece>& media, const std::string& outputPath,
                       std::string& error);

// The same film written to an open stream (the caller puts the file in place). 1 on success; 0
// with a message in `error`, a failed write with the system's reason.
int WriteFilmContents(std::FILE* out, const std::string& playerPath,
                      const std::vector<unsigned char>& description,
                      const std::vector<MediaPiece>& media, std::string& error);

// True when the bytes hold either marker (such bytes cannot go before the media stream).
bool HoldsMarker(const unsigned char* data, std::size_t size);
