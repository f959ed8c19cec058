#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include <cstdio>
#include <cstring>

#include "platform/structured_storage.h"

namespace platform {
namespace {

// Holds one reference to a GObject of libgsf and gives it back on destruction.
template <typename T>
struct GsfRef {
  T* object = nullptr;
  GsfRef() = default;
  explicit GsfRef(T* o) : object(o) {}
  GsfRef(const GsfRef&) = delete;
  GsfRef& operator=(const GsfRef&) = delete;
  ~GsfRef() {
    if (object != nullptr) g_object_unref(object);
  }
};

// Compound-file names compare without regard to case; names outside ASCII compare exactly.
bool SameElementName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a);
    unsigned char cb = static_cast<unsigned char>(*b);
    if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 'a' + 'A');
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

bool IsStorageInput(GsfInput* child) {
  return GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
}

// The child with that name (any case), or null.
GsfInput* OpenChild(GsfInfile* parent, const std::string& name) {
  int count = gsf_infile_num_children(parent);
  for (int i = 0; i < count; ++i) {
    const char* childName = gsf_infile_name_by_index(parent, i);
    if (childName != nullptr && SameElementName(childName, name.c_str())) {
      return gsf_infile_child_by_index(parent, i);
    }
  }
  return nullptr;
}

}  // namespace

struct Storage::Impl {
  GsfRef<GsfInfile> infile;
};

struct StorageStream::Impl {
  GsfRef<GsfInput> input;
};

struct StorageEnumerator::Impl {
  GsfRef<GsfInfile> infile;
  int next = 0;
};

StorageStream::StorageStream(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}
StorageStream::~StorageStream() = default;

long StorageStream::Read(void* buffer, std::size_t size) {
  GsfInput* input = m_pImpl->input.object;
  gsf_off_t remaining = gsf_input_remaining(input);
  if (remaining < 0) return -1;
  std::size_t count = static_cast<gsf_off_t>(size) < remaining ? size : static_cast<std::size_t>(remaining);
  if (count == 0) return 0;
  if (gsf_input_read(input, count, static_cast<guint8*>(buffer)) == nullptr) return -1;
  return static_cast<long>(count);
}

StorageEnumerator::StorageEnumerator(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}
StorageEnumerator::~StorageEnumerator() = default;

int StorageEnumerator::Next(StorageElement& element) {
  GsfInfile* infile = m_pImpl->infile.object;
  if (m_pImpl->next >= gsf_infile_num_children(infile)) return 0;
  int index = m_pImpl->next++;
  const char* name = gsf_infile_name_by_index(infile, index);
  GsfRef<GsfInput> child(gsf_infile_child_by_index(infile, index));
  if (name == nullptr || child.object == nullptr) return -1;
  element.name = name;
  element.type = IsStorageInput(child.object) ? StorageElementType::Storage : StorageElementType::Stream;
  return 1;
}

Storage::Storage(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}
Storage::~Storage() = default;

bool IsStorageFile(const std::string& path) {
  static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char head[8];
  bool match = std::fread(head, 1, sizeof head, file) == sizeof head &&
               std::memcmp(head, kSignature, sizeof head) == 0;
  std::fclose(file);
  return match;
}

std::unique_ptr<Storage> Storage::OpenFile(const std::string& path) {
  GsfRef<GsfInput> input(gsf_input_stdio_new(path.c_str(), nullptr));
  if (input.object == nullptr) return nullptr;
  GsfInfile* infile = gsf_infile_msole_new(input.object, nullptr);
  if (infile == nullptr) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->infile.object = infile;
  return std::make_unique<Storage>(std::move(impl));
}

std::unique_ptr<Storage> Storage::OpenStorage(const std::string& name) const {
  GsfInput* child = OpenChild(m_pImpl->infile.object, name);
  if (child == nullptr) return nullptr;
  if (!IsStorageInput(child)) {
    g_object_unref(child);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->infile.object = GSF_INFILE(child);
  return std::make_unique<Storage>(std::move(impl));
}

std::unique_ptr<StorageStream> Storage::OpenStream(const std::string& name) const {
  GsfInput* child = OpenChild(m_pImpl->infile.object, name);
  if (child == nullptr) return nullptr;
  if (IsStorageInput(child)) {
    g_object_unref(child);
    return nullptr;
  }
  auto impl = std::make_unique<StorageStream::Impl>();
  impl->input.object = child;
  return std::make_unique<StorageStream>(std::move(impl));
}

std::unique_ptr<StorageEnumerator> Storage::EnumElements() const {
  if (gsf_infile_num_children(m_pImpl->infile.object) < 0) return nullptr;
  auto impl = std::make_unique<StorageEnumerator::Impl>();
  impl->infile.object = GSF_INFILE(g_object_ref(m_pImpl->infile.object));
  return std::make_unique<StorageEnumerator>(std::move(impl));
}

}  // namespace platform
