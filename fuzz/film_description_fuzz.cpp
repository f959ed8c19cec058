// LoadFilm over any bytes, and info's checks of what it read: the film description comes out of
// a file anyone can make.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "film/film_document.h"
#include "tools/film_check.h"

// libgsf keeps the directory entries of some malformed compound files that it refuses; that loss
// is inside the library and bounded by the file. Full stacks are needed to recognise it.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:gsf_infile_msole_new\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/brontavel-fuzz-film-" + std::to_string(::getpid()) + ".flm";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  FilmDocument document;
  document.LoadFilm(path);
  for (std::int32_t k = 0; k <= document.GetItemCount() + 1; ++k) document.GetItem(k);
  // What info says about such a film, as if it were carried by a player of 4096 bytes.
  FilmFacts facts;
  facts.embedded = true;
  facts.location.descriptionOffset = 4096;
  facts.location.descriptionLength = static_cast<std::int32_t>(size);
  facts.location.mediaBase = static_cast<std::int32_t>(4096 + size + 25);
  facts.fileSize = static_cast<std::uint64_t>(facts.location.mediaBase) + 1000;
  std::vector<ItemMediaOffsets> offsets;
  facts.offsetsComplete = ComputeMediaOffsets(document, facts.location.mediaBase, offsets) == 1;
  FindFilmProblems(document, offsets, facts);
  std::remove(path.c_str());
  return 0;
}
