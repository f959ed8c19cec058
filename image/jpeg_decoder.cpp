#include "image/jpeg_decoder.h"

#include <cstring>

#include "image/idct.h"
#include "image/image_kernels.h"

namespace {

// Natural (row-major) position of each zig-zag index.
constexpr uint8_t kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr uint64_t kMaxBlockBytes = 0xFFFFFFFFull;

int Log2Floor(int value) {
  int halvings = 0;
  while (value > 0) {
    value >>= 1;
    ++halvings;
  }
  return halvings - 1;
}

bool IsFrameMarker(int code) {
  return code >= 0xC1 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// The bit buffer of the scan loop stays in registers only if none of its helpers is left out of
// line with the buffer's address.
#if defined(__GNUC__)
#define BRONTAVEL_ALWAYS_INLINE __attribute__((always_inline))
#else
#define BRONTAVEL_ALWAYS_INLINE
#endif

// Clears the 64 coefficients of a block. Stores of 32 bytes stay plain vector stores; one
// memset of 128 bytes becomes a string instruction with a slow start.
inline void ClearBlock(int16_t* block) {
  for (int i = 0; i < 64; i += 16) std::memset(block + i, 0, 32);
}

int16_t Product16(int a, int b) { return static_cast<int16_t>(static_cast<uint32_t>(a * b)); }

}  // namespace

std::string DescribeRestartFault(const RestartFault& fault) {
  char text[64];
  std::snprintf(text, sizeof(text), "Going Out value=%04X rs_int=%d", fault.value, fault.interval);
  return text;
}

JpegDecoder::JpegDecoder(std::FILE* stream, uint32_t capacity) : BitReader(stream, capacity) {}

int JpegDecoder::DecodeStream() {
  if (!IsReady()) return Fail(JpegFailure::kNoMemory);
  for (;;) {
    if (ReadBits(8) != 0xFF) break;
    int code = static_cast<int>(ReadBits(8));
    if (code == 0xD9) break;
    switch (code) {
      case 0xC0:
        if (!ReadFrameHeader()) return 0;
        break;
      case 0xC4:
        if (!ReadHuffmanTables()) return 0;
        break;
      case 0xD0:
      case 0xD1:
      case 0xD2:
      case 0xD3:
      case 0xD4:
      case 0xD5:
      case 0xD6:
      case 0xD7: {
        int length = static_cast<int>(ReadBits(16));
        ReadBits(16);
        if (length > 4) SkipBytes(length - 4);
        int next_length = static_cast<int>(ReadBits(16));
        SkipBytes(next_length - 2);
        break;
      }
      case 0xD8:
        break;
      case 0xDA:
        EnterEntropyData();
        if (!ReadScanHeader()) return 0;
        if (!DecodeScan()) return 0;
        AlignToByte();
        break;
      case 0xDB:
        if (!ReadQuantisationTables()) return 0;
        break;
      case 0xDD: {
        int length = static_cast<int>(ReadBits(16));
        m_iRestartInterval = static_cast<int>(ReadBits(16));
        if (length > 4) SkipBytes(length - 4);
        break;
      }
      default: {
        if (IsFrameMarker(code)) m_iSkippedFrameCode = code;
        int length = static_cast<int>(ReadBits(16));
        SkipBytes(length - 2);
        break;
      }
    }
  }
  if (m_vComponents.empty()) return Fail(JpegFailure::kNoFrame);
  return 1;
}

int JpegDecoder::GetChromaReplication(int* h, int* v) const {
  if (m_vComponents.size() < 3) return 0;
  const FrameComponent& luma = m_vComponents[0];
  const FrameComponent& cb = m_vComponents[1];
  const FrameComponent& cr = m_vComponents[2];
  if (cb.m_bH != cr.m_bH || cb.m_bV != cr.m_bV) return 0;
  if (luma.m_bH % cb.m_bH != 0 || luma.m_bV % cb.m_bV != 0) return 0;
  *h = luma.m_bH / cb.m_bH;
  *v = luma.m_bV / cb.m_bV;
  return 1;
}

int JpegDecoder::ReadFrameHeader() {
  ReadBits(16);
  m_iPrecision = static_cast<int>(ReadBits(8));
  m_iHeight = static_cast<int>(ReadBits(16));
  m_iWidth = static_cast<int>(ReadBits(16));
  m_iComponentCount = static_cast<int>(ReadBits(8));
  // A later frame header replaces the earlier one and its planes.
  m_vComponents.clear();
  m_iScanComponentCount = 0;
  std::vector<FrameComponent> components(static_cast<std::size_t>(m_iComponentCount));
  int h_max = 0, v_max = 0;
  bool factors_valid = true;
  bool tables_valid = true;
  for (FrameComponent& component : components) {
    component.m_bId = static_cast<uint8_t>(ReadBits(8));
    component.m_bH = static_cast<uint8_t>(ReadBits(4));
    component.m_bV = static_cast<uint8_t>(ReadBits(4));
    component.m_bQuantTable = static_cast<uint8_t>(ReadBits(8));
    auto valid = [](int f) { return f == 1 || f == 2 || f == 4; };
    factors_valid = factors_valid && valid(component.m_bH) && valid(component.m_bV);
    // There are four quantisation tables; another number would name memory past them.
    tables_valid = tables_valid && component.m_bQuantTable <= 3;
    if (component.m_bH > h_max) h_max = component.m_bH;
    if (component.m_bV > v_max) v_max = component.m_bV;
  }
  if (m_iComponentCount < 3) return Fail(JpegFailure::kTooFewComponents);
  if (!factors_valid) return Fail(JpegFailure::kBadSampling);
  if (!tables_valid) return Fail(JpegFailure::kBadTable);
  // Without a size (it would come from a later DNL segment) there is no picture to build.
  if (m_iWidth == 0 || m_iHeight == 0) return Fail(JpegFailure::kNoFrame);

  m_iMcuColumns = ((m_iWidth + h_max - 1) / h_max + 7) / 8;
  m_iMcuRows = ((m_iHeight + v_max - 1) / v_max + 7) / 8;
  uint64_t total = 0;
  for (FrameComponent& component : components) {
    component.m_iBlocksPerMcu = component.m_bH * component.m_bV;
    component.m_iLog2H = Log2Floor(component.m_bH);
    component.m_iLog2V = Log2Floor(component.m_bV);
    component.m_iPlaneWidth = m_iMcuColumns * (1 << component.m_iLog2H) * 8;
    component.m_iPlaneHeight = m_iMcuRows * (1 << component.m_iLog2V) * 8;
    uint64_t bytes = static_cast<uint64_t>(component.m_iPlaneWidth) *
                     static_cast<uint64_t>(component.m_iPlaneHeight);
    total += bytes;
    if (bytes > kMaxBlockBytes || total > m_uPlaneMemoryLimit) return Fail(JpegFailure::kNoMemory);
  }
  for (FrameComponent& component : components) {
    std::size_t bytes = static_cast<std::size_t>(component.m_iPlaneWidth) *
                        static_cast<std::size_t>(component.m_iPlaneHeight);
    uint8_t* plane = AllocateLargeBlock(bytes, m_bClearPlanes);
    if (!plane) return Fail(JpegFailure::kNoMemory);
    component.m_pPlane.reset(plane);
  }
  m_vComponents = std::move(components);
  return 1;
}

int JpegDecoder::ReadQuantisationTables() {
  int remaining = static_cast<int>(ReadBits(16)) - 2;
  while (remaining > 0) {
    uint32_t precision = ReadBits(4);
    uint32_t table = ReadBits(4);
    if (precision > 1 || table > 3) return Fail(JpegFailure::kBadTable);
    remaining -= precision ? 129 : 65;
    for (int i = 0; i < 64; ++i) {
      m_aQuant[table][i] = static_cast<int16_t>(ReadBits(precision ? 16 : 8));
    }
  }
  return 1;
}

int JpegDecoder::ReadHuffmanTables() {
  int remaining = static_cast<int>(ReadBits(16)) - 2;
  while (remaining > 0) {
    uint32_t table_class = ReadBits(4);
    uint32_t identifier = ReadBits(4);
    if (table_class > 1 || identifier > 1) return Fail(JpegFailure::kBadTable);
    uint8_t counts[16];
    int total = 0;
    for (int i = 0; i < 16; ++i) {
      counts[i] = static_cast<uint8_t>(ReadBits(8));
      total += counts[i];
    }
    remaining -= 17 + total;
    if (!HuffmanTable::CountsFit(counts)) return Fail(JpegFailure::kBadTable);
    uint8_t symbols[16 * 255];
    for (int i = 0; i < total; ++i) symbols[i] = static_cast<uint8_t>(ReadBits(8));
    (table_class == 0 ? m_aDcTables : m_aAcTables)[identifier].Build(counts, symbols);
  }
  return 1;
}

int JpegDecoder::ReadScanHeader() {
  ReadBits(16);
  int count = static_cast<int>(ReadBits(8));
  if (m_vComponents.empty()) return Fail(JpegFailure::kNotBaseline);
  if (count == 0 || count > 4) return Fail(JpegFailure::kBadScanHeader);
  m_iScanComponentCount = 0;
  for (int i = 0; i < count; ++i) {
    uint32_t id = ReadBits(8);
    uint32_t dc_table = ReadBits(4);
    uint32_t ac_table = ReadBits(4);
    FrameComponent* found = nullptr;
    for (FrameComponent& component : m_vComponents) {
      if (component.m_bId == id) {
        found = &component;
        break;
      }
    }
    if (!found || dc_table > 1 || ac_table > 1) return Fail(JpegFailure::kBadScanHeader);
    found->m_bDcTable = static_cast<uint8_t>(dc_table);
    found->m_bAcTable = static_cast<uint8_t>(ac_table);
    m_apScanComponents[m_iScanComponentCount++] = found;
  }
  ReadBits(8);
  ReadBits(8);
  ReadBits(4);
  ReadBits(4);
  return 1;
}

int JpegDecoder::DecodeScan() {
  return m_bReferenceMode ? DecodeScanReference() : DecodeScanFast();
}

// 1 when a restart marker came, 0 (with the fault noted) when the scan has to be abandoned.
int JpegDecoder::ReadRestartMarker() {
  uint32_t value = ReadBits(16);
  if (value < 0xFFD0 || value > 0xFFD7) {
    // A long run of bad markers would otherwise grow the list without bound; the first few
    // tell the story.
    if (m_vRestartFaults.size() < kMaxRestartFaults)
      m_vRestartFaults.push_back(RestartFault{value, m_iRestartInterval});
    return 0;
  }
  return 1;
}

int JpegDecoder::DecodeBlockReference(FrameComponent& component, int16_t* block) {
  const int16_t* quant = m_aQuant[component.m_bQuantTable];
  auto decode_symbol = [this](const HuffmanTable& table) {
    int length = 0, symbol = 0;
    table.Lookup(m_uBitBuffer >> 16, &length, &symbol);
    ReadBits(length);
    return symbol;
  };
  int size = decode_symbol(m_aDcTables[component.m_bDcTable]);
  // The bit reader hands out at most 16 bits at a time; a larger size is no valid difference.
  if (size > 16) return Fail(JpegFailure::kCorruptData);
  int32_t difference = ExtendValue(ReadBits(size), size);
  component.m_iDcPredictor = static_cast<int16_t>(component.m_iDcPredictor + difference);
  block[0] = Product16(quant[0], component.m_iDcPredictor);
  const HuffmanTable& ac = m_aAcTables[component.m_bAcTable];
  int k = 0;
  for (;;) {
    int symbol = decode_symbol(ac);
    if (symbol == 0x00) break;
    if (symbol == 0xF0) {
      k += 16;
      // Zero runs past the end of the block could otherwise go on for ever on a stream of zeros.
      if (k > 63) return Fail(JpegFailure::kCorruptData);
      continue;
    }
    k += (symbol >> 4) + 1;
    if (k > 63) return Fail(JpegFailure::kCorruptData);
    int bits = symbol & 15;
    int32_t value = ExtendValue(ReadBits(bits), bits);
    block[kZigZag[k]] = Product16(quant[k], value);
    if (k == 63) break;
  }
  return 1;
}

int JpegDecoder::DecodeScanReference() {
  for (FrameComponent& component : m_vComponents) component.m_iDcPredictor = 0;
  int since_restart = 0;
  for (int row = 0; row < m_iMcuRows; ++row) {
    for (int column = 0; column < m_iMcuColumns; ++column) {
      for (int s = 0; s < m_iScanComponentCount; ++s) {
        FrameComponent& component = *m_apScanComponents[s];
        for (int by = 0; by < component.m_bV; ++by) {
          for (int bx = 0; bx < component.m_bH; ++bx) {
            int16_t block[64] = {};
            if (!DecodeBlockReference(component, block)) return 0;
            block[0] = static_cast<int16_t>(block[0] + 1024);
            std::size_t x =
                static_cast<std::size_t>(column * (1 << component.m_iLog2H) * 8 + bx * 8);
            std::size_t y = static_cast<std::size_t>(row * (1 << component.m_iLog2V) * 8 + by * 8);
            IdctStoreScalar(block,
                            component.m_pPlane.get() +
                                y * static_cast<std::size_t>(component.m_iPlaneWidth) + x,
                            component.m_iPlaneWidth);
          }
        }
      }
      if (++since_restart == m_iRestartInterval) {
        AlignToByte();
        bool last = row == m_iMcuRows - 1 && column == m_iMcuColumns - 1;
        if (!last && !ReadRestartMarker()) return 1;
        for (FrameComponent& component : m_vComponents) component.m_iDcPredictor = 0;
        since_restart = 0;
      }
    }
  }
  return 1;
}

int JpegDecoder::DecodeScanFast() {
  // Wider lookups for the tables this scan uses, derived from the two-level tables.
  FastHuffmanLookup fast_dc[2], fast_ac[2];
  bool built_dc[2] = {false, false}, built_ac[2] = {false, false};
  for (int s = 0; s < m_iScanComponentCount; ++s) {
    const FrameComponent& component = *m_apScanComponents[s];
    if (!built_dc[component.m_bDcTable]) {
      fast_dc[component.m_bDcTable].Build(m_aDcTables[component.m_bDcTable], false);
      built_dc[component.m_bDcTable] = true;
    }
    if (!built_ac[component.m_bAcTable]) {
      fast_ac[component.m_bAcTable].Build(m_aAcTables[component.m_bAcTable], true);
      built_ac[component.m_bAcTable] = true;
    }
  }
  const ImageKernels& kernels = GetImageKernels();
  // Per scan component and zig-zag index: the natural place (high half) and the quantiser.
  uint32_t coefficient_places[4][64];
  for (int s = 0; s < m_iScanComponentCount; ++s) {
    const int16_t* quant = m_aQuant[m_apScanComponents[s]->m_bQuantTable];
    for (int k = 0; k < 64; ++k) {
      coefficient_places[s][k] =
          (static_cast<uint32_t>(kZigZag[k]) << 16) | static_cast<uint16_t>(quant[k]);
    }
  }

  // Two coefficient buffers: the block being decoded, and the one waiting to be transformed
  // together with the next block that needs the full transform.
  alignas(32) int16_t coefficients[2][64] = {};
  int current = 0;
  struct Pending {
    int16_t* block = nullptr;
    uint8_t* out = nullptr;
    std::ptrdiff_t stride = 0;
  } pending;
  auto flush_pending = [&pending, &kernels]() {
    if (!pending.block) return;
    kernels.idct(pending.block, pending.out, pending.stride);
    ClearBlock(pending.block);
    pending.block = nullptr;
  };

  for (FrameComponent& component : m_vComponents) component.m_iDcPredictor = 0;
  int since_restart = 0;
  // The bit buffer and the read position live in locals so that they stay in registers; only a
  // refill that meets a 0xFF byte or the end of the read buffer goes through the reader.
  WideState taken = TakeWideState();
  uint64_t bits = taken.bits;
  int count = taken.count;
  ByteWindow window = TakeWindow();
  // A refill tops the buffer up to 56 to 63 bits from the next 8 bytes without a branch on how
  // many it holds (where that branch goes changes every few symbols, and it is mispredicted);
  // near a 0xFF byte or the end of the read buffer it goes byte by byte to at least 49. Bits
  // past the count are those of the next byte, so ORing them in again later is harmless.
  auto refill = [this, &bits, &count, &window]() BRONTAVEL_ALWAYS_INLINE {
    if (__builtin_expect(window.end - window.next >= 8, 1)) {
      uint64_t word;
      std::memcpy(&word, window.next, 8);
      // No 0xFF among the next 8 bytes: they go in as they are.
      uint64_t inverted = ~word;
      if (__builtin_expect(
              ((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) == 0, 1)) {
        bits |= __builtin_bswap64(word) >> count;
        window.next += (63 - count) >> 3;
        count |= 56;
        return;
      }
    }
    if (count > 48) return;
    ReturnWindow(window.next);
    while (count <= 48) {
      bits |= static_cast<uint64_t>(NextByte()) << (56 - count);
      count += 8;
    }
    window = TakeWindow();
  };
  auto consume = [&bits, &count](int n) BRONTAVEL_ALWAYS_INLINE {
    bits <<= n;
    count -= n;
  };
  auto take = [&bits, &consume](int n) BRONTAVEL_ALWAYS_INLINE -> uint32_t {
    if (n == 0) return 0;
    uint32_t value = static_cast<uint32_t>(bits >> (64 - n));
    consume(n);
    return value;
  };
  auto fail = [this, &flush_pending, &window](JpegFailure failure) {
    flush_pending();
    ReturnWindow(window.next);
    return Fail(failure);
  };

  for (int row = 0; row < m_iMcuRows; ++row) {
    for (int column = 0; column < m_iMcuColumns; ++column) {
      for (int s = 0; s < m_iScanComponentCount; ++s) {
        FrameComponent& component = *m_apScanComponents[s];
        const int16_t* quant = m_aQuant[component.m_bQuantTable];
        const FastHuffmanLookup& dc_lookup = fast_dc[component.m_bDcTable];
        const FastHuffmanLookup& ac_lookup = fast_ac[component.m_bAcTable];
        const HuffmanTable& dc_table = m_aDcTables[component.m_bDcTable];
        const HuffmanTable& ac_table = m_aAcTables[component.m_bAcTable];
        const std::ptrdiff_t stride = component.m_iPlaneWidth;
        uint8_t* mcu_origin = component.m_pPlane.get() +
                              static_cast<std::size_t>(row * (1 << component.m_iLog2V) * 8) *
                                  static_cast<std::size_t>(stride) +
                              static_cast<std::size_t>(column * (1 << component.m_iLog2H) * 8);
        for (int by = 0; by < component.m_bV; ++by) {
          for (int bx = 0; bx < component.m_bH; ++bx) {
            int16_t* block = coefficients[current];
            // DC difference.
            refill();
            uint32_t entry =
                dc_lookup[static_cast<uint32_t>(bits >> (64 - FastHuffmanLookup::kBits))];
            int32_t difference;
            if (FastHuffmanLookup::HasValue(entry)) {
              consume(FastHuffmanLookup::Consumed(entry));
              difference = static_cast<int16_t>(entry >> 16);
            } else {
              int length, size;
              if (FastHuffmanLookup::KindOf(entry) == FastHuffmanLookup::kSymbol) {
                length = FastHuffmanLookup::Consumed(entry);
                size = static_cast<int>((entry >> 8) & 0xFF);
              } else {
                dc_table.Lookup(static_cast<uint32_t>(bits >> 48), &length, &size);
              }
              consume(length);
              if (size > 16) return fail(JpegFailure::kCorruptData);
              difference = ExtendValue(take(size), size);
            }
            component.m_iDcPredictor = static_cast<int16_t>(component.m_iDcPredictor + difference);
            block[0] = Product16(quant[0], component.m_iDcPredictor);
            // AC coefficients.
            bool dc_only = true;
            int k = 0;
            const uint32_t* places = coefficient_places[s];
            // A refill leaves at least 49 bits: enough for a short coefficient from the wide
            // lookup (at most 10 bits) and any symbol after it, so on the common path one
            // refill serves two symbols.
            for (;;) {
              refill();
              entry = ac_lookup[static_cast<uint32_t>(bits >> (64 - FastHuffmanLookup::kBits))];
              if (__builtin_expect(FastHuffmanLookup::HasValue(entry), 1)) {
                consume(FastHuffmanLookup::Consumed(entry));
                k += static_cast<int>((entry >> 12) & 15) + 1;
                dc_only = false;
                // One test for both ends: past the block is corrupt, the last place ends it.
                if (__builtin_expect(k >= 63, 0)) {
                  if (k > 63) return fail(JpegFailure::kCorruptData);
                  block[places[63] >> 16] = Product16(static_cast<int16_t>(places[63]),
                                                      static_cast<int16_t>(entry >> 16));
                  break;
                }
                block[places[k] >> 16] =
                    Product16(static_cast<int16_t>(places[k]), static_cast<int16_t>(entry >> 16));
                entry = ac_lookup[static_cast<uint32_t>(bits >> (64 - FastHuffmanLookup::kBits))];
                if (__builtin_expect(FastHuffmanLookup::HasValue(entry), 1)) {
                  consume(FastHuffmanLookup::Consumed(entry));
                  k += static_cast<int>((entry >> 12) & 15) + 1;
                  if (__builtin_expect(k >= 63, 0)) {
                    if (k > 63) return fail(JpegFailure::kCorruptData);
                    block[places[63] >> 16] = Product16(static_cast<int16_t>(places[63]),
                                                        static_cast<int16_t>(entry >> 16));
                    break;
                  }
                  block[places[k] >> 16] =
                      Product16(static_cast<int16_t>(places[k]), static_cast<int16_t>(entry >> 16));
                  continue;
                }
              }
              int length, symbol;
              if (FastHuffmanLookup::KindOf(entry) == FastHuffmanLookup::kSymbol) {
                length = FastHuffmanLookup::Consumed(entry);
                symbol = static_cast<int>((entry >> 8) & 0xFF);
              } else {
                ac_table.Lookup(static_cast<uint32_t>(bits >> 48), &length, &symbol);
              }
              consume(length);
              if (symbol == 0x00) break;
              if (symbol == 0xF0) {
                k += 16;
                if (k > 63) return fail(JpegFailure::kCorruptData);
                continue;
              }
              k += (symbol >> 4) + 1;
              if (k > 63) return fail(JpegFailure::kCorruptData);
              int size = symbol & 15;
              block[places[k] >> 16] =
                  Product16(static_cast<int16_t>(places[k]), ExtendValue(take(size), size));
              dc_only = false;
              if (k == 63) break;
            }
            block[0] = static_cast<int16_t>(block[0] + 1024);
            uint8_t* out = mcu_origin +
                           static_cast<std::size_t>(by * 8) * static_cast<std::size_t>(stride) +
                           static_cast<std::size_t>(bx * 8);
            if (dc_only) {
              // Only a scan that names one component twice writes a place again; there the
              // blocks must land in decoding order. Other blocks never overlap.
              if (pending.out == out) flush_pending();
              uint8_t sample = IdctDcOnlySample(block[0]);
              for (int line = 0; line < 8; ++line) std::memset(out + line * stride, sample, 8);
              block[0] = 0;
              continue;
            }
            if (pending.block) {
              kernels.idct_pair(pending.block, pending.out, pending.stride, block, out, stride);
              ClearBlock(pending.block);
              ClearBlock(block);
              pending.block = nullptr;
              continue;
            }
            pending = Pending{block, out, stride};
            current ^= 1;
          }
        }
      }
      if (++since_restart == m_iRestartInterval) {
        flush_pending();
        ReturnWindow(window.next);
        ReturnWideState(WideState{bits, count});
        AlignToByte();
        bool last = row == m_iMcuRows - 1 && column == m_iMcuColumns - 1;
        if (!last && !ReadRestartMarker()) return 1;
        for (FrameComponent& component : m_vComponents) component.m_iDcPredictor = 0;
        since_restart = 0;
        taken = TakeWideState();
        bits = taken.bits;
        count = taken.count;
        window = TakeWindow();
      }
    }
  }
  flush_pending();
  ReturnWindow(window.next);
  ReturnWideState(WideState{bits, count});
  return 1;
}
