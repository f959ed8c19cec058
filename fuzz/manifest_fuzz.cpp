// The manifest parser over any text.
#include <cstdint>
#include <string>

#include "tools/manifest.h"

// Hands the input to ParseManifest as one string, embedded zero bytes included, and ignores the
// result and error text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Manifest manifest;
  std::string error;
  ParseManifest(std::string(reinterpret_cast<const char*>(data), size), "/nonexistent", manifest,
                error);
  return 0;
}
