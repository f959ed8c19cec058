// Pictures in, through the system's decoders: the frame's size is checked before any pixel is
// decoded, and the pixels come out in strips through a converter to premultiplied BGRA, whose
// colour is the picture laid on black.
#include <algorithm>

#include "tools/picture_codec.h"
#include "tools/windows/wic_session.h"

using Microsoft::WRL::ComPtr;

namespace {

// Rows converted at a time, which bounds the four-byte buffer: a picture 1920 wide needs 1920 * 4
// * 64 = 491520 bytes for it, whatever its height.
constexpr UINT kStripRows = 64;

bool IsCmyk(const WICPixelFormatGUID& format) {
  return format == GUID_WICPixelFormat32bppCMYK || format == GUID_WICPixelFormat64bppCMYK ||
         format == GUID_WICPixelFormat40bppCMYKAlpha || format == GUID_WICPixelFormat80bppCMYKAlpha;
}

// The shared path of both formats; container picks the decoder and damaged is the text put before
// the reason. Each step runs only if hr is still good, so the first failure is the one reported.
// The outputs are touched only after the size check, but a failure while copying strips leaves
// them partly filled.
bool Decode(const std::vector<unsigned char>& picture, const GUID& container, const char* damaged,
            PictureSizeCheck check, std::vector<unsigned char>& rgb, int& width, int& height,
            std::string& error) {
  // Declared before the COM pointers so that it is destroyed after them: they must be released
  // before COM is closed for the thread.
  WicSession session;
  IWICImagingFactory* factory = session.Factory();
  if (!factory) {
    error = session.Error();
    return false;
  }
  // Only for failed imaging calls; the session, CMYK and size refusals write their own messages.
  auto fail = [&](HRESULT result) {
    error = std::string(damaged) + WicReason(result);
    return false;
  };
  ComPtr<IWICStream> stream;
  HRESULT hr = factory->CreateStream(&stream);
  // The stream reads the caller's bytes in place, so picture has to stay unchanged until the
  // decoder is gone. The cast only satisfies the parameter type.
  if (SUCCEEDED(hr))
    hr = stream->InitializeFromMemory(const_cast<BYTE*>(picture.data()),
                                      static_cast<DWORD>(picture.size()));
  ComPtr<IWICBitmapDecoder> decoder;
  if (SUCCEEDED(hr)) hr = factory->CreateDecoder(container, nullptr, &decoder);
  if (SUCCEEDED(hr)) hr = decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand);
  ComPtr<IWICBitmapFrameDecode> frame;
  if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, &frame);
  UINT frameWidth = 0, frameHeight = 0;
  if (SUCCEEDED(hr)) hr = frame->GetSize(&frameWidth, &frameHeight);
  WICPixelFormatGUID format{};
  if (SUCCEEDED(hr)) hr = frame->GetPixelFormat(&format);
  if (FAILED(hr)) return fail(hr);
  if (IsCmyk(format)) {
    error = "CMYK JPEG pictures are not supported; save it as RGB";
    return false;
  }
  // Stands before the allocations below, which grow with the size the file claims for itself.
  if (!check(frameWidth, frameHeight, error)) return false;
  ComPtr<IWICFormatConverter> converter;
  hr = factory->CreateFormatConverter(&converter);
  if (SUCCEEDED(hr))
    hr = converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                               nullptr, 0.0, WICBitmapPaletteTypeCustom);
  if (FAILED(hr)) return fail(hr);
  width = static_cast<int>(frameWidth);
  height = static_cast<int>(frameHeight);
  const std::size_t rowSize = static_cast<std::size_t>(width) * 3;
  rgb.assign(rowSize * static_cast<std::size_t>(height), 0);
  std::vector<BYTE> strip(static_cast<std::size_t>(width) * 4 * kStripRows);
  for (UINT top = 0; top < frameHeight; top += kStripRows) {
    // The last strip may be short: 150 rows go as 64, 64 and 22. CopyPixels refuses a rectangle
    // that reaches past the picture.
    const UINT rows = std::min(kStripRows, frameHeight - top);
    const WICRect rect{0, static_cast<INT>(top), width, static_cast<INT>(rows)};
    hr = converter->CopyPixels(&rect, static_cast<UINT>(width) * 4,
                               static_cast<UINT>(width) * 4 * rows, strip.data());
    if (FAILED(hr)) return fail(hr);
    for (UINT r = 0; r < rows; ++r) {
      // Rows in the strip count from its own top, while the target row is top + r in the whole
      // picture.
      const BYTE* from = strip.data() + static_cast<std::size_t>(r) * width * 4;
      unsigned char* to = rgb.data() + rowSize * (top + r);
      for (int x = 0; x < width; ++x, from += 4, to += 3) {
        // Blue and red change places, and the fourth byte, alpha, is stepped over.
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
    }
  }
  return true;
}

}  // namespace

// The container is fixed rather than detected, so a picture in another format ends in this error
// prefix instead of being decoded.
bool DecodeJpegRgb(const std::vector<unsigned char>& picture, PictureSizeCheck check,
                   std::vector<unsigned char>& rgb, int& width, int& height, std::string& error) {
  return Decode(picture, GUID_ContainerFormatJpeg, "damaged or unsupported JPEG picture: ", check,
                rgb, width, height, error);
}

bool DecodePngRgb(const std::vector<unsigned char>& picture, PictureSizeCheck check,
                  std::vector<unsigned char>& rgb, int& width, int& height, std::string& error) {
  return Decode(picture, GUID_ContainerFormatPng, "not a readable PNG picture: ", check, rgb, width,
                height, error);
}
