#pragma once
// A film from a folder of pictures: every picture in the folder, in natural
// name order (img2 before img10), one picture item each, as the text of a
// manifest that `pack` reads like any other. Files that are no picture pack can
// use are left out, each with a note.

#include <string>
#include <vector>

struct PictureFolderOptions {
  std::string soundFile;  // started with the first item and kept; empty for none
  int duration = 5;
  std::string transition = "random";  // a name or a position
  int steps = 24;
  bool manual = false;
  bool loop = true;
};

// "img2" < "img10": runs of digits compare by their value, everything else byte
// by byte.
bool NaturalLess(const std::string& a, const std::string& b);

// The manifest text, its paths relative to the folder. False with the reason
// when no picture remains (or the folder cannot be read).
bool BuildFolderManifest(const std::string& folder, const PictureFolderOptions& options,
                         std::string& manifest, std::vector<std::string>& notes,
                         std::string& error);
