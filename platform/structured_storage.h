#pragma once
// Compound files (structured storage): a tree of storages holding named streams. The film
// description is one. Element names compare case-insensitively, as in compound files.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class StorageElementType { Stream, Storage };

struct StorageElement {
  std::string name;
  StorageElementType type = StorageElementType::Stream;
};

class StorageStream {
 public:
  struct Impl;
  explicit StorageStream(std::unique_ptr<Impl> impl);
  ~StorageStream();
  StorageStream(const StorageStream&) = delete;
  StorageStream& operator=(const StorageStream&) = delete;

  // Reads up to size bytes from the current position; returns how many arrived (fewer at the
  // end of the stream), or -1 when the read fails.
  long Read(void* buffer, std::size_t size);

 private:
  std::unique_ptr<Impl> m_pImpl;
};

class StorageEnumerator {
 public:
  struct Impl;
  explicit StorageEnumerator(std::unique_ptr<Impl> impl);
  ~StorageEnumerator();
  StorageEnumerator(const StorageEnumerator&) = delete;
  StorageEnumerator& operator=(const StorageEnumerator&) = delete;

  // 1: the next element is in `element`; 0: no more elements; -1: the element cannot be read.
  int Next(StorageElement& element);

 private:
  std::unique_ptr<Impl> m_pImpl;
};

class Storage {
 public:
  struct Impl;
  explicit Storage(std::unique_ptr<Impl> impl);
  ~Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  // The root storage of the compound file at path; null when the file cannot be read as one.
  static std::unique_ptr<Storage> OpenFile(const std::string& path);

  // Null when the storage has no child storage (or stream) of that name.
  std::unique_ptr<Storage> OpenStorage(const std::string& name) const;
  std::unique_ptr<StorageStream> OpenStream(const std::string& name) const;
  // Null when the elements cannot be enumerated.
  std::unique_ptr<StorageEnumerator> EnumElements() const;

 private:
  std::shared_ptr<Impl> m_pImpl;  // shared with its enumerators
};

// True when the file at path starts like a compound file.
bool IsStorageFile(const std::string& path);

// Builds a compound file in memory, storage by storage. Each writer is one storage; a child
// storage must be finished (destroyed) before its parent is finished.
class StorageWriter {
 public:
  struct Impl;
  explicit StorageWriter(std::unique_ptr<Impl> impl);
  ~StorageWriter();
  StorageWriter(const StorageWriter&) = delete;
  StorageWriter& operator=(const StorageWriter&) = delete;

  static std::unique_ptr<StorageWriter> CreateInMemory();

  // Null when the child cannot be made.
  std::unique_ptr<StorageWriter> CreateStorage(const std::string& name);
  bool WriteStream(const std::string& name, const void* data, std::size_t size);

  // Root only: closes the compound file and hands out its bytes. The writer takes no more
  // elements afterwards.
  bool Finish(std::vector<unsigned char>& bytes);

 private:
  std::unique_ptr<Impl> m_pImpl;
};

}  // namespace platform
