#include <windows.h>
// after windows.h, which it builds on
#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/structured_storage.h"
#include "platform/windows/library_warning_sink.h"
#include "platform/windows/wide_name.h"

// The compound-file functions of ole32 are no COM activation: they work on a thread that never
// initialised COM, so the reader leaves each thread's COM apartment to whoever owns the thread.

namespace platform {
namespace {

// Holds one reference to a COM object and gives it back on destruction.
template <typename T>
struct ComRef {
  T* object = nullptr;
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (object != nullptr) object->Release();
  }
};

// A name that is not there (or an element open already, which opens once at a time) is an
// answer; any other failure tells of a damaged file.
bool IsMissing(HRESULT result) {
  return result == STG_E_FILENOTFOUND || result == STG_E_PATHNOTFOUND ||
         result == STG_E_INVALIDNAME || result == STG_E_ACCESSDENIED;
}

// "<call>: <the system's text> (0x...)": the service's own words, as a library would warn.
void ReportStorageFailure(const char* call, HRESULT result) {
  char text[256] = "";
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(result), 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == ' ' || text[length - 1] == '.')) {
    text[--length] = '\0';
  }
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  std::string message = std::string(call) + ": ";
  message += length > 0 ? std::string(text) + " (" + code + ")" : std::string("error ") + code;
  ReportLibraryWarning(message);
}

}  // namespace

struct Storage::Impl {
  ComRef<IStorage> storage;
  // A child storage or stream lives only as long as the storage it came from.
  std::shared_ptr<Impl> parent;
};

struct StorageStream::Impl {
  ComRef<IStream> stream;
  std::shared_ptr<Storage::Impl> owner;
};

struct StorageEnumerator::Impl {
  ComRef<IEnumSTATSTG> elements;
  std::shared_ptr<Storage::Impl> storage;
};

StorageStream::StorageStream(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}
StorageStream::~StorageStream() = default;

long StorageStream::Read(void* buffer, std::size_t size) {
  // A long counts at most 2 GiB - 1 bytes: a larger request reads that much.
  constexpr std::size_t kMostAtOnce = 0x7FFFFFFF;
  ULONG wanted = static_cast<ULONG>(size < kMostAtOnce ? size : kMostAtOnce);
  if (wanted == 0) return 0;
  ULONG arrived = 0;
  HRESULT result = m_pImpl->stream.object->Read(buffer, wanted, &arrived);
  if (FAILED(result)) {
    ReportStorageFailure("IStream::Read", result);
    return -1;
  }
  return static_cast<long>(arrived);
}

StorageEnumerator::StorageEnumerator(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}
StorageEnumerator::~StorageEnumerator() = default;

int StorageEnumerator::Next(StorageElement& element) {
  STATSTG status;
  std::memset(&status, 0, sizeof status);
  ULONG fetched = 0;
  HRESULT result = m_pImpl->elements.object->Next(1, &status, &fetched);
  if (result == S_FALSE || (result == S_OK && fetched == 0)) return 0;
  if (FAILED(result)) {
    ReportStorageFailure("IEnumSTATSTG::Next", result);
    return -1;
  }
  std::string name = AnsiFromWide(status.pwcsName);
  const bool named = status.pwcsName != nullptr && !name.empty();
  CoTaskMemFree(status.pwcsName);
  if (!named) return -1;
  element.name = std::move(name);
  element.type =
      status.type == STGTY_STORAGE ? StorageElementType::Storage : StorageElementType::Stream;
  return 1;
}

Storage::Storage(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}
Storage::~Storage() = default;

std::unique_ptr<Storage> Storage::OpenFile(const std::string& path) {
  const std::wstring widePath = WideFromAnsi(path);
  if (widePath.empty()) return nullptr;
  auto impl = std::make_unique<Impl>();
  // Read-only, and nobody writes the file while it is read; readers may share it.
  HRESULT result = StgOpenStorage(widePath.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE,
                                  nullptr, 0, &impl->storage.object);
  if (FAILED(result)) {
    if (!IsMissing(result) && result != STG_E_FILEALREADYEXISTS)
      ReportStorageFailure("StgOpenStorage", result);
    return nullptr;
  }
  return std::make_unique<Storage>(std::move(impl));
}

std::unique_ptr<Storage> Storage::OpenStorage(const std::string& name) const {
  const std::wstring wideName = WideFromAnsi(name);
  if (wideName.empty()) return nullptr;
  auto impl = std::make_unique<Impl>();
  // The service finds the name in any case of its letters.
  HRESULT result = m_pImpl->storage.object->OpenStorage(wideName.c_str(), nullptr,
                                                        STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr,
                                                        0, &impl->storage.object);
  if (FAILED(result)) {
    if (!IsMissing(result)) ReportStorageFailure("IStorage::OpenStorage", result);
    return nullptr;
  }
  impl->parent = m_pImpl;
  return std::make_unique<Storage>(std::move(impl));
}

std::unique_ptr<StorageStream> Storage::OpenStream(const std::string& name) const {
  const std::wstring wideName = WideFromAnsi(name);
  if (wideName.empty()) return nullptr;
  auto impl = std::make_unique<StorageStream::Impl>();
  HRESULT result = m_pImpl->storage.object->OpenStream(
      wideName.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &impl->stream.object);
  if (FAILED(result)) {
    if (!IsMissing(result)) ReportStorageFailure("IStorage::OpenStream", result);
    return nullptr;
  }
  impl->owner = m_pImpl;
  return std::make_unique<StorageStream>(std::move(impl));
}

std::unique_ptr<StorageEnumerator> Storage::EnumElements() const {
  auto impl = std::make_unique<StorageEnumerator::Impl>();
  HRESULT result = m_pImpl->storage.object->EnumElements(0, nullptr, 0, &impl->elements.object);
  if (FAILED(result)) {
    ReportStorageFailure("IStorage::EnumElements", result);
    return nullptr;
  }
  impl->storage = m_pImpl;
  return std::make_unique<StorageEnumerator>(std::move(impl));
}

}  // namespace platform
