#pragma once
// The pictures of the preview commands.

#include <memory>
#include <string>

class PictureSource;

// A picture decoded at offset 0 of its file and fitted to the stage as the player shows it; the
// decoder's messages go to standard error. Null with the reason in error.
std::unique_ptr<PictureSource> LoadPreviewPicture(const std::string& path, std::string& error);
