#pragma once
// Where each item's media lie in the media stream. The stream holds the data of the path fields
// back to back, item after item, each field's size being the decimal file name it holds.

#include <cstdint>
#include <string>
#include <vector>

#include "film/film_document.h"

// The file-name part of a Windows path: without drive, directory and extension.
std::string PathFileName(const std::string& path);
// The extension of a Windows path with its dot, or empty.
std::string PathExtension(const std::string& path);

// The size a path field gives its data: the run of decimal digits at the start of its file name
// (0 when there is none). A run too long for a 32-bit size gives -1.
std::int64_t MediaDataSize(const std::string& path);

struct ItemMediaOffsets {
  // Absolute offsets in the executable; -1 for a field with no data in the stream.
  std::int64_t preview = -1;
  std::int64_t media = -1;
  std::int64_t poster = -1;
  std::int64_t sound = -1;
};

// The offsets of every item, in document order, with the stream starting at mediaBase. 0 when a
// size is too large to be real; the offsets computed up to there are in `offsets`.
int ComputeMediaOffsets(const FilmDocument& document, std::int64_t mediaBase,
                        std::vector<ItemMediaOffsets>& offsets);
