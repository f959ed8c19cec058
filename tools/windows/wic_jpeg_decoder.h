#pragma once
// The JPEG decoder a Windows program would use, the Windows Imaging Component's, kept ready for
// many decodes of pictures in memory: the benchmarks' reference on Windows. One factory for the
// object's life; each decode reads its bytes through a stream over memory, asks the JPEG
// decoder by name (no format probing, metadata read only on demand) and copies the frame in its
// own blue-green-red layout into the caller's buffer, without a converter.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class WicJpegDecoder {
 public:
  WicJpegDecoder();
  ~WicJpegDecoder();
  WicJpegDecoder(const WicJpegDecoder&) = delete;
  WicJpegDecoder& operator=(const WicJpegDecoder&) = delete;

  // False with the reason when the system's imaging component cannot be had.
  bool Ready(std::string& error) const;
  // The picture's size from its header.
  bool ReadSize(const uint8_t* jpeg, std::size_t size, int& width, int& height, std::string& error);
  // Decodes into `bgr`, rows top-down `stride` bytes apart, 3 bytes blue, green, red a pixel.
  bool DecodeBgr(const uint8_t* jpeg, std::size_t size, uint8_t* bgr, int stride, int height,
                 std::string& error);

 private:
  struct Parts;
  std::unique_ptr<Parts> m_parts;
};
