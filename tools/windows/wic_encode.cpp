// Pictures out, through the system's encoders, into memory: a JPEG at the tool's quality with
// full-resolution colour, and PNG files of the stage. The encoders take blue-green-red rows.
#include <objbase.h>

#include <algorithm>
#include <cstring>

#include "tools/picture_codec.h"
#include "tools/windows/wic_session.h"

using Microsoft::WRL::ComPtr;

namespace {

// On the encoder's scale from 0 to 1, not in percent.
constexpr float kQuality = 0.95f;
// Encode reorders this many rows at a time, so the extra buffer does not grow with the picture's
// height.
constexpr int kStripRows = 64;

// Fills `bgr` with rows [top, top + count) of the picture, top-down, 3 bytes a pixel.
using RowSource = void (*)(const uint8_t* pixels, int width, int stride, int height, int top,
                           int count, BYTE* bgr);

// The height goes unnamed because rows already in top-down order are found without it. Red and
// blue are swapped for the encoder.
void FromTopDownRgb(const uint8_t* pixels, int width, int stride, int, int top, int count,
                    BYTE* bgr) {
  for (int r = 0; r < count; ++r) {
    const uint8_t* from = pixels + static_cast<std::size_t>(top + r) * stride;
    BYTE* to = bgr + static_cast<std::size_t>(r) * width * 3;
    for (int x = 0; x < width; ++x, from += 3, to += 3) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  }
}

// The picture's top row is the last one in memory: with a height of 480, row 0 is read from row
// 479. The bytes already have the encoder's order, so a row is copied whole, and padding beyond
// width * 3 is left behind.
void FromBottomUpBgr(const uint8_t* pixels, int width, int stride, int height, int top, int count,
                     BYTE* bgr) {
  for (int r = 0; r < count; ++r) {
    const uint8_t* from = pixels + static_cast<std::size_t>(height - 1 - (top + r)) * stride;
    std::memcpy(bgr + static_cast<std::size_t>(r) * width * 3, from,
                static_cast<std::size_t>(width) * 3);
  }
}

// Has to run before the frame is initialised, because Initialize is what takes the options in. A
// failed quality setting fails the encode.
HRESULT SetJpegOptions(IPropertyBag2* options) {
  PROPBAG2 quality{};
  quality.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
  VARIANT value{};  // VT_EMPTY
  // The type tag and the field filled must agree. The same value is used again below for the
  // sampling, which needs no clearing since neither type owns memory.
  value.vt = VT_R4;
  value.fltVal = kQuality;
  HRESULT hr = options->Write(1, &quality, &value);
  if (FAILED(hr)) return hr;
  PROPBAG2 sampling{};
  sampling.pstrName = const_cast<LPOLESTR>(L"JpegYCrCbSubsampling");
  value.vt = VT_UI1;
  value.bVal = WICJpegYCrCbSubsampling444;
  // Encoders older than this option keep their own sampling: the picture still encodes.
  options->Write(1, &sampling, &value);
  return S_OK;
}

// Encodes one picture into out, with rows supplying each strip in the encoder's layout. The caller
// vouches for the dimensions, the stride and the size of the pixel buffer, none of which are
// tested here.
bool Encode(const GUID& container, const uint8_t* pixels, int width, int height, int stride,
            RowSource rows, std::vector<uint8_t>& out, std::string& error) {
  // Emptied first so that every failure leaves it empty; the PNG functions below rely on this as
  // their only sign of failure.
  out.clear();
  // Outlives the COM pointers declared after it, which have to be released while COM is still
  // open.
  WicSession session;
  IWICImagingFactory* factory = session.Factory();
  if (!factory) {
    error = session.Error();
    return false;
  }
  ComPtr<IStream> stream;
  // TRUE makes the stream free its memory block when it is released, so the bytes must be copied
  // out before this function returns.
  HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
  ComPtr<IWICBitmapEncoder> encoder;
  if (SUCCEEDED(hr)) hr = factory->CreateEncoder(container, nullptr, &encoder);
  if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, &options);
  // Other containers keep the encoder's default options.
  if (SUCCEEDED(hr) && container == GUID_ContainerFormatJpeg) hr = SetJpegOptions(options.Get());
  if (SUCCEEDED(hr)) hr = frame->Initialize(options.Get());
  if (SUCCEEDED(hr)) hr = frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height));
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  // The encoder may replace the requested format with the nearest one it supports. The strips are
  // always laid out as 24-bit BGR, so any replacement is refused rather than written with the
  // wrong layout.
  if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
  if (SUCCEEDED(hr) && format != GUID_WICPixelFormat24bppBGR)
    hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
  const UINT rowBytes = static_cast<UINT>(width) * 3;
  std::vector<BYTE> strip(static_cast<std::size_t>(rowBytes) * kStripRows);
  // A failed write ends the loop, and hr carries its reason past the commits to the common error
  // below.
  for (int top = 0; SUCCEEDED(hr) && top < height; top += kStripRows) {
    const int count = std::min(kStripRows, height - top);
    rows(pixels, width, stride, height, top, count, strip.data());
    hr = frame->WritePixels(static_cast<UINT>(count), rowBytes, rowBytes * static_cast<UINT>(count),
                            strip.data());
  }
  // The frame is committed before the encoder; the file in the stream is complete only after both.
  if (SUCCEEDED(hr)) hr = frame->Commit();
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  STATSTG stat{};
  if (SUCCEEDED(hr)) hr = stream->Stat(&stat, STATFLAG_NONAME);
  HGLOBAL memory = nullptr;
  if (SUCCEEDED(hr)) hr = GetHGlobalFromStream(stream.Get(), &memory);
  if (FAILED(hr)) {
    error = "cannot encode the picture: " + WicReason(hr);
    return false;
  }
  // The length comes from the stream because the memory block behind it may be larger than the
  // data written.
  const std::size_t size = static_cast<std::size_t>(stat.cbSize.QuadPart);
  const void* bytes = GlobalLock(memory);
  if (!bytes) {
    error = "cannot encode the picture: " + WicReason(HRESULT_FROM_WIN32(GetLastError()));
    return false;
  }
  out.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
  GlobalUnlock(memory);
  return true;
}

}  // namespace

bool EncodeBaselineJpeg(const std::vector<unsigned char>& rgb, int width, int height,
                        std::vector<unsigned char>& jpeg, std::string& error) {
  // The buffer must hold every row without padding: 100 by 50 pixels need 15000 bytes. The product
  // is taken in std::size_t so that it does not overflow int.
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<std::size_t>(width) * height * 3) {
    error = "cannot encode the picture: it has no pixels";
    return false;
  }
  return Encode(GUID_ContainerFormatJpeg, rgb.data(), width, height, width * 3, FromTopDownRgb,
                jpeg, error);
}

std::vector<uint8_t> EncodePngRgb(const uint8_t* rgb, int width, int height) {
  std::vector<uint8_t> png;
  std::string error;
  if (rgb == nullptr || width <= 0 || height <= 0) return png;
  // The result and the error text are dropped; the caller learns of a failure from the empty
  // vector.
  Encode(GUID_ContainerFormatPng, rgb, width, height, width * 3, FromTopDownRgb, png, error);
  return png;
}

std::vector<uint8_t> EncodePngBottomUpBgr(const uint8_t* bgr, int width, int height, int stride) {
  std::vector<uint8_t> png;
  std::string error;
  // A stride shorter than a row is refused, which also rules out negative strides. A longer one is
  // fine, as the row source skips the padding.
  if (bgr == nullptr || width <= 0 || height <= 0 || stride < width * 3) return png;
  Encode(GUID_ContainerFormatPng, bgr, width, height, stride, FromBottomUpBgr, png, error);
  return png;
}
