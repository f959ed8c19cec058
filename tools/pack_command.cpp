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

#include "captions/caption_effect_table.h"
#include "container/film_container_writer.h"
#include "film/film_writer.h"
#include "platform/module_path.h"
#include "stage/effect_names.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/manifest.h"
#include "tools/output_file.h"
#include "tools/pack_plan.h"
#include "tools/picture_folder.h"
#include "tools/utf8_path.h"
#include "transitions/transition_table.h"

namespace {

// In bytes, 16777216; a manifest of exactly this size is still accepted.
constexpr std::uintmax_t kLargestManifest = 16 * 1024 * 1024;

// Hands back the exit code from CommandFailure, so a caller can report and leave in one statement.
// The usage text is added for mistakes in the command line itself, not for bad files.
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

// Looks at the size before reading, so that an oversized file is refused without being loaded into
// memory.
bool ReadManifest(const std::string& path, std::string& text, std::string& error) {
  if (!CheckInputFile(path, error, "the manifest")) return false;
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(Utf8Path(path), ec);
  if (ec) {
    error = "cannot read the manifest " + path + ": " + ec.message();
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

// The player must be a program: an executable image (ELF, or the PE of the Windows build) and
// not this tool. A player that already carries a film is refused while it is copied.
bool CheckPlayer(const std::string& path, std::string& error) {
  if (!CheckInputFile(path, error, "the player")) return false;
  // 64 bytes hold the whole DOS header, whose last field gives the place of the PE header, and
  // also the ELF fields read below. The zero fill keeps the unread part defined when the file is
  // shorter.
  unsigned char head[64] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::size_t got = file ? std::fread(head, 1, sizeof head, file) : 0;
  unsigned char pe[4] = {};
  bool peSignature = false;
  if (file && got >= 64 && head[0] == 'M' && head[1] == 'Z') {
    // The PE header's offset is stored little-endian: bytes 80 00 00 00 give 128. The top byte is
    // shifted as unsigned because shifting it into the sign bit of an int is not portable. Where
    // long has 32 bits, a huge offset turns negative and fails the test for at > 0.
    long at = static_cast<long>(head[0x3C] | head[0x3D] << 8 | head[0x3E] << 16 |
                                static_cast<unsigned>(head[0x3F]) << 24);
    peSignature = at > 0 && std::fseek(file, at, SEEK_SET) == 0 &&
                  std::fread(pe, 1, 4, file) == 4 && std::memcmp(pe, "PE\0\0", 4) == 0;
  }
  if (file) std::fclose(file);
  // 32 bytes are required because a 64-bit entry address occupies bytes 24 to 31. Type 3 covers
  // both position-independent programs and shared libraries, so the entry address has to tell them
  // apart.
  bool elf = got >= 32 &&
             std::memcmp(head,
                         "\x7F"
                         "ELF",
                         4) == 0 &&
             head[5] == 1 /* little-endian */ && (head[16] == 2 || head[16] == 3) &&
             head[17] == 0;  // an executable or a position-independent one
  if (elf) {
    std::uint64_t entry = 0;
    // Byte 4 is the ELF class, where 2 means 64-bit. The address starts at byte 24 in both
    // classes, and the loop runs from its highest byte down: 40 10 00 00 becomes 0x1040.
    const int entryBytes = head[4] == 2 ? 8 : 4;
    for (int i = entryBytes - 1; i >= 0; --i) entry = entry << 8 | head[24 + i];
    elf = entry != 0;  // a shared library has no entry point
  }
  if (!elf && !peSignature) {
    error = "the player " + path + " is not a program (no executable image)";
    return false;
  }
  std::error_code ec;
  // Compares the files rather than their names, so a link to the tool is caught too. If the
  // comparison itself fails, the player is accepted.
  if (std::filesystem::equivalent(Utf8Path(path), Utf8Path(platform::GetModuleFileName()), ec) &&
      !ec) {
    error = "the player " + path + " is this tool itself; give the brontavel-player program";
    return false;
  }
  return true;
}

// Expects the player in the tool's own folder, whatever the current directory is.
std::string DefaultPlayer() {
#ifdef _WIN32
  constexpr const char* kPlayerName = "brontavel-player.exe";
#else
  constexpr const char* kPlayerName = "brontavel-player";
#endif
  const std::filesystem::path tool = Utf8Path(platform::GetModuleFileName());
  return (tool.parent_path() / kPlayerName).string();
}

}  // namespace

// Works in stages: read the options, get the manifest text from a file or a picture folder, check
// player and output, parse, plan the media, add up the size, and only then write. Each stage
// returns at its first failure, so the output is not touched until everything before it has
// succeeded. argv[0] is already the first argument, not a program name.
int RunPackCommand(int argc, char** argv) {
  std::string manifestPath, output, player, picturesDir;
  bool listEffects = false, printManifest = false, force = false;
  PictureFolderOptions folder;
  bool folderOption = false;
  for (int a = 0; a < argc; ++a) {
    std::string_view arg = argv[a];
    if (IsHelpOption(arg)) {
      std::fputs(kPackUsage, stdout);
      return 0;
    }
    if (arg == "--list-effects") {
      listEffects = true;
    } else if (arg == "--print-manifest") {
      printManifest = true;
    } else if (arg == "--force") {
      force = true;
    } else if (arg == "--manual") {
      // folderOption remembers that a setting for picture folders was given, so that it can be
      // refused below when there is no --pictures instead of being silently ignored.
      folder.manual = folderOption = true;
    } else if (arg == "--no-loop") {
      folder.loop = false;
      folderOption = true;
    } else if (arg == "--pictures" || arg == "--sound" || arg == "--duration" ||
               arg == "--transition" || arg == "--steps") {
      // The next argument is taken as the value even if it looks like an option: "--steps --force"
      // fails as a bad frame count and does not set force.
      if (a + 1 >= argc) return Fail(std::string(arg) + " needs a value", true);
      std::string_view value = argv[++a];
      std::int64_t n = 0;
      if (arg == "--pictures") {
        picturesDir = value;
      } else if (arg == "--sound") {
        folder.soundFile = value;
      } else if (arg == "--transition") {
        // Checked while parsing, so a misspelt name is reported as a command-line mistake and not
        // as a fault in the generated manifest.
        if (!FindTransition(value)) {
          return Fail("unknown transition '" + std::string(value) +
                      "' (brontavel pack --list-effects lists them)");
        }
        folder.transition = value;
      } else if (!ParseDecimal(value, 0, arg == "--duration" ? 86400 : 1000, n)) {
        return Fail(std::string(arg) + (arg == "--duration"
                                            ? " takes seconds from 0 to 86400"
                                            : " takes a frame count from 0 to 1000"));
      } else {
        (arg == "--duration" ? folder.duration : folder.steps) = static_cast<int>(n);
      }
      // --pictures selects the folder mode itself and so does not count as an option that depends
      // on it.
      folderOption = folderOption || arg != "--pictures";
    } else if (arg == "-o" || arg == "--player") {
      if (a + 1 >= argc) return Fail(std::string(arg) + " needs a path", true);
      (arg == "-o" ? output : player) = argv[++a];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option '" + std::string(arg) + "'", true);
    } else if (manifestPath.empty()) {
      // A lone "-" also arrives here and is taken as a path, since an option needs at least two
      // characters.
      manifestPath = arg;
    } else {
      return Fail("unexpected argument '" + std::string(arg) + "'", true);
    }
  }
  // Acts after the whole line is parsed, so an unknown option still fails, but no manifest or
  // output is required.
  if (listEffects) return ListEffects();
  if (!picturesDir.empty() && !manifestPath.empty())
    return Fail("give a manifest or --pictures DIR, not both", true);
  if (picturesDir.empty() && (folderOption || printManifest))
    return Fail("these options go with --pictures DIR", true);
  std::string text, error;
  if (!picturesDir.empty()) {
    std::vector<std::string> skipped;
    if (!folder.soundFile.empty()) {
      std::string why;
      if (!CheckInputFile(folder.soundFile, why, "the sound")) return Fail(why);
    }
    if (!BuildFolderManifest(picturesDir, folder, text, skipped, error)) {
      // The notes on skipped files are printed before the error as well, since they may explain
      // why no manifest could be built.
      for (const std::string& note : skipped)
        std::fprintf(stderr, "brontavel pack: %s\n", note.c_str());
      return Fail(error);
    }
    for (const std::string& note : skipped)
      std::fprintf(stderr, "brontavel pack: %s\n", note.c_str());
    // Leaves before the output and the player are looked at, so printing the manifest needs no -o.
    if (printManifest) {
      std::fputs(text.c_str(), stdout);
      return 0;
    }
  }
  if ((manifestPath.empty() && picturesDir.empty()) || output.empty()) {
    return Fail("needs MANIFEST.json (or --pictures DIR) and -o OUTPUT", true);
  }
  // The question is asked only in folder mode; a build from a manifest file replaces an existing
  // output without --force.
  if (!picturesDir.empty() && !force && std::filesystem::exists(Utf8Path(output))) {
    return Fail("the output " + output + " exists; give --force to replace it");
  }
  if (player.empty()) player = DefaultPlayer();
  std::string problem;
  if (!CheckPlayer(player, problem)) return Fail(problem);
  // A bad output is told at once, before the pictures are read; the media files join the check
  // once the manifest names them.
  if (!CheckOutputPath(output, {manifestPath, player}, problem)) return Fail(problem);

  // In folder mode text was already filled by BuildFolderManifest, so both modes go through the
  // same parser from here.
  if (picturesDir.empty() && !ReadManifest(manifestPath, text, error)) return Fail(error);
  Manifest manifest;
  // A folder's manifest is made in memory; its paths are relative to the folder.
  std::string baseDir =
      picturesDir.empty() ? Utf8Path(manifestPath).parent_path().string() : picturesDir;
  // After this line picturesDir is set in both modes and can no longer be used to tell them apart.
  if (picturesDir.empty()) picturesDir = manifestPath;  // names the source in messages
  if (!ParseManifest(text, baseDir, manifest, error)) return Fail(picturesDir + ": " + error);

  FilmDocument document;
  std::vector<MediaPiece> media;
  std::vector<std::string> notes;
  // The plan fixes the size of every media piece, which the description and the total below depend
  // on.
  if (!PlanFilm(manifest, document, media, notes, error)) return Fail(picturesDir + ": " + error);
  for (const std::string& note : notes)
    std::fprintf(stderr, "brontavel pack: note: %s\n", note.c_str());

  std::vector<unsigned char> description;
  if (!WriteFilmDescription(document, description))
    return Fail("cannot build the film description");

  // Every offset in a film is a signed 32-bit number.
  std::error_code ec;
  // Measured again here because CheckPlayer looks only at the headers and reports no size.
  std::uintmax_t playerSize = std::filesystem::file_size(Utf8Path(player), ec);
  if (ec) return Fail("cannot read the player " + player);
  std::uintmax_t total = playerSize + 49 + description.size();
  // The sum is kept in uintmax_t so that it can pass INT32_MAX and still be compared; a total of
  // exactly 2147483647 is accepted.
  for (const MediaPiece& piece : media) total += static_cast<std::uintmax_t>(piece.size);
  if (total > INT32_MAX)
    return Fail("the film would be larger than 2 GiB, which the player cannot address");

  // Nothing is written before every input is known: the output must be none of them.
  std::vector<std::string> inputs = {manifestPath, player};
  for (const MediaPiece& piece : media) inputs.push_back(piece.path);
  OutputFile film;
  // Mode 0777 makes the film executable: with a umask of 022 the file gets 0755.
  if (!film.Open(output, inputs, error, 0777)) return Fail(error);
  // On a failure here or in Commit, the destructor of film removes the partial file and an older
  // output stays as it was.
  if (!WriteFilmContents(film.Stream(), player, description, media, error)) return Fail(error);
  if (!film.Commit(error)) return Fail(error);
  std::printf("brontavel pack: wrote %s (%d items, %ju bytes)\n", output.c_str(),
              document.GetItemCount(), total);
  return 0;
}
