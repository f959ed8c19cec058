#pragma once
// What a JPEG file's markers say: its frame header and colour markers, and, walked to its end,
// whether its scans are whole. Enough to tell whether the player's decoder (baseline, 8-bit,
// three components taken as YCbCr, Huffman tables 0 and 1) shows it right as it is.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct JpegFrameHeader {
  int frameMarker = 0;  // 0xC0 for baseline; 0 when no frame header came before the first scan
  int precision = 0;
  int width = 0;
  int height = 0;
  int componentCount = 0;
  int componentIds[3] = {0, 0, 0};
  int sampling[3] = {0, 0, 0};  // H << 4 | V of the first three components
  int largestHuffmanId = 0;
  int largestQuantisationId = 0;
  bool jfifMarker = false;   // an APP0 "JFIF" segment
  bool adobeMarker = false;  // an APP14 "Adobe" segment
  int adobeTransform = -1;   // its transform byte: 0 none (RGB or CMYK), 1 YCbCr, 2 YCCK
  // Filled by ReadJpegStructure, which walks on through the scans.
  int scanCount = 0;
  bool firstScanHasAllComponents = false;  // the first scan names the three frame components
  std::uint64_t scanBytes = 0;             // entropy-coded bytes in all scans
  bool endMarker = false;                  // the end-of-image marker came
  bool endsInScan = false;                 // the data stopped inside entropy-coded data
  bool strayData = false;    // after a scan, bytes that are no marker where one is due
  std::uint64_t length = 0;  // bytes from the start of the picture to where reading stopped
};

enum class JpegHeaderResult { Complete, Truncated, Invalid };

// Reads the markers from the start of data to the first scan. Truncated: more bytes are needed.
JpegHeaderResult ReadJpegFrameHeader(const unsigned char* data, std::size_t size,
                                     JpegFrameHeader& header);

// Reads the picture that starts at the stream's position through its last scan, to its
// end-of-image marker or the end of the stream. Complete when the headers up to the first scan
// are whole (then look at endMarker and endsInScan); reading costs time in proportion to the
// bytes, never to the declared size.
JpegHeaderResult ReadJpegStructure(std::FILE* stream, JpegFrameHeader& header);

// The colour space a standard decoder gives three components: true for YCbCr, false for RGB.
// JFIF means YCbCr; else an Adobe marker's transform decides; else component ids 'R' 'G' 'B'
// mean RGB.
bool IsYCbCr(const JpegFrameHeader& header);

// The largest picture that goes into a film: a side and the pixel count.
inline constexpr int kLargestPictureSide = 16384;
inline constexpr std::int64_t kLargestPicturePixels = 100'000'000;

// The fewest entropy-coded bytes that can hold the frame's blocks (each Huffman-coded block
// takes at least a bit or two); 0 where no such floor holds.
std::uint64_t SmallestScanBytes(const JpegFrameHeader& header);

// True when the player's decoder shows this picture right as it is; otherwise false with why.
bool IsPlayerBaseline(const JpegFrameHeader& header, std::string* why = nullptr);
