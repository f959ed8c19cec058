#pragma once
// What a JPEG file's headers say, up to its first scan: enough to tell whether the player's
// decoder (baseline, 8-bit, three colour components, Huffman tables 0 and 1) can show it as it is.

#include <cstddef>

struct JpegFrameHeader {
  int frameMarker = 0;  // 0xC0 for baseline; 0 when no frame header came before the first scan
  int precision = 0;
  int width = 0;
  int height = 0;
  int componentCount = 0;
  int sampling[3] = {0, 0, 0};  // H << 4 | V of the first three components
  int largestHuffmanId = 0;
  int largestQuantisationId = 0;
};

enum class JpegHeaderResult { Complete, Truncated, Invalid };

// Reads the markers from the start of data to the first scan. Truncated: more bytes are needed.
JpegHeaderResult ReadJpegFrameHeader(const unsigned char* data, std::size_t size, JpegFrameHeader& header);

// True when the player's decoder reads this picture as it is.
bool IsPlayerBaseline(const JpegFrameHeader& header);
