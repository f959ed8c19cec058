/*
 * Writes a file under a temporary name beside its destination and renames it once the bytes are
 * complete. The calls go in order: Open checks the path and makes the partial file, Write or the
 * raw stream fills it, Commit flushes, closes and renames. A non-empty m_partial means there is a
 * file still to be removed, so an early return anywhere cleans up through the destructor.
 */
#include "tools/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "tools/output_file_system.h"
#include "tools/utf8_path.h"

namespace {

// A short write can leave errno at 0, and strerror(0) would then describe a success.
std::string Reason(int error) {
  return error != 0 ? std::strerror(error) : "the write was cut short";
}

// A bare name such as "film.bin" has an empty parent, which becomes "." so that the folder checks
// have something to look at.
std::string FolderOf(const std::string& path) {
  std::string folder = Utf8Path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

}  // namespace

bool CheckOutputPath(const std::string& path, const std::vector<std::string>& inputs,
                     std::string& error) {
  if (path.empty()) {
    error = "the output path is empty";
    return false;
  }
  PathKind kind = PathKind::Missing;
  std::string reason;
  if (!LookAtPath(path, kind, reason)) {
    error = "cannot use the output " + path + ": " + reason;
    return false;
  }
  // A missing output cannot be one of the inputs, so the comparison is needed only for a file that
  // exists.
  if (kind != PathKind::Missing) {
    if (kind != PathKind::RegularFile) {
      error = "the output " + path + " exists and is not a regular file; it is left alone";
      return false;
    }
    for (const std::string& input : inputs) {
      if (IsSameFile(input, path)) {
        error = "the output " + path + " is the input " + input + "; write the output elsewhere";
        return false;
      }
    }
  }
  const std::string folder = FolderOf(path);
  PathKind folderKind = PathKind::Missing;
  if (!LookAtPath(folder, folderKind, reason) || folderKind != PathKind::Folder) {
    error = "cannot write " + path + ": the folder " + folder + " does not exist";
    return false;
  }
  if (!CanWriteInFolder(folder, reason)) {
    error = "cannot write " + path + ": the folder " + folder + " is not writable (" + reason + ")";
    return false;
  }
  return true;
}

OutputFile::~OutputFile() { Discard(); }

// Safe to repeat, since both members are reset. The stream is closed first because Windows does
// not remove a file that is still open.
void OutputFile::Discard() {
  if (m_stream) std::fclose(m_stream);
  m_stream = nullptr;
  if (!m_partial.empty()) std::remove(m_partial.c_str());
  m_partial.clear();
}

bool OutputFile::Open(const std::string& path, const std::vector<std::string>& inputs,
                      std::string& error, unsigned mode) {
  Discard();
  if (!CheckOutputPath(path, inputs, error)) return false;
  m_path = path;
  std::random_device random;
  // A new suffix is tried only when the name was taken; another failure would repeat, so it ends
  // the loop at once.
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".partial-%08x", static_cast<unsigned>(random()));
    std::string partial = path + suffix;
    bool exists = false;
    std::string reason;
    m_stream = CreateNewFile(partial, mode, exists, reason);
    if (!m_stream) {
      if (exists) continue;
      error = "cannot write " + path + ": " + reason;
      return false;
    }
    // Recorded only after creation succeeded, so Discard cannot delete a file that this object did
    // not make.
    m_partial = partial;
    return true;
  }
  error = "cannot write " + path + ": no free name for the partial file beside it";
  return false;
}

std::string OutputFile::WriteError() const {
  return "cannot write " + m_path + ": " + Reason(errno);
}

bool OutputFile::Write(const void* data, std::size_t size, std::string& error) {
  // Clears an older error, which WriteError would otherwise report as the reason.
  errno = 0;
  if (!m_stream || (size > 0 && std::fwrite(data, 1, size, m_stream) != size)) {
    error = WriteError();
    return false;
  }
  return true;
}

bool OutputFile::Commit(std::string& error) {
  if (!m_stream) {
    error = "cannot write " + m_path + ": the file was not opened";
    return false;
  }
  std::string reason;
  bool ok = FlushToDisk(m_stream, reason);
  // The stream is closed even after a failed flush, and the flush's reason is kept as the earlier
  // one.
  if (std::fclose(m_stream) != 0 && ok) {
    ok = false;
    reason = Reason(errno);
  }
  m_stream = nullptr;
  if (!ok) {
    error = "cannot write " + m_path + ": " + reason;
    Discard();
    return false;
  }
  if (!MoveIntoPlace(m_partial, m_path, reason)) {
    error = "cannot put " + m_path + " in place: " + reason;
    Discard();
    return false;
  }
  // The partial name no longer exists after the rename; clearing it leaves the destructor nothing
  // to remove.
  m_partial.clear();
  return true;
}

bool WriteOutputFile(const std::string& path, const std::vector<std::string>& inputs,
                     const void* data, std::size_t size, std::string& error) {
  OutputFile file;
  return file.Open(path, inputs, error) && file.Write(data, size, error) && file.Commit(error);
}
