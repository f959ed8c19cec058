#pragma once
// File names are UTF-8 strings throughout the tool, as its arguments and manifests are (on
// Windows through the code page its manifest sets). They reach std::filesystem through here: a
// plain string would be taken in the C library's own code page by the Windows standard library.

#include <filesystem>
#include <string>

inline std::filesystem::path Utf8Path(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}
