#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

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

// Compound-file names compare without regard to case; letters outside ASCII compare exactly.
std::string ElementKey(const char* name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

bool IsStorageInput(GsfInput* child) {
  return GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
}

}  // namespace

struct Storage::Impl {
  GsfRef<GsfInfile> infile;
  // Child positions by case-folded name, built on the first lookup: libgsf finds children only by
  // exact name, and each look-up by position walks its list.
  std::unordered_map<std::string, int> children;
  bool indexed = false;
  // Children opened by an enumeration to learn their type, kept until they are opened by name:
  // each opening costs libgsf a new object (and for a short stream a read of all its data).
  std::vector<GsfInput*> enumerated;
  int count = -1;  // libgsf counts its list on every call

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    for (GsfInput* child : enumerated) {
      if (child != nullptr) g_object_unref(child);
    }
  }

  int ChildCount() {
    if (count < 0) count = gsf_infile_num_children(infile.object);
    return count;
  }

  void KeepEnumerated(int index, GsfInput* child) {
    if (enumerated.empty()) enumerated.assign(static_cast<std::size_t>(ChildCount()), nullptr);
    GsfInput*& slot = enumerated.at(static_cast<std::size_t>(index));
    if (slot != nullptr) g_object_unref(slot);
    slot = child;
  }

  // A child the caller owns: the one an enumeration kept, else a new one.
  GsfInput* TakeChild(int index) {
    if (static_cast<std::size_t>(index) < enumerated.size() && enumerated[index] != nullptr) {
      GsfInput* child = enumerated[index];
      enumerated[index] = nullptr;
      return child;
    }
    return gsf_infile_child_by_index(infile.object, index);
  }

  // The child with that name (any case), or null.
  GsfInput* OpenChild(const std::string& name) {
    if (!indexed) {
      for (int i = 0; i < ChildCount(); ++i) {
        const char* childName = gsf_infile_name_by_index(infile.object, i);
        if (childName != nullptr) children.emplace(ElementKey(childName), i);
      }
      indexed = true;
    }
    auto found = children.find(ElementKey(name.c_str()));
    return found == children.end() ? nullptr : TakeChild(found->second);
  }
};

struct StorageStream::Impl {
  GsfRef<GsfInput> input;
};

struct StorageEnumerator::Impl {
  std::shared_ptr<Storage::Impl> storage;
  int next = 0;
};

StorageStream::StorageStream(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}
StorageStream::~StorageStream() = default;

long StorageStream::Read(void* buffer, std::size_t size) {
  GsfInput* input = m_pImpl->input.object;
  gsf_off_t remaining = gsf_input_remaining(input);
  if (remaining < 0) return -1;
  std::size_t count =
      static_cast<gsf_off_t>(size) < remaining ? size : static_cast<std::size_t>(remaining);
  if (count == 0) return 0;
  if (gsf_input_read(input, count, static_cast<guint8*>(buffer)) == nullptr) return -1;
  return static_cast<long>(count);
}

StorageEnumerator::StorageEnumerator(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}
StorageEnumerator::~StorageEnumerator() = default;

int StorageEnumerator::Next(StorageElement& element) {
  Storage::Impl& storage = *m_pImpl->storage;
  GsfInfile* infile = storage.infile.object;
  if (m_pImpl->next >= storage.ChildCount()) return 0;
  int index = m_pImpl->next++;
  const char* name = gsf_infile_name_by_index(infile, index);
  GsfInput* child = storage.TakeChild(index);
  if (name == nullptr || child == nullptr) {
    if (child != nullptr) g_object_unref(child);
    return -1;
  }
  element.name = name;
  element.type = IsStorageInput(child) ? StorageElementType::Storage : StorageElementType::Stream;
  storage.KeepEnumerated(index, child);
  return 1;
}

Storage::Storage(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}
Storage::~Storage() = default;

std::unique_ptr<Storage> Storage::OpenFile(const std::string& path) {
  // Every child that libgsf opens duplicates its input: on a mapped file that costs nothing, on a
  // stdio file it reopens the file.
  GsfRef<GsfInput> input(gsf_input_mmap_new(path.c_str(), nullptr));
  if (input.object == nullptr) input.object = gsf_input_stdio_new(path.c_str(), nullptr);
  if (input.object == nullptr) return nullptr;
  GsfInfile* infile = gsf_infile_msole_new(input.object, nullptr);
  if (infile == nullptr) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->infile.object = infile;
  return std::make_unique<Storage>(std::move(impl));
}

std::unique_ptr<Storage> Storage::OpenStorage(const std::string& name) const {
  GsfInput* child = m_pImpl->OpenChild(name);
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
  GsfInput* child = m_pImpl->OpenChild(name);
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
  if (m_pImpl->ChildCount() < 0) return nullptr;
  auto impl = std::make_unique<StorageEnumerator::Impl>();
  impl->storage = m_pImpl;
  return std::make_unique<StorageEnumerator>(std::move(impl));
}

}  // namespace platform
