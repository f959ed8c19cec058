#pragma once
// The system's picture codecs in the tool's own terms: tools/linux/ builds them on libjpeg,
// TurboJPEG and libpng, tools/windows/ on the Windows Imaging Component. Pixels cross this
// boundary as 8-bit rows; what the player decodes itself never comes through here.

#include <cstdint>
#include <string>
#include <vector>

// Says whether a picture of this size may be decoded at all; false with the reason. Called with
// the size the file declares, before any pixel is decoded.
using PictureSizeCheck = bool (*)(long long width, long long height, std::string& error);

// Any JPEG the system's decoder reads (progressive, greyscale, RGB, any sampling) into RGB rows,
// top row first. CMYK pictures are refused. False with the reason; a picture the decoder had to
// repair on the way (data cut short, corrupt data) counts as damaged.
bool DecodeJpegRgb(const std::vector<unsigned char>& picture, PictureSizeCheck check,
                   std::vector<unsigned char>& rgb, int& width, int& height, std::string& error);

// A PNG into RGB rows, top row first; transparent parts show the black of the stage.
bool DecodePngRgb(const std::vector<unsigned char>& picture, PictureSizeCheck check,
                  std::vector<unsigned char>& rgb, int& width, int& height, std::string& error);

// RGB rows, top row first, as a baseline JPEG with full-resolution colour (no chroma
// subsampling) at quality 95 of 100.
bool EncodeBaselineJpeg(const std::vector<unsigned char>& rgb, int width, int height,
                        std::vector<unsigned char>& jpeg, std::string& error);

// PNG files of pictures held in memory, top row first in the file. Empty when it cannot be
// encoded. Rows top-down, 3 bytes red, green, blue a pixel, no padding:
std::vector<uint8_t> EncodePngRgb(const uint8_t* rgb, int width, int height);
// A bottom-up blue-green-red buffer (the stage's layout), rows stride bytes apart:
std::vector<uint8_t> EncodePngBottomUpBgr(const uint8_t* bgr, int width, int height, int stride);
