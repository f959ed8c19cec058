#pragma once
// Readies a loaded film for playing: pictures and the preview and poster fields become byte
// offsets in the program's own file, clips, presentations and sounds are copied into the run's
// private directory, and items whose player this computer lacks are removed (the user is told
// once per kind).

#include <cstdint>
#include <functional>
#include <string>

#include "app/progress_box.h"
#include "film/film_document.h"
#include "platform/desktop_window.h"

struct UnpackSetting {
  // The run's private directory, ending with the separator.
  std::string strTempDir;
  std::function<bool()> clipPlayerAvailable;
  std::function<bool()> presentationViewerAvailable;
  // Whether the root ("E:\") is a CD drive's.
  std::function<bool(const char* root)> isCdromDrive;
};

// 1 when the film is ready to be played, 0 when it could not be loaded, is empty or a copy failed.
// The progress box is shown on the desktop window (none: not shown).
int UnpackFilm(FilmDocument& document, const UnpackSetting& setting,
               platform::DesktopWindow* desktop, const char* executablePath, const char* filmPath,
               std::int64_t mediaBase);

// The name a stored path gives its unpacked file (file name and extension); empty when the stored
// name is empty, "." or "..", which cannot name a file of the private directory.
std::string UnpackedFileName(const std::string& storedPath);
