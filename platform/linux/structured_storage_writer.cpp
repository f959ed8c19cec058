/*
 * Builds a compound file in memory through libgsf. The root writer holds a memory sink and the
 * outfile layered on it; a writer for a nested storage holds just its own outfile. Streams are
 * written whole and closed at once, while a nested storage is closed when its writer is destroyed,
 * so let nested writers go before the root's Finish. Finish closes the root and copies the
 * finished bytes out.
 */
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>

#include "platform/structured_storage.h"

namespace platform {

struct StorageWriter::Impl {
  GsfOutput* sink = nullptr;      // root only: the memory the compound file is written to
  GsfOutfile* outfile = nullptr;  // this storage

  ~Impl() {
    // The outfile goes first: closing it still writes to the sink. After Finish it is null and
    // this step is skipped.
    if (outfile != nullptr) {
      if (!gsf_output_is_closed(GSF_OUTPUT(outfile))) gsf_output_close(GSF_OUTPUT(outfile));
      g_object_unref(outfile);
    }
    if (sink != nullptr) {
      if (!gsf_output_is_closed(sink)) gsf_output_close(sink);
      g_object_unref(sink);
    }
  }
};

StorageWriter::StorageWriter(std::unique_ptr<Impl> impl) : m_pImpl(std::move(impl)) {}
StorageWriter::~StorageWriter() = default;

std::unique_ptr<StorageWriter> StorageWriter::CreateInMemory() {
  auto impl = std::make_unique<Impl>();
  impl->sink = gsf_output_memory_new();
  if (impl->sink == nullptr) return nullptr;
  impl->outfile = gsf_outfile_msole_new(impl->sink);
  // Returning here destroys impl, which closes and releases the sink.
  if (impl->outfile == nullptr) return nullptr;
  return std::make_unique<StorageWriter>(std::move(impl));
}

std::unique_ptr<StorageWriter> StorageWriter::CreateStorage(const std::string& name) {
  if (m_pImpl->outfile == nullptr) return nullptr;
  GsfOutput* child = gsf_outfile_new_child(m_pImpl->outfile, name.c_str(), TRUE);
  if (child == nullptr) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->outfile = GSF_OUTFILE(child);
  return std::make_unique<StorageWriter>(std::move(impl));
}

bool StorageWriter::WriteStream(const std::string& name, const void* data, std::size_t size) {
  if (m_pImpl->outfile == nullptr) return false;
  GsfOutput* child = gsf_outfile_new_child(m_pImpl->outfile, name.c_str(), FALSE);
  if (child == nullptr) return false;
  // An empty stream skips the write, so data may be null when size is 0; the child is still
  // created and closed.
  bool written = size == 0 || gsf_output_write(child, size, static_cast<const guint8*>(data));
  bool closed = gsf_output_close(child);
  g_object_unref(child);
  return written && closed;
}

bool StorageWriter::Finish(std::vector<unsigned char>& bytes) {
  if (m_pImpl->sink == nullptr || m_pImpl->outfile == nullptr) return false;
  bool closed = gsf_output_close(GSF_OUTPUT(m_pImpl->outfile));
  g_object_unref(m_pImpl->outfile);
  // From here on CreateStorage, WriteStream and a second Finish return false.
  m_pImpl->outfile = nullptr;
  // The close call stands left of && so that the sink is closed even when closing the outfile
  // failed.
  if (!gsf_output_is_closed(m_pImpl->sink)) closed = gsf_output_close(m_pImpl->sink) && closed;
  if (!closed) return false;
  GsfOutputMemory* memory = GSF_OUTPUT_MEMORY(m_pImpl->sink);
  const guint8* data = gsf_output_memory_get_bytes(memory);
  gsf_off_t size = gsf_output_size(m_pImpl->sink);
  if (data == nullptr || size <= 0) return false;
  bytes.assign(data, data + size);
  return true;
}

}  // namespace platform
