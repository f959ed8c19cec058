/*
 * Walks the marker segments of a JPEG and notes its frame, table and scan facts in a
 * JpegFrameHeader, without decoding any picture data. One template does the walking for both entry
 * points: the one for memory stops after the first scan header, the one for streams goes on
 * through the scans to the end. The functions at the bottom work only on a header filled in this
 * way, estimating the least scan data a picture needs and deciding whether it fits the player's
 * decoder.
 */
#include "tools/jpeg_frame_header.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Bytes one at a time from memory or from a stream; -1 at the end.
class MemorySource {
 public:
  // Keeps only the pointer, so the bytes must outlive the walk.
  MemorySource(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
  int Next() { return m_at < m_size ? m_data[m_at++] : -1; }
  std::uint64_t Position() const { return m_at; }

 private:
  const unsigned char* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

// Reads from wherever the stream stands and neither rewinds nor closes it. Position() therefore
// counts the bytes read here, not the offset in the file.
class StreamSource {
 public:
  explicit StreamSource(std::FILE* stream) : m_stream(stream) {}
  int Next() {
#ifdef _WIN32
    // The unlocked calls save taking the stream's lock for every byte; no other thread may use the
    // stream during the walk.
    int c = _getc_nolock(m_stream);
#else
    int c = getc_unlocked(m_stream);
#endif
    if (c != EOF) ++m_at;
    return c == EOF ? -1 : c;
  }
  std::uint64_t Position() const { return m_at; }

 private:
  std::FILE* m_stream;
  std::uint64_t m_at = 0;
};

// C4 (Huffman tables), C8 (reserved) and CC (arithmetic coding conditions) lie within the range of
// frame markers but start no frame.
bool IsFrameMarker(int marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

unsigned BigEndian16(const unsigned char* at) { return static_cast<unsigned>(at[0]) << 8 | at[1]; }

// `segment` comes without its two length bytes: six fixed bytes, then three for each component, so
// three components need 15. Header fields are filled before the second length check, and a false
// result can leave them partly set.
bool ReadFrame(const std::vector<unsigned char>& segment, int marker, JpegFrameHeader& header) {
  if (segment.size() < 6) return false;
  header.frameMarker = marker;
  header.precision = segment[0];
  header.height = static_cast<int>(BigEndian16(&segment[1]));
  header.width = static_cast<int>(BigEndian16(&segment[3]));
  header.componentCount = segment[5];
  if (segment.size() < 6 + 3 * static_cast<std::size_t>(header.componentCount)) return false;
  for (int c = 0; c < header.componentCount; ++c) {
    const unsigned char* component = &segment[6 + 3 * static_cast<std::size_t>(c)];
    // Ids and sampling factors are kept for the first three components only, though the count byte
    // can say up to 255. The quantisation table number below is looked at for each of them.
    if (c < 3) {
      header.componentIds[c] = component[0];
      header.sampling[c] = component[1];
    }
    // Shared with ReadQuantisationTables, so the largest number counts whether a table is defined
    // or merely referred to.
    if (component[2] > header.largestQuantisationId) header.largestQuantisationId = component[2];
  }
  return true;
}

// One segment can hold several tables, each made of an id byte, 16 counts and as many symbols as
// the counts add up to. Counts adding up to 12 make a table of 17 + 12 = 29 bytes.
bool ReadHuffmanTables(const std::vector<unsigned char>& segment, JpegFrameHeader& header) {
  std::size_t at = 0, length = segment.size();
  while (at < length) {
    if (length - at < 17) return false;
    // The upper half of the byte, which tells DC from AC tables, is dropped: 0x01 and 0x11 both
    // count as table 1.
    int id = segment[at] & 0x0F;
    if (id > header.largestHuffmanId) header.largestHuffmanId = id;
    std::size_t symbols = 0;
    for (int i = 1; i <= 16; ++i) symbols += segment[at + static_cast<std::size_t>(i)];
    at += 17;
    // Compared as what is left, not as `at + symbols`; `at` cannot exceed `length` here, so the
    // unsigned subtraction does not wrap.
    if (length - at < symbols) return false;
    at += symbols;
  }
  return true;
}

bool ReadQuantisationTables(const std::vector<unsigned char>& segment, JpegFrameHeader& header) {
  std::size_t at = 0, length = segment.size();
  while (at < length) {
    int id = segment[at] & 0x0F;
    // A nonzero upper half means 16-bit entries, so 64 of them take 128 bytes. With its id byte an
    // 8-bit table takes 65.
    std::size_t tableSize = (segment[at] >> 4) != 0 ? 128 : 64;
    if (id > header.largestQuantisationId) header.largestQuantisationId = id;
    if (length - at < 1 + tableSize) return false;
    at += 1 + tableSize;
  }
  return true;
}

void ReadApplication(const std::vector<unsigned char>& segment, int marker,
                     JpegFrameHeader& header) {
  if (marker == 0xE0 && segment.size() >= 5 && std::memcmp(segment.data(), "JFIF\0", 5) == 0)
    header.jfifMarker = true;
  // The transform byte follows the five letters and six bytes of version and flags, hence index 11
  // and at least 12 bytes.
  if (marker == 0xEE && segment.size() >= 12 && std::memcmp(segment.data(), "Adobe", 5) == 0) {
    header.adobeMarker = true;
    header.adobeTransform = segment[11];
  }
}

void ReadScanHeader(const std::vector<unsigned char>& segment, JpegFrameHeader& header) {
  ++header.scanCount;
  // Later scans are only counted; which components a scan holds is asked of the first one alone.
  if (header.scanCount != 1 || segment.empty()) return;
  const std::size_t count = segment[0];
  if (count != 3 || header.componentCount != 3 || segment.size() < 1 + 2 * count) return;
  bool seen[3] = {false, false, false};
  for (std::size_t i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) {
      // Each entry of the scan claims one component not yet claimed. With frame ids 1, 2, 3 a scan
      // listing 1, 1, 2 leaves the third unclaimed and so does not pass.
      if (segment[1 + 2 * i] == header.componentIds[c] && !seen[c]) {
        seen[c] = true;
        break;
      }
    }
  }
  header.firstScanHasAllComponents = seen[0] && seen[1] && seen[2];
}

// Walks entropy-coded data up to the marker that ends it, which is returned (-1 at the end of
// the data). Restart markers and stuffed bytes belong to the data.
template <typename Source>
int SkipEntropyData(Source& source, JpegFrameHeader& header) {
  for (;;) {
    int c = source.Next();
    if (c < 0) return -1;
    if (c != 0xFF) {
      ++header.scanBytes;
      continue;
    }
    int next;
    do next = source.Next();
    while (next == 0xFF);
    if (next < 0) return -1;
    // A stuffed FF 00 or a restart marker adds one to the count, not two. The bytes 12 FF 00 34 FF
    // D9 give a count of 3 and return D9.
    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
      ++header.scanBytes;
      continue;
    }
    return next;
  }
}

// Before the first scan header, bad data gives Invalid and an early end Truncated. After it both
// give Complete, because the frame is known by then; `strayData`, `endMarker` and `endsInScan`
// tell how the walk ended.
template <typename Source>
JpegHeaderResult Walk(Source& source, JpegFrameHeader& header, bool throughScans) {
  header = JpegFrameHeader{};
  auto done = [&](JpegHeaderResult result) {
    header.length = source.Position();
    return result;
  };
  int first = source.Next(), second = source.Next();
  // A single FF could still be the start of a JPEG and counts as cut short; any other single byte
  // cannot.
  if (second < 0)
    return done(first < 0 || first == 0xFF ? JpegHeaderResult::Truncated
                                           : JpegHeaderResult::Invalid);
  if (first != 0xFF || second != 0xD8) return done(JpegHeaderResult::Invalid);
  std::vector<unsigned char> segment;
  int pending = -1;  // a marker that ended the previous scan
  for (;;) {
    // SkipEntropyData has already consumed this marker, so it is taken over once instead of
    // searching for another FF.
    int marker = pending;
    pending = -1;
    if (marker < 0) {
      int c = source.Next();
      if (c < 0)
        return done(header.scanCount > 0 ? JpegHeaderResult::Complete
                                         : JpegHeaderResult::Truncated);
      if (c != 0xFF) {
        header.strayData = header.scanCount > 0;
        return done(header.scanCount > 0 ? JpegHeaderResult::Complete : JpegHeaderResult::Invalid);
      }
      do marker = source.Next();
      while (marker == 0xFF);  // fill bytes
      if (marker < 0)
        return done(header.scanCount > 0 ? JpegHeaderResult::Complete
                                         : JpegHeaderResult::Truncated);
    }
    // These markers carry no length, so reading one would swallow the bytes of the next segment.
    if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker < 0xC0) {  // no marker has such a code
      header.strayData = header.scanCount > 0;
      return done(header.scanCount > 0 ? JpegHeaderResult::Complete : JpegHeaderResult::Invalid);
    }
    if (marker == 0xD9) {
      header.endMarker = true;
      return done(header.scanCount > 0 ? JpegHeaderResult::Complete : JpegHeaderResult::Invalid);
    }
    int high = source.Next(), low = source.Next();
    // Testing `low` is enough: once the source has ended it keeps giving -1, so a failed `high`
    // makes `low` fail too.
    if (low < 0)
      return done(header.scanCount > 0 ? JpegHeaderResult::Complete : JpegHeaderResult::Truncated);
    const std::size_t length = static_cast<std::size_t>(high << 8 | low);
    // The length counts its own two bytes: 17 stands for 15 bytes of content, and less than 2 is
    // impossible.
    if (length < 2) {
      header.strayData = header.scanCount > 0;
      return done(header.scanCount > 0 ? JpegHeaderResult::Complete : JpegHeaderResult::Invalid);
    }
    segment.resize(length - 2);
    for (unsigned char& byte : segment) {
      int c = source.Next();
      if (c < 0)
        return done(header.scanCount > 0 ? JpegHeaderResult::Complete
                                         : JpegHeaderResult::Truncated);
      byte = static_cast<unsigned char>(c);
    }
    if (marker == 0xDA) {
      if (header.frameMarker == 0) return done(JpegHeaderResult::Invalid);
      ReadScanHeader(segment, header);
      if (!throughScans) return done(JpegHeaderResult::Complete);
      pending = SkipEntropyData(source, header);
      if (pending < 0) {
        header.endsInScan = true;
        return done(JpegHeaderResult::Complete);
      }
      continue;
    }
    bool ok = true;
    // A second frame header is refused before ReadFrame runs, so the values of the first one stay.
    // Segments matched by none of these tests are passed over.
    if (IsFrameMarker(marker)) ok = header.frameMarker == 0 && ReadFrame(segment, marker, header);
    if (marker == 0xC4) ok = ReadHuffmanTables(segment, header);
    if (marker == 0xDB) ok = ReadQuantisationTables(segment, header);
    if (marker == 0xE0 || marker == 0xEE) ReadApplication(segment, marker, header);
    if (!ok) {
      header.strayData = header.scanCount > 0;
      return done(header.scanCount > 0 ? JpegHeaderResult::Complete : JpegHeaderResult::Invalid);
    }
  }
}

bool GoodFactor(int f) { return f == 1 || f == 2 || f == 4; }

bool Refuse(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

}  // namespace

JpegHeaderResult ReadJpegFrameHeader(const unsigned char* data, std::size_t size,
                                     JpegFrameHeader& header) {
  MemorySource source(data, size);
  return Walk(source, header, false);
}

JpegHeaderResult ReadJpegStructure(std::FILE* stream, JpegFrameHeader& header) {
  StreamSource source(stream);
  return Walk(source, header, true);
}

// The order matters: a JFIF marker settles it, then the Adobe transform, and only without either
// do the component ids 'R', 'G', 'B' decide.
bool IsYCbCr(const JpegFrameHeader& header) {
  if (header.jfifMarker) return true;
  if (header.adobeMarker) return header.adobeTransform != 0;
  return !(header.componentIds[0] == 'R' && header.componentIds[1] == 'G' &&
           header.componentIds[2] == 'B');
}

std::uint64_t SmallestScanBytes(const JpegFrameHeader& header) {
  // Sequential Huffman scans spend at least a DC code and an end-of-block code on each block;
  // progressive ones at least the DC code. Arithmetic coding can spend less than a bit.
  const int bitsPerBlock = header.frameMarker == 0xC0 || header.frameMarker == 0xC1 ? 2
                           : header.frameMarker == 0xC2                             ? 1
                                                                                    : 0;
  // Starting at 1 keeps the divisions below from dividing by zero when the stored factors are
  // zero.
  int hMax = 1, vMax = 1;
  const int count = header.componentCount < 3 ? header.componentCount : 3;
  for (int c = 0; c < count; ++c) {
    hMax = std::max(hMax, header.sampling[c] >> 4);
    vMax = std::max(vMax, header.sampling[c] & 15);
  }
  const std::uint64_t mcuColumns =
      (static_cast<std::uint64_t>(header.width) + 8 * hMax - 1) / (8 * hMax);
  const std::uint64_t mcuRows =
      (static_cast<std::uint64_t>(header.height) + 8 * vMax - 1) / (8 * vMax);
  std::uint64_t blocksPerMcu = 0;
  for (int c = 0; c < count; ++c)
    blocksPerMcu +=
        static_cast<std::uint64_t>((header.sampling[c] >> 4) * (header.sampling[c] & 15));
  // Rounded up to whole bytes. A baseline picture of 800 x 600 with factors 0x22, 0x11, 0x11 has
  // 50 x 38 units of 6 blocks, so 22800 bits or 2850 bytes.
  return (mcuColumns * mcuRows * blocksPerMcu * static_cast<std::uint64_t>(bitsPerBlock) + 7) / 8;
}

// The first test that fails gives the reason, and `why` may be null. The component count is
// checked before the colours and sampling, which rely on three filled entries.
bool IsPlayerBaseline(const JpegFrameHeader& header, std::string* why) {
  if (header.frameMarker != 0xC0) return Refuse(why, "not a baseline JPEG");
  if (header.precision != 8)
    return Refuse(why, "its samples have " + std::to_string(header.precision) + " bits, not 8");
  if (header.componentCount != 3) {
    return Refuse(why,
                  "it has " + std::to_string(header.componentCount) + " colour components, not 3");
  }
  if (!IsYCbCr(header)) return Refuse(why, "its colours are stored as RGB, not YCbCr");
  if (header.width <= 0 || header.height <= 0) return Refuse(why, "its frame header gives no size");
  if (!GoodFactor(header.sampling[0] >> 4) || !GoodFactor(header.sampling[0] & 15) ||
      header.sampling[1] != 0x11 || header.sampling[2] != 0x11) {
    return Refuse(why, "its sampling factors are not ones the player's decoder handles");
  }
  if (header.largestHuffmanId > 1 || header.largestQuantisationId > 3)
    return Refuse(why, "it uses tables beyond the player's");
  // Further scans show only in a header from ReadJpegStructure; ReadJpegFrameHeader stops at the
  // first, so its count does not go past 1.
  if (header.scanCount != 1 || !header.firstScanHasAllComponents) {
    return Refuse(why, "its colours are not in one interleaved scan");
  }
  return true;
}
