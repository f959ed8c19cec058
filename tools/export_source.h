#pragma once
// The film an export renders: its document, the one file that holds its media
// stream and where each item's media lie in it. A film executable is its own
// media file; a manifest is planned as `pack` plans it and its media stream
// written to a private folder, which goes away with this object, as do the
// sound and clip files copied out for decoding.

#include <cstdint>
#include <string>
#include <vector>

#include "container/media_offsets.h"
#include "film/film_document.h"
#include "platform/private_temp_directory.h"

class ExportSource {
 public:
  ExportSource() = default;
  ~ExportSource();
  ExportSource(const ExportSource&) = delete;
  ExportSource& operator=(const ExportSource&) = delete;

  // A film executable, or a JSON manifest (by its first non-blank byte). False
  // with the reason.
  bool Open(const std::string& path, std::vector<std::string>& notes, std::string& error);

  const FilmDocument& Document() const { return m_document; }
  const std::string& MediaFile() const { return m_mediaFile; }
  // Offsets for item `index` (1-based) in MediaFile.
  const ItemMediaOffsets& Offsets(int index) const { return m_offsets[index - 1]; }
  // The item's sound copied into a file of its own (named with the sound's
  // extension); empty with the reason when it cannot be.
  std::string SoundFile(int index, std::string& error);
  // The same for a video item's clip.
  std::string ClipFile(int index, std::string& error);
  // Every file the film was read from, for the output check.
  const std::vector<std::string>& Inputs() const { return m_inputs; }

 private:
  bool MakeFolder(std::string& error);
  std::string CopyOut(int index, std::int64_t offset, const std::string& path, const char* what,
                      std::string& error);
  bool OpenManifest(const std::string& path, std::vector<std::string>& notes, std::string& error);
  bool OpenExecutable(const std::string& path, std::string& error);

  FilmDocument m_document;
  std::string m_mediaFile;
  std::vector<ItemMediaOffsets> m_offsets;
  platform::PrivateTempDirectory m_folder;  // made on first use, removed with this object
  std::vector<std::string> m_inputs;
};
