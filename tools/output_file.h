#pragma once
// Every file the tool writes goes through here: it is written beside its final name and renamed
// into place only once it is whole, so a failure (a full disk, a bad input found half-way) never
// destroys the file that was there. Before anything is written, the path is checked: it must not
// be one of the command's inputs (through any path or link), must not exist as anything but a
// regular file, and must lie in a folder the tool can write.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// True when `path` may be written by a command reading `inputs`; else false with a message that
// names the path. Inputs that do not exist are ignored.
bool CheckOutputPath(const std::string& path, const std::vector<std::string>& inputs,
                     std::string& error);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // removes the partial file unless Commit put it in place
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks the path (CheckOutputPath) and creates the partial file beside it, with `mode` less
  // the umask. False with a message otherwise.
  bool Open(const std::string& path, const std::vector<std::string>& inputs, std::string& error,
            unsigned mode = 0666);

  std::FILE* Stream() const { return m_stream; }
  // False with "cannot write PATH: reason" when the bytes did not all go out.
  bool Write(const void* data, std::size_t size, std::string& error);
  // The message for a failed write to the stream, with the system's reason.
  std::string WriteError() const;

  // Flushes the file to disk and renames it over the final name. False with the reason; the
  // old file at the path is then untouched.
  bool Commit(std::string& error);

 private:
  void Discard();

  std::string m_path;
  std::string m_partial;
  std::FILE* m_stream = nullptr;
};

// One whole file from memory through an OutputFile.
bool WriteOutputFile(const std::string& path, const std::vector<std::string>& inputs,
                     const void* data, std::size_t size, std::string& error);
