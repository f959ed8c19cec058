// FindMarker and CopyFileRange over any executable: the markers, the description range and the
// media offsets all come from the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "container/embedded_film.h"
#include "container/media_offsets.h"
#include "film/film_document.h"

// libgsf keeps the directory entries of some malformed compound files that it refuses; that loss
// is inside the library and bounded by the file. Full stacks are needed to recognise it.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:gsf_infile_msole_new\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string base = "/tmp/brontavel-fuzz-container-" + std::to_string(::getpid());
  const std::string exe = base + ".exe", flm = base + ".flm";
  std::FILE* file = std::fopen(exe.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  EmbeddedFilmLocation location;
  if (LocateEmbeddedFilm(exe.c_str(), location) &&
      CopyFileRange(exe.c_str(), location.descriptionOffset, location.descriptionLength,
                    flm.c_str())) {
    FilmDocument document;
    document.LoadFilm(flm);
    std::vector<ItemMediaOffsets> offsets;
    ComputeMediaOffsets(document, location.mediaBase, offsets);
  }
  // Ranges taken from the input itself.
  if (size >= 8) {
    std::int32_t offset = static_cast<std::int32_t>(data[0] | data[1] << 8 | data[2] << 16 |
                                                    static_cast<uint32_t>(data[3]) << 24);
    std::int32_t length = static_cast<std::int32_t>(data[4] | data[5] << 8 | data[6] << 16 |
                                                    static_cast<uint32_t>(data[7]) << 24);
    CopyFileRange(exe.c_str(), offset, length, flm.c_str());
  }
  std::remove(flm.c_str());
  std::remove(exe.c_str());
  return 0;
}
