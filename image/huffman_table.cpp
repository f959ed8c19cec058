/*
 * Lays Huffman codes out as directly indexed tables, so that decoding is a lookup and not a
 * bit-by-bit search. CountsFit must accept the counts before HuffmanTable::Build, which does no
 * bounds checks of its own. FastHuffmanLookup::Build then queries the finished table to fill its
 * wider one.
 */
#include "image/huffman_table.h"

namespace {

struct Layout {
  int first_level_used;  // entries taken by short codes
  int long_entries;      // second-level entries taken by long codes
};

// A code fills every entry that starts with its bits: a 2-bit code takes 64 first-level entries, a
// 10-bit code 64 second-level ones.
Layout LayoutOf(const uint8_t counts[16]) {
  Layout layout{0, 0};
  for (int length = 1; length <= 8; ++length)
    layout.first_level_used += counts[length - 1] << (8 - length);
  for (int length = 9; length <= 16; ++length)
    layout.long_entries += counts[length - 1] << (16 - length);
  return layout;
}

}  // namespace

int HuffmanTable::CountsFit(const uint8_t counts[16]) {
  Layout layout = LayoutOf(counts);
  // Each second-level table costs one first-level entry for its link; 300 long entries need 2.
  int second_tables = (layout.long_entries + 255) / 256;
  return layout.first_level_used + second_tables <= 256 ? 1 : 0;
}

void HuffmanTable::Build(const uint8_t counts[16], const uint8_t* symbols) {
  m_aFirst.fill(HuffmanEntry{});
  m_vSecond.clear();
  int index = 0;
  const uint8_t* symbol = symbols;
  for (int length = 1; length <= 8; ++length) {
    for (int i = 0; i < counts[length - 1]; ++i, ++symbol) {
      int span = 1 << (8 - length);
      for (int e = 0; e < span; ++e)
        m_aFirst[index + e] = HuffmanEntry{static_cast<uint8_t>(length), *symbol, 0};
      index += span;
    }
  }
  int fill = 256;  // position in the current second-level table; 256 means none open
  for (int length = 9; length <= 16; ++length) {
    for (int i = 0; i < counts[length - 1]; ++i, ++symbol) {
      // Spans only shrink as lengths grow, so fill reaches exactly 256 and no code straddles two
      // tables.
      if (fill == 256) {
        m_vSecond.emplace_back();
        m_aFirst[index++].link = static_cast<uint16_t>(m_vSecond.size());
        fill = 0;
      }
      int span = 1 << (16 - length);
      for (int e = 0; e < span; ++e)
        m_vSecond.back()[fill + e] = HuffmanEntry{static_cast<uint8_t>(length), *symbol, 0};
      fill += span;
    }
  }
}

void FastHuffmanLookup::Build(const HuffmanTable& table, bool ac_class) {
  for (uint32_t index = 0; index < (1u << kBits); ++index) {
    int length = 0;
    int symbol = 0;
    // The six bits below the index are passed as zeros, so a code longer than 10 bits cannot be
    // settled here.
    table.Lookup(index << (16 - kBits), &length, &symbol);
    if (length > kBits) {
      m_aEntries[index] = kUndecided << kKindShift;
      continue;
    }
    int size = ac_class ? (symbol & 15) : symbol;
    // These two symbols carry no coefficient, so they must not be marked as having a value.
    bool plain = ac_class ? (symbol == 0x00 || symbol == 0xF0) : false;
    if (!plain && size <= 16 && length + size <= kBits) {
      // With a 4-bit code and size 3, the value is index bits 5 to 3; 010 extends to 2 - 7 = -5.
      uint32_t bits = (index >> (kBits - length - size)) & ((1u << size) - 1);
      int32_t value = ExtendValue(bits, size);
      m_aEntries[index] = static_cast<uint32_t>(length + size) | (kSymbolAndValue << kKindShift) |
                          (static_cast<uint32_t>(symbol) << 8) |
                          (static_cast<uint32_t>(static_cast<uint16_t>(value)) << 16);
    } else {
      m_aEntries[index] = static_cast<uint32_t>(length) | (kSymbol << kKindShift) |
                          (static_cast<uint32_t>(symbol) << 8);
    }
  }
}
