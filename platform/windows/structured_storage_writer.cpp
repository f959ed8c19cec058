#include <windows.h>
// after windows.h, which it builds on
#include <objbase.h>

#include <cstring>

#include "platform/structured_storage.h"
#include "platform/windows/wide_name.h"

// Like the reader, the writer needs no COM apartment: the compound-file functions are no COM
// activation.

namespace platform {
namespace {

// Each element is made once: a second one of the same name (in any case) is refused rather than
// replacing the first.
constexpr DWORD kNewElement = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

}  // namespace

struct StorageWriter::Impl {
  ILockBytes* memory = nullptr;  // root only: the memory the compound file is written to
  IStorage* storage = nullptr;   // this storage

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    if (storage != nullptr) storage->Release();
    if (memory != nullptr) memory->Release();
  }
};

StorageWriter::StorageWriter(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}
StorageWriter::~StorageWriter() = default;

std::unique_ptr<StorageWriter> StorageWriter::CreateInMemory() {
  auto impl = std::make_unique<Impl>();
  // The memory block grows as the file does and goes with the lock bytes.
  if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &impl->memory))) return nullptr;
  if (FAILED(StgCreateDocfileOnILockBytes(impl->memory, STGM_CREATE | kNewElement, 0,
                                          &impl->storage))) {
    return nullptr;
  }
  return std::make_unique<StorageWriter>(std::move(impl));
}

std::unique_ptr<StorageWriter> StorageWriter::CreateStorage(const std::string& name) {
  if (m_pImpl->storage == nullptr) return nullptr;
  const std::wstring wideName = WideFromAnsi(name);
  if (wideName.empty()) return nullptr;
  auto impl = std::make_unique<Impl>();
  if (FAILED(
          m_pImpl->storage->CreateStorage(wideName.c_str(), kNewElement, 0, 0, &impl->storage))) {
    return nullptr;
  }
  return std::make_unique<StorageWriter>(std::move(impl));
}

bool StorageWriter::WriteStream(const std::string& name, const void* data, std::size_t size) {
  if (m_pImpl->storage == nullptr) return false;
  const std::wstring wideName = WideFromAnsi(name);
  if (wideName.empty() || size > 0xFFFFFFFFu) return false;
  IStream* stream = nullptr;
  if (FAILED(m_pImpl->storage->CreateStream(wideName.c_str(), kNewElement, 0, 0, &stream)))
    return false;
  ULONG written = 0;
  const bool whole =
      size == 0 || (SUCCEEDED(stream->Write(data, static_cast<ULONG>(size), &written)) &&
                    written == static_cast<ULONG>(size));
  stream->Release();
  return whole;
}

bool StorageWriter::Finish(std::vector<unsigned char>& bytes) {
  if (m_pImpl->memory == nullptr || m_pImpl->storage == nullptr) return false;
  const bool committed = SUCCEEDED(m_pImpl->storage->Commit(STGC_DEFAULT));
  m_pImpl->storage->Release();
  m_pImpl->storage = nullptr;
  if (!committed || FAILED(m_pImpl->memory->Flush())) return false;
  STATSTG status;
  std::memset(&status, 0, sizeof status);
  if (FAILED(m_pImpl->memory->Stat(&status, STATFLAG_NONAME))) return false;
  HGLOBAL block = nullptr;
  if (FAILED(GetHGlobalFromILockBytes(m_pImpl->memory, &block))) return false;
  const ULONGLONG size = status.cbSize.QuadPart;
  if (size == 0 || size > GlobalSize(block)) return false;
  const void* data = GlobalLock(block);
  if (data == nullptr) return false;
  const unsigned char* first = static_cast<const unsigned char*>(data);
  bytes.assign(first, first + size);
  GlobalUnlock(block);
  return true;
}

}  // namespace platform
