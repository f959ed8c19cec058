/*
 * Runs one decode at a time over a file that stays open between calls. Decode has a JpegDecoder
 * fill the component planes, then CDib builds the bitmap from the first three. The decoder and
 * bitmap are held until Release or a later Decode replaces them, while the file lasts until Close.
 */
#include "image/picture_source.h"

#include <cstdlib>
#include <new>

#include "image/dib.h"
#include "image/jpeg_decoder.h"
#include "platform/module_path.h"

PictureSource::PictureSource() : PictureSource(platform::GetModuleFileName()) {}

PictureSource::PictureSource(const std::string& path) { m_pFile = std::fopen(path.c_str(), "rb"); }

PictureSource::~PictureSource() {
  // The owner closes the file; one that forgot would otherwise leak the handle.
  Close();
}

int PictureSource::Decode(const char* name) {
  m_eLastFailure = JpegFailure::kNone;
  m_vMessages.clear();
  // Null or non-numeric text gives 0, the start of the file. A negative offset leaves the earlier
  // picture in place.
  int offset = std::atoi(name ? name : "");
  if (offset < 0) return 0;
  if (!m_pFile) {
    m_eLastFailure = JpegFailure::kNoFrame;
    return 0;
  }
  std::fseek(m_pFile, offset, SEEK_SET);
  m_pDecoder.reset(new (std::nothrow) JpegDecoder(m_pFile, JpegDecoder::kReadBufferSize));
  if (!m_pDecoder || !m_pDecoder->IsReady()) {
    m_pDecoder.reset();
    m_eLastFailure = JpegFailure::kNoMemory;
    return 0;
  }
  const int decoded = m_pDecoder->DecodeStream();
  // Copied before the result is checked, because a failed decode destroys the decoder that holds
  // the faults.
  for (const RestartFault& fault : m_pDecoder->GetRestartFaults())
    m_vMessages.push_back(DescribeRestartFault(fault));
  if (!decoded) {
    m_eLastFailure = m_pDecoder->GetFailure();
    m_pDecoder.reset();
    return 0;
  }
  // The width is rounded up to a multiple of 8, so 317 gives 324 / 8 * 8 = 320; the height stays
  // exact.
  m_iWidth = (m_pDecoder->GetWidth() + 7) / 8 * 8;
  m_iHeight = m_pDecoder->GetHeight();
  m_pBitmap.reset(new (std::nothrow) CDib);
  if (!m_pBitmap) {
    m_pDecoder.reset();
    m_eLastFailure = JpegFailure::kNoMemory;
    return 0;
  }
  const JpegDecoder& decoder = *m_pDecoder;
  const PlaneView luma = decoder.GetComponent(0).GetPlane();
  const PlaneView cb = decoder.GetComponent(1).GetPlane();
  const PlaneView cr = decoder.GetComponent(2).GetPlane();
  int h = 0, v = 0;
  bool layout =
      decoder.GetChromaReplication(&h, &v) &&
      CDib::PlanesCoverPicture(luma, cb, cr, h, v, decoder.GetWidth(), decoder.GetHeight());
  if (!layout ||
      !m_pBitmap->BuildFromPlanes(luma, cb, cr, h, v, decoder.GetWidth(), decoder.GetHeight())) {
    // With a usable layout, only the build can have failed, which is reported as lack of memory.
    bool covered = layout;
    if (m_pBitmap->IsOutOfMemory()) m_vMessages.emplace_back(kDibMemoryMessage);
    m_eLastFailure = covered ? JpegFailure::kNoMemory : JpegFailure::kBadSampling;
    m_pDecoder.reset();
    m_pBitmap.reset();
    return 0;
  }
  return 1;
}

// Changes only the reported size; the bitmap is not scaled.
int PictureSource::SetDisplaySize(int width, int height) {
  m_iWidth = width;
  m_iHeight = height;
  return 1;
}

std::unique_ptr<platform::Surface> PictureSource::MakeBitmap() const {
  return m_pBitmap ? m_pBitmap->MakeBitmap() : nullptr;
}

std::vector<uint8_t> PictureSource::CopyPackedDib() const {
  return m_pBitmap ? m_pBitmap->CopyPackedDib() : std::vector<uint8_t>{};
}

int PictureSource::Release() {
  int had_bitmap = m_pBitmap ? 1 : 0;
  m_pDecoder.reset();
  m_pBitmap.reset();
  return had_bitmap;
}

// Clearing the pointer lets the destructor call this again harmlessly, and makes a later Decode
// fail with kNoFrame.
void PictureSource::Close() {
  if (m_pFile) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
  }
}
