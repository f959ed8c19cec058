/*
 * Lists a folder, sorts the names so that runs of digits count as numbers, tries out what is no
 * sub-folder, and writes the files that pass as picture items of a JSON manifest. The trial is a
 * full PreparePicture whose result is thrown away, since the manifest holds file names and no
 * picture data. A file that fails costs a note; an unreadable folder or an empty result fails the
 * whole call.
 */
#include "tools/picture_folder.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "container/film_container_writer.h"
#include "tools/command_line.h"
#include "tools/picture_reencode.h"
#include "tools/utf8_path.h"

namespace {

// ASCII digits alone, and unlike std::isdigit it takes the negative char values that UTF-8 bytes
// can have.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      // The last digit of a run is kept, so 000 still counts as the single digit 0.
      std::size_t si = i, sj = j;  // past the leading zeros
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      // Without leading zeros the longer run is the larger number: 007 leaves one digit and comes
      // before 12 with two. Nothing is converted to an integer, so long runs cannot overflow.
      if (ei - si != ej - sj) return ei - si < ej - sj;
      const int order = a.compare(si, ei - si, b, sj, ej - sj);
      if (order != 0) return order < 0;
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  // At least one name is used up here; the one with nothing left comes first, so img precedes
  // img2.
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;  // equal by value (img01, img1): a fixed order all the same
}

bool BuildFolderManifest(const std::string& folder, const PictureFolderOptions& options,
                         std::string& manifest, std::vector<std::string>& notes,
                         std::string& error) {
  std::error_code ec;
  std::vector<std::string> names;
  std::filesystem::directory_iterator it(Utf8Path(folder), ec);
  if (ec) {
    error = "cannot read the folder " + folder + ": " + ec.message();
    return false;
  }
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    names.push_back(it->path().filename().string());
  }
  // Directory iteration has no defined order, and this order becomes the order of the film.
  std::sort(names.begin(), names.end(), NaturalLess);

  const std::string soundPath =
      options.soundFile.empty()
          ? std::string()
          : std::filesystem::absolute(Utf8Path(options.soundFile), ec).string();
  nlohmann::json items = nlohmann::json::array();
  for (const std::string& name : names) {
    const std::string path = (Utf8Path(folder) / Utf8Path(name)).string();
    std::string why;
    if (std::filesystem::is_directory(Utf8Path(path), ec))
      continue;  // sub-folders are not looked into
    MediaPiece piece;
    int width = 0, height = 0;
    if (!CheckInputFile(path, why) || !PreparePicture(path, piece, width, height, why)) {
      notes.push_back("skipped: " + why);
      continue;
    }
    nlohmann::json item = {{"kind", "picture"},
                           {"file", name},
                           {"duration", options.duration},
                           {"steps", options.steps}};
    bool number = !options.transition.empty() &&
                  options.transition.find_first_not_of("0123456789") == std::string::npos;
    if (number) {
      item["transition"] = std::stoi(options.transition);
    } else {
      item["transition"] = options.transition;
    }
    // The first picture accepted carries the sound, not the first name, so a skipped file cannot
    // take the sound with it.
    if (items.empty() && !soundPath.empty()) {
      std::filesystem::path base = std::filesystem::absolute(Utf8Path(folder), ec);
      item["sound"] = Utf8Path(soundPath).lexically_relative(base).string();
    }
    items.push_back(std::move(item));
  }
  if (items.empty()) {
    error = "the folder " + folder + " holds no picture (JPEG or PNG) that can be packed";
    return false;
  }
  nlohmann::json root = {{"loop", options.loop},
                         {"advance", options.manual ? "manual" : "timed"},
                         {"items", std::move(items)}};
  manifest = root.dump(2) + "\n";
  return true;
}
