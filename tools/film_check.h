#pragma once
// What `brontavel info` finds wrong with a film it has read: every inconsistency the player
// would trip over, each as one sentence naming the item and the field.

#include <cstdint>
#include <string>
#include <vector>

#include "container/embedded_film.h"
#include "container/media_offsets.h"
#include "film/film_document.h"

struct FilmFacts {
  bool embedded = false;          // a film executable, not a bare film description
  EmbeddedFilmLocation location;  // when embedded
  std::uint64_t fileSize = 0;
  bool offsetsComplete = true;  // ComputeMediaOffsets reached the last item
};

std::vector<std::string> FindFilmProblems(const FilmDocument& document,
                                          const std::vector<ItemMediaOffsets>& offsets,
                                          const FilmFacts& facts);
