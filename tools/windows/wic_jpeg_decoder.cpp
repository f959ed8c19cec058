/*
 * Reads sizes and pixels of JPEG pictures held in memory through one imaging session kept for the
 * object's life. ReadSize and DecodeBgr both pass Ready first and then have OpenFrame build a new
 * stream and decoder. Nothing about a picture is kept between calls, so the same bytes are given
 * again to decode after asking the size.
 */
#include "tools/windows/wic_jpeg_decoder.h"

#include "tools/windows/wic_session.h"

using Microsoft::WRL::ComPtr;

struct WicJpegDecoder::Parts {
  WicSession session;

  // The factory is used without a null test, so callers must have passed Ready. The stream reads
  // the caller's bytes in place, and they have to stay valid until the frame is released.
  HRESULT OpenFrame(const uint8_t* jpeg, std::size_t size, ComPtr<IWICBitmapFrameDecode>& frame) {
    IWICImagingFactory* factory = session.Factory();
    ComPtr<IWICStream> stream;
    HRESULT hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr))
      hr = stream->InitializeFromMemory(const_cast<BYTE*>(jpeg), static_cast<DWORD>(size));
    ComPtr<IWICBitmapDecoder> decoder;
    if (SUCCEEDED(hr)) hr = factory->CreateDecoder(GUID_ContainerFormatJpeg, nullptr, &decoder);
    if (SUCCEEDED(hr)) hr = decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand);
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, &frame);
    return hr;
  }
};

WicJpegDecoder::WicJpegDecoder() : m_parts(std::make_unique<Parts>()) {}

// Defined here because the unique_ptr can delete Parts only where the type is complete.
WicJpegDecoder::~WicJpegDecoder() = default;

bool WicJpegDecoder::Ready(std::string& error) const {
  if (m_parts->session.Factory()) return true;
  error = m_parts->session.Error();
  return false;
}

bool WicJpegDecoder::ReadSize(const uint8_t* jpeg, std::size_t size, int& width, int& height,
                              std::string& error) {
  if (!Ready(error)) return false;
  ComPtr<IWICBitmapFrameDecode> frame;
  HRESULT hr = m_parts->OpenFrame(jpeg, size, frame);
  UINT w = 0, h = 0;
  if (SUCCEEDED(hr)) hr = frame->GetSize(&w, &h);
  if (FAILED(hr)) {
    error = WicReason(hr);
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool WicJpegDecoder::DecodeBgr(const uint8_t* jpeg, std::size_t size, uint8_t* bgr, int stride,
                               int height, std::string& error) {
  if (!Ready(error)) return false;
  ComPtr<IWICBitmapFrameDecode> frame;
  HRESULT hr = m_parts->OpenFrame(jpeg, size, frame);
  WICPixelFormatGUID format{};
  if (SUCCEEDED(hr)) hr = frame->GetPixelFormat(&format);
  // With no converter in the path, a picture whose native layout differs, such as a greyscale
  // JPEG, is refused.
  if (SUCCEEDED(hr) && format != GUID_WICPixelFormat24bppBGR)
    hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
  // The null rectangle means the whole frame. The buffer must hold stride * height bytes, with
  // height being the picture's own.
  if (SUCCEEDED(hr))
    hr = frame->CopyPixels(nullptr, static_cast<UINT>(stride),
                           static_cast<UINT>(stride) * static_cast<UINT>(height), bgr);
  if (FAILED(hr)) {
    error = WicReason(hr);
    return false;
  }
  return true;
}
