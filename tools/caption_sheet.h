#pragma once
// The caption sheet of the preview gallery: every caption effect at steps 8, 16 and 24 of the
// caption step over one picture, labelled with its position and name.

#include <string>
#include <vector>

class PictureSource;

// One PNG written through an OutputFile (never over one of `inputs`). False with the reason in
// error.
bool WriteCaptionSheet(const PictureSource& picture, const std::string& path,
                       const std::vector<std::string>& inputs, std::string& error);
