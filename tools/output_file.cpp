#include "tools/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

std::string Reason(int error) {
  return error != 0 ? std::strerror(error) : "the write was cut short";
}

std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

}  // namespace

bool CheckOutputPath(const std::string& path, const std::vector<std::string>& inputs,
                     std::string& error) {
  if (path.empty()) {
    error = "the output path is empty";
    return false;
  }
  struct stat out {};
  if (::stat(path.c_str(), &out) == 0) {
    if (!S_ISREG(out.st_mode)) {
      error = "the output " + path + " exists and is not a regular file; it is left alone";
      return false;
    }
    for (const std::string& input : inputs) {
      struct stat in {};
      if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
        error = "the output " + path + " is the input " + input + "; write the output elsewhere";
        return false;
      }
    }
  } else if (errno != ENOENT) {
    error = "cannot use the output " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::string folder = FolderOf(path);
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) {
    error = "cannot write " + path + ": the folder " + folder + " does not exist";
    return false;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write " + path + ": the folder " + folder + " is not writable (" +
            std::strerror(errno) + ")";
    return false;
  }
  return true;
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  if (m_stream) std::fclose(m_stream);
  m_stream = nullptr;
  if (!m_partial.empty()) ::unlink(m_partial.c_str());
  m_partial.clear();
}

bool OutputFile::Open(const std::string& path, const std::vector<std::string>& inputs,
                      std::string& error, unsigned mode) {
  Discard();
  if (!CheckOutputPath(path, inputs, error)) return false;
  m_path = path;
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".partial-%08x", static_cast<unsigned>(random()));
    std::string partial = path + suffix;
    int fd =
        ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = "cannot write " + path + ": " + std::strerror(errno);
      return false;
    }
    m_stream = ::fdopen(fd, "wb");
    if (!m_stream) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(partial.c_str());
      return false;
    }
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
  errno = 0;
  bool ok =
      std::fflush(m_stream) == 0 && !std::ferror(m_stream) && ::fsync(::fileno(m_stream)) == 0;
  int reason = errno;
  if (std::fclose(m_stream) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  m_stream = nullptr;
  if (!ok) {
    error = "cannot write " + m_path + ": " + Reason(reason);
    Discard();
    return false;
  }
  if (::rename(m_partial.c_str(), m_path.c_str()) != 0) {
    error = "cannot put " + m_path + " in place: " + std::strerror(errno);
    Discard();
    return false;
  }
  m_partial.clear();
  return true;
}

bool WriteOutputFile(const std::string& path, const std::vector<std::string>& inputs,
                     const void* data, std::size_t size, std::string& error) {
  OutputFile file;
  return file.Open(path, inputs, error) && file.Write(data, size, error) && file.Commit(error);
}
