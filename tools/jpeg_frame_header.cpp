#include "tools/jpeg_frame_header.h"

namespace {

unsigned BigEndian16(const unsigned char* at) { return static_cast<unsigned>(at[0]) << 8 | at[1]; }

bool IsFrameMarker(int marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool ReadFrame(const unsigned char* segment, std::size_t length, int marker, JpegFrameHeader& header) {
  if (length < 6) return false;
  header.frameMarker = marker;
  header.precision = segment[0];
  header.height = static_cast<int>(BigEndian16(segment + 1));
  header.width = static_cast<int>(BigEndian16(segment + 3));
  header.componentCount = segment[5];
  if (length < 6 + 3 * static_cast<std::size_t>(header.componentCount)) return false;
  for (int c = 0; c < header.componentCount; ++c) {
    const unsigned char* component = segment + 6 + 3 * c;
    if (c < 3) header.sampling[c] = component[1];
    if (component[2] > header.largestQuantisationId) header.largestQuantisationId = component[2];
  }
  return true;
}

bool ReadHuffmanTables(const unsigned char* segment, std::size_t length, JpegFrameHeader& header) {
  std::size_t at = 0;
  while (at < length) {
    if (length - at < 17) return false;
    int id = segment[at] & 0x0F;
    if (id > header.largestHuffmanId) header.largestHuffmanId = id;
    std::size_t symbols = 0;
    for (int i = 1; i <= 16; ++i) symbols += segment[at + i];
    at += 17;
    if (length - at < symbols) return false;
    at += symbols;
  }
  return true;
}

bool ReadQuantisationTables(const unsigned char* segment, std::size_t length, JpegFrameHeader& header) {
  std::size_t at = 0;
  while (at < length) {
    int id = segment[at] & 0x0F;
    std::size_t tableSize = (segment[at] >> 4) != 0 ? 128 : 64;
    if (id > header.largestQuantisationId) header.largestQuantisationId = id;
    if (length - at < 1 + tableSize) return false;
    at += 1 + tableSize;
  }
  return true;
}

bool GoodFactor(int f) { return f == 1 || f == 2 || f == 4; }

}  // namespace

JpegHeaderResult ReadJpegFrameHeader(const unsigned char* data, std::size_t size, JpegFrameHeader& header) {
  header = JpegFrameHeader{};
  if (size < 2) return JpegHeaderResult::Truncated;
  if (data[0] != 0xFF || data[1] != 0xD8) return JpegHeaderResult::Invalid;
  std::size_t at = 2;
  for (;;) {
    if (at >= size) return JpegHeaderResult::Truncated;
    if (data[at] != 0xFF) return JpegHeaderResult::Invalid;
    while (at < size && data[at] == 0xFF) ++at;  // fill bytes
    if (at >= size) return JpegHeaderResult::Truncated;
    int marker = data[at++];
    if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD9) return JpegHeaderResult::Invalid;  // ends before any scan
    if (size - at < 2) return JpegHeaderResult::Truncated;
    std::size_t length = BigEndian16(data + at);
    if (length < 2) return JpegHeaderResult::Invalid;
    if (size - at < length) return JpegHeaderResult::Truncated;
    const unsigned char* segment = data + at + 2;
    std::size_t segmentLength = length - 2;
    if (marker == 0xDA) return header.frameMarker != 0 ? JpegHeaderResult::Complete : JpegHeaderResult::Invalid;
    bool ok = true;
    if (IsFrameMarker(marker)) ok = header.frameMarker == 0 && ReadFrame(segment, segmentLength, marker, header);
    if (marker == 0xC4) ok = ReadHuffmanTables(segment, segmentLength, header);
    if (marker == 0xDB) ok = ReadQuantisationTables(segment, segmentLength, header);
    if (!ok) return JpegHeaderResult::Invalid;
    at += length;
  }
}

bool IsPlayerBaseline(const JpegFrameHeader& header) {
  if (header.frameMarker != 0xC0 || header.precision != 8 || header.componentCount != 3) return false;
  if (header.width <= 0 || header.height <= 0) return false;
  if (!GoodFactor(header.sampling[0] >> 4) || !GoodFactor(header.sampling[0] & 15)) return false;
  if (header.sampling[1] != 0x11 || header.sampling[2] != 0x11) return false;
  return header.largestHuffmanId <= 1 && header.largestQuantisationId <= 3;
}
