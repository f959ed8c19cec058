#pragma once
// The JSON manifest from which `brontavel pack` builds a film: every field a film can hold, with
// paths relative to the manifest.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "film/caption.h"

struct ManifestItem {
  std::int32_t kind = 0;  // KIND_PICTURE, KIND_VIDEO or KIND_PRESENTATION
  std::string file;       // resolved against the manifest's folder
  std::string preview;    // empty when none
  std::string poster;
  std::string soundFile;        // empty when none
  std::int32_t soundTrack = 0;  // CD track number, 0 when none
  std::int32_t soundMode = 0;
  std::int32_t duration = 0;
  std::int32_t transition = 0;
  std::int32_t steps = 0;
  std::optional<std::int32_t> width;
  std::optional<std::int32_t> height;
  std::vector<Caption> captions;  // texts already in the code page of their font
};

struct Manifest {
  std::int32_t loop = 1;
  std::int32_t advanceMode = 0;
  std::vector<ManifestItem> items;
};

// Parses the manifest text; paths are joined to baseDir. 0 with a message naming the item and
// the field when the manifest is not acceptable. Touches no file.
int ParseManifest(const std::string& text, const std::string& baseDir, Manifest& manifest,
                  std::string& error);

inline constexpr int kShownCaptions = 10;
inline constexpr std::int32_t kDefaultDuration = 5;
inline constexpr std::int32_t kDefaultSteps = 24;
inline constexpr std::int32_t kDefaultTransition = 23;  // cross-fade
