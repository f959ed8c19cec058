/*
 * Opens a film for export and brings both kinds of input to one shape: a loaded document, one
 * media file and the offsets into it. Open has to succeed before the other calls are of use. It
 * goes on to OpenExecutable, which leaves the media where they are, or to OpenManifest, which
 * plans the film and writes its media stream into the private folder. SoundFile and ClipFile then
 * use the offsets to copy one item's bytes out through CopyOut.
 */
#include "tools/export_source.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "container/embedded_film.h"
#include "container/film_container_writer.h"
#include "platform/structured_storage.h"
#include "tools/command_line.h"
#include "tools/manifest.h"
#include "tools/pack_plan.h"
#include "tools/utf8_path.h"

namespace {

constexpr std::uintmax_t kLargestManifest = 16 * 1024 * 1024;

bool LooksLikeManifest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char c = 0;
  while (in.get(c)) {
    if (!std::isspace(static_cast<unsigned char>(c))) return c == '{';
  }
  // An empty, blank or unreadable file ends up here and is then tried as an executable.
  return false;
}

// Copies in pieces of at most 65536 bytes, so that a long clip is not held in memory whole: 100000
// bytes go as 65536 and 34464. A short read fails the copy; a size of 0 copies nothing and
// succeeds while out is good.
bool CopyRange(std::ifstream& in, std::int64_t offset, std::int64_t size, std::ofstream& out) {
  in.seekg(offset);
  std::vector<char> chunk(1 << 16);
  while (size > 0 && in) {
    const std::streamsize n = static_cast<std::streamsize>(
        std::min<std::int64_t>(size, static_cast<std::int64_t>(chunk.size())));
    in.read(chunk.data(), n);
    if (in.gcount() != n) return false;
    out.write(chunk.data(), n);
    size -= n;
  }
  return size == 0 && static_cast<bool>(out);
}

}  // namespace

ExportSource::~ExportSource() = default;

bool ExportSource::MakeFolder(std::string& error) {
  // A path that is set means the folder exists, so each user can ask for it without knowing who
  // came first.
  if (!m_folder.Path().empty()) return true;
  if (!m_folder.Create()) {
    error = "cannot make a private temporary folder";
    return false;
  }
  return true;
}

bool ExportSource::Open(const std::string& path, std::vector<std::string>& notes,
                        std::string& error) {
  if (!CheckInputFile(path, error, "the film")) return false;
  m_inputs = {path};
  if (LooksLikeManifest(path)) return OpenManifest(path, notes, error);
  return OpenExecutable(path, error);
}

bool ExportSource::OpenExecutable(const std::string& path, std::string& error) {
  EmbeddedFilmLocation location;
  if (platform::IsStorageFile(path)) {
    error = path +
            " is a bare film description without its media; give the "
            "film executable";
    return false;
  }
  if (!LocateEmbeddedFilm(path.c_str(), location)) {
    error = path + ": no film in this file";
    return false;
  }
  if (!MakeFolder(error)) return false;
  const std::string description = m_folder.Path() + "Film.flm";
  // Each step needs the one before: the description is copied to a file of its own because storage
  // is opened by path, and only a file that opens is loaded.
  if (!CopyFileRange(path.c_str(), location.descriptionOffset, location.descriptionLength,
                     description.c_str()) ||
      !platform::Storage::OpenFile(description) || !m_document.LoadFilm(description)) {
    error = path + ": the film description is damaged (brontavel info tells more)";
    return false;
  }
  if (!ComputeMediaOffsets(m_document, location.mediaBase, m_offsets)) {
    error = path + ": the media sizes of the film are damaged (brontavel info tells more)";
    return false;
  }
  m_mediaFile = path;
  return true;
}

bool ExportSource::OpenManifest(const std::string& path, std::vector<std::string>& notes,
                                std::string& error) {
  std::error_code ec;
  // file_size runs first and sets ec, which is tested after it. The limit bounds the text read
  // into memory below.
  if (std::filesystem::file_size(Utf8Path(path), ec) > kLargestManifest || ec) {
    error = "the manifest " + path + " is too large or unreadable";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Manifest manifest;
  const std::string baseDir = Utf8Path(path).parent_path().string();
  if (!ParseManifest(text, baseDir, manifest, error)) {
    error = path + ": " + error;
    return false;
  }
  std::vector<MediaPiece> media;
  if (!PlanFilm(manifest, m_document, media, notes, error)) {
    error = path + ": " + error;
    return false;
  }
  if (!MakeFolder(error)) return false;
  // The media stream as a film would carry it, so that every item is read the
  // same way.
  m_mediaFile = m_folder.Path() + "media";
  std::ofstream out(m_mediaFile, std::ios::binary);
  for (const MediaPiece& piece : media) {
    if (!piece.path.empty()) m_inputs.push_back(piece.path);
    if (!piece.bytes.empty()) {
      out.write(reinterpret_cast<const char*>(piece.bytes.data()),
                static_cast<std::streamsize>(piece.bytes.size()));
      continue;
    }
    // A piece without bytes in memory comes from its file, and exactly piece.size bytes must be
    // there: fewer would shift the media after it away from their offsets.
    std::ifstream file(piece.path, std::ios::binary);
    if (!CopyRange(file, 0, piece.size, out)) {
      error = "cannot read " + piece.path;
      return false;
    }
  }
  // Closing writes out what is still buffered, so the test below also sees a write that fails this
  // late.
  out.close();
  if (!out) {
    error = "cannot write the temporary media file " + m_mediaFile;
    return false;
  }
  if (!ComputeMediaOffsets(m_document, 0, m_offsets)) {
    error = path + ": the media are too large";
    return false;
  }
  return true;
}

std::string ExportSource::SoundFile(int index, std::string& error) {
  const FilmItem item = m_document.GetItem(index);
  return CopyOut(index, Offsets(index).sound, item.m_strSoundPath, "sound", error);
}

std::string ExportSource::ClipFile(int index, std::string& error) {
  const FilmItem item = m_document.GetItem(index);
  return CopyOut(index, Offsets(index).media, item.m_strMediaPath, "clip", error);
}

std::string ExportSource::CopyOut(int index, std::int64_t offset, const std::string& path,
                                  const char* what, std::string& error) {
  const std::int64_t size = MediaDataSize(path);
  // A negative offset means the item has no such data; the size is taken from the stored path.
  if (offset < 0 || size <= 0) {
    error = std::string("its ") + what + " has no data in the film";
    return {};
  }
  if (!MakeFolder(error)) return {};
  std::string extension = PathExtension(path);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Kind and index keep the names apart within the folder: the sound of item 3, stored with the
  // extension .WAV, becomes sound-3.wav.
  const std::string target = m_folder.Path() + what + "-" + std::to_string(index) + extension;
  std::ifstream in(m_mediaFile, std::ios::binary);
  std::ofstream out(target, std::ios::binary);
  if (!CopyRange(in, offset, size, out)) {
    error = std::string("its ") + what + " cannot be read out of the film";
    return {};
  }
  return target;
}
