#pragma once
// The libraries under the platform layer (the compound-file reader among them) print their own
// warnings about damaged input to standard error. While a LibraryWarningCatcher lives, those
// warnings are counted and kept instead, so the program can report them once in its own words.

#include <memory>
#include <string>

namespace platform {

class LibraryWarningCatcher {
 public:
  LibraryWarningCatcher();
  ~LibraryWarningCatcher();
  LibraryWarningCatcher(const LibraryWarningCatcher&) = delete;
  LibraryWarningCatcher& operator=(const LibraryWarningCatcher&) = delete;

  int Count() const { return m_count; }
  // The library's own text of the first warning caught.
  const std::string& First() const { return m_first; }

  void Catch(const char* message);  // called by the library's log handler

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  int m_count = 0;
  std::string m_first;
};

}  // namespace platform
