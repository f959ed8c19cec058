// brontavel pack: builds a film executable from a JSON manifest.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "container/film_container_writer.h"
#include "film/film_writer.h"
#include "platform/module_path.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/output_file.h"
#include "captions/caption_effect_table.h"
#include "stage/effect_names.h"
#include "transitions/transition_table.h"
#include "tools/manifest.h"
#include "tools/pack_plan.h"

namespace {

constexpr std::uintmax_t kLargestManifest = 16 * 1024 * 1024;

int Fail(const std::string& message, bool withUsage = false) {
  return CommandFailure("pack", message, withUsage ? kPackUsage : nullptr);
}

int ListEffects() {
  std::printf("transitions (\"transition\" of an item):\n");
  for (int i = 0; i < kTransitionCount; ++i) std::printf("  %2d  %s\n", i, TransitionName(i));
  std::printf("caption effects (\"effect\" of a caption):\n");
  for (int i = 0; i < kCaptionEffectCount; ++i) std::printf("  %2d  %s\n", i, CaptionEffectName(i));
  return 0;
}

bool ReadManifest(const std::string& path, std::string& text, std::string& error) {
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "cannot read the manifest " + path;
    return false;
  }
  if (size > kLargestManifest) {
    error = "the manifest " + path + " is too large";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the manifest " + path;
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::string DefaultPlayer() {
  std::filesystem::path tool(platform::GetModuleFileName());
  return (tool.parent_path() / "brontavel-player").string();
}

}  // namespace

int RunPackCommand(int argc, char** argv) {
  std::string manifestPath, output, player;
  bool listEffects = false;
  for (int a = 0; a < argc; ++a) {
    std::string_view arg = argv[a];
    if (IsHelpOption(arg)) {
      std::fputs(kPackUsage, stdout);
      return 0;
    }
    if (arg == "--list-effects") {
      listEffects = true;
    } else if (arg == "-o" || arg == "--player") {
      if (a + 1 >= argc) return Fail(std::string(arg) + " needs a path", true);
      (arg == "-o" ? output : player) = argv[++a];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option '" + std::string(arg) + "'", true);
    } else if (manifestPath.empty()) {
      manifestPath = arg;
    } else {
      return Fail("unexpected argument '" + std::string(arg) + "'", true);
    }
  }
  if (listEffects) return ListEffects();
  if (manifestPath.empty() || output.empty()) return Fail("needs MANIFEST.json and -o OUTPUT", true);
  if (player.empty()) player = DefaultPlayer();

  std::string text, error;
  if (!ReadManifest(manifestPath, text, error)) return Fail(error);
  Manifest manifest;
  std::string baseDir = std::filesystem::path(manifestPath).parent_path().string();
  if (!ParseManifest(text, baseDir, manifest, error)) return Fail(manifestPath + ": " + error);

  FilmDocument document;
  std::vector<MediaPiece> media;
  std::vector<std::string> notes;
  if (!PlanFilm(manifest, document, media, notes, error)) return Fail(manifestPath + ": " + error);
  for (const std::string& note : notes) std::fprintf(stderr, "brontavel pack: note: %s\n", note.c_str());

  std::vector<unsigned char> description;
  if (!WriteFilmDescription(document, description)) return Fail("cannot build the film description");

  // Every offset in a film is a signed 32-bit number.
  std::error_code ec;
  std::uintmax_t playerSize = std::filesystem::file_size(player, ec);
  if (ec) return Fail("cannot read the player " + player);
  std::uintmax_t total = playerSize + 49 + description.size();
  for (const MediaPiece& piece : media) total += static_cast<std::uintmax_t>(piece.size);
  if (total > INT32_MAX) return Fail("the film would be larger than 2 GiB, which the player cannot address");

  // Nothing is written before every input is known: the output must be none of them.
  std::vector<std::string> inputs = {manifestPath, player};
  for (const MediaPiece& piece : media) inputs.push_back(piece.path);
  OutputFile film;
  if (!film.Open(output, inputs, error, 0777)) return Fail(error);
  if (!WriteFilmContents(film.Stream(), player, description, media, error)) return Fail(error);
  if (!film.Commit(error)) return Fail(error);
  std::printf("brontavel pack: wrote %s (%d items, %ju bytes)\n", output.c_str(), document.GetItemCount(), total);
  return 0;
}
