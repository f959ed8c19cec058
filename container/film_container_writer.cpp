/*
 * Builds a playable film by writing the player program, the film marker, the description, the
 * media marker and the media pieces one after another. WriteFilmContainer sends all of this to a
 * partial file beside the output and renames it only when each step has succeeded, so a failed run
 * leaves an earlier output as it was. WriteFilmContents does the writing and refuses input in
 * which a marker would turn up too early. Failures come back as 0 with a message in error.
 */
#include "container/film_container_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <system_error>

#include "container/embedded_film.h"

namespace {

constexpr std::size_t kCopyBuffer = 1 << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool Contains(const unsigned char* data, std::size_t size, const unsigned char* marker,
              int length) {
  const unsigned char* end = data + size;
  // Empty data gives false, because the search then returns its end at once.
  return std::search(data, end, std::boyer_moore_horspool_searcher(marker, marker + length)) != end;
}

// Relies on errno still holding the failed call's code; zero selects the general message.
std::string WriteFailure() {
  return std::string("cannot write the film: ") +
         (errno != 0 ? std::strerror(errno) : "the write was cut short");
}

// Copies the whole file into out, checking that it still has the size it had when it was planned.
bool AppendFile(std::FILE* out, const std::string& path, std::int64_t expected,
                std::vector<unsigned char>& buffer, std::string& error) {
  File in(std::fopen(path.c_str(), "rb"));
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::int64_t copied = 0;
  for (;;) {
    std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
    if (got > 0 && std::fwrite(buffer.data(), 1, got, out) != got) {
      error = WriteFailure();
      return false;
    }
    copied += static_cast<std::int64_t>(got);
    // A short read ends the loop. A file of exactly two buffers therefore takes a third read,
    // which returns 0 bytes.
    if (got < buffer.size()) break;
  }
  // A short read can also mean an error, hence the ferror test. The pieces follow each other
  // without gaps, so a piece of another length would shift those after it.
  if (std::ferror(in.get()) || copied != expected) {
    error = path + " changed or could not be read while the film was written";
    return false;
  }
  return true;
}

// A file in the output's folder that nobody else uses.
std::filesystem::path PartialName(const std::filesystem::path& output) {
  std::random_device random;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".partial-%08x", static_cast<unsigned>(random()));
  std::filesystem::path partial = output;
  // Appends to the file name itself, where /= would add a folder level: film with the number 42
  // becomes film.partial-0000002a. Staying in the same folder lets the final rename work within
  // one file system.
  partial += suffix;
  return partial;
}

}  // namespace

int WriteFilmContents(std::FILE* out, const std::string& playerPath,
                      const std::vector<unsigned char>& description,
                      const std::vector<MediaPiece>& media, std::string& error) {
  AssembleMarkers();
  // The second marker is searched from the start of the file: it must not occur in the
  // description (a caption could hold it).
  if (Contains(description.data(), description.size(), MediaMarker(), kMediaMarkerLength)) {
    error = "the film description holds the text of the media marker";
    return 0;
  }
  // Clears any code left by earlier calls, which WriteFailure could otherwise report as the cause.
  errno = 0;
  std::vector<unsigned char> buffer(kCopyBuffer);
  std::error_code ec;
  std::uintmax_t playerSize = std::filesystem::file_size(playerPath, ec);
  if (ec) {
    error = "cannot read the player " + playerPath;
    return 0;
  }
  // The player is scanned for the markers as it is copied: a player that already carries a film
  // (or holds a marker anywhere) would make the copy find the wrong film.
  {
    File in(std::fopen(playerPath.c_str(), "rb"));
    if (!in) {
      error = "cannot read the player " + playerPath;
      return 0;
    }
    // The player is held in memory whole, so a marker cannot be split between two reads and
    // missed. It is written only after the check has passed.
    std::vector<unsigned char> player(static_cast<std::size_t>(playerSize));
    if (std::fread(player.data(), 1, player.size(), in.get()) != player.size()) {
      error = "cannot read the player " + playerPath;
      return 0;
    }
    if (HoldsMarker(player.data(), player.size())) {
      error = "the player " + playerPath + " already carries a film";
      return 0;
    }
    if (std::fwrite(player.data(), 1, player.size(), out) != player.size()) {
      error = WriteFailure();
      return 0;
    }
  }
  if (std::fwrite(FilmMarker(), 1, kFilmMarkerLength, out) != kFilmMarkerLength ||
      std::fwrite(description.data(), 1, description.size(), out) != description.size() ||
      std::fwrite(MediaMarker(), 1, kMediaMarkerLength, out) != kMediaMarkerLength) {
    error = WriteFailure();
    return 0;
  }
  for (const MediaPiece& piece : media) {
    // A piece without bytes in memory is copied from its path, and its size is checked on the way.
    if (piece.bytes.empty()) {
      if (!AppendFile(out, piece.path, piece.size, buffer, error)) return 0;
    } else if (std::fwrite(piece.bytes.data(), 1, piece.bytes.size(), out) != piece.bytes.size()) {
      error = WriteFailure();
      return 0;
    }
  }
  return 1;
}

bool HoldsMarker(const unsigned char* data, std::size_t size) {
  // The marker buffers are zero until assembled, and this function can be called before any film
  // is written. Assembling again stores the same bytes.
  AssembleMarkers();
  return Contains(data, size, FilmMarker(), kFilmMarkerLength) ||
         Contains(data, size, MediaMarker(), kMediaMarkerLength);
}

int WriteFilmContainer(const std::string& playerPath, const std::vector<unsigned char>& description,
                       const std::vector<MediaPiece>& media, const std::string& outputPath,
                       std::string& error) {
  std::filesystem::path output(outputPath);
  std::filesystem::path partial = PartialName(output);
  bool ok;
  {
    File out(std::fopen(partial.string().c_str(), "wxb"));
    // Returns without removing anything, because a file already under that name would not be this
    // call's own.
    if (!out) {
      error = "cannot create " + partial.string();
      return 0;
    }
    ok = WriteFilmContents(out.get(), playerPath, description, media, error) == 1;
    // The release keeps FileCloser from closing the file a second time. The close comes first in
    // the condition so that it also happens after a failure, while the test of ok keeps the
    // earlier error message. Buffered data may fail to be written only at this point.
    if (std::fclose(out.release()) != 0 && ok) {
      error = WriteFailure();
      ok = false;
    }
  }
  std::error_code ec;
  if (ok) {
    using std::filesystem::perms;
    // Permissions (755 in octal) are set before the rename, so the film appears under its final
    // name already complete and executable.
    std::filesystem::permissions(partial,
                                 perms::owner_all | perms::group_read | perms::group_exec |
                                     perms::others_read | perms::others_exec,
                                 ec);
    if (!ec) std::filesystem::rename(partial, output, ec);
    if (ec) {
      error = "cannot put the film in place at " + outputPath + ": " + ec.message();
      ok = false;
    }
  }
  // Reuses ec only to keep remove from throwing; the message in error is already set and stays.
  if (!ok) std::filesystem::remove(partial, ec);
  return ok ? 1 : 0;
}
