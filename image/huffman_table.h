#pragma once
// One Huffman table as two-level lookup: the next 8 bits index the first level; a code longer
// than 8 bits links to a second-level table indexed by the 8 bits after them. An entry that no
// code reaches is empty: length 0, symbol 0.

#include <array>
#include <cstdint>
#include <vector>

struct HuffmanEntry {
  uint8_t length = 0;  // 1 to 16 for a leaf, 0 for empty or link
  uint8_t symbol = 0;
  uint16_t link = 0;  // 1 + index of the second-level table, 0 for a leaf or empty
};

class HuffmanTable {
 public:
  HuffmanTable() = default;

  // 0 when the codes of these counts do not fit into the lookup tables.
  static int CountsFit(const uint8_t counts[16]);
  // Builds from counts L1..L16 and the symbols in order; the counts must fit.
  void Build(const uint8_t counts[16], const uint8_t* symbols);

  // Code length (0 for empty) and symbol for the next 16 bits of the stream.
  void Lookup(uint32_t next16, int* length, int* symbol) const {
    const HuffmanEntry& first = m_aFirst[next16 >> 8];
    if (first.link == 0) {
      *length = first.length;
      *symbol = first.symbol;
      return;
    }
    const HuffmanEntry& second = m_vSecond[first.link - 1][next16 & 0xFF];
    *length = second.length;
    *symbol = second.symbol;
  }

 private:
  std::array<HuffmanEntry, 256> m_aFirst{};
  std::vector<std::array<HuffmanEntry, 256>> m_vSecond;
};

// A wider first lookup derived from a HuffmanTable, deciding most codes together with the value
// bits that follow them. Entries it cannot decide send the decoder back to the two-level table.
class FastHuffmanLookup {
 public:
  static constexpr int kBits = 10;
  enum Kind : uint32_t { kUndecided = 0, kSymbol = 1, kSymbolAndValue = 2 };

  // For the DC class the symbol is the size of the difference; for the AC class it is run/size,
  // and end-of-block and sixteen-zeros stay plain symbols.
  void Build(const HuffmanTable& table, bool ac_class);

  // bits 0-5: bits to consume; 6-7: kind; 8-15: symbol; 16-31: the extended value. The count
  // sits alone in the low six bits, so a 64-bit shift can take the entry as it is.
  static constexpr int kKindShift = 6;
  uint32_t operator[](uint32_t index) const { return m_aEntries[index]; }
  static int Consumed(uint32_t entry) { return static_cast<int>(entry & 63); }
  static uint32_t KindOf(uint32_t entry) { return (entry >> kKindShift) & 3; }
  // The same as KindOf(entry) == kSymbolAndValue, in one bit test.
  static bool HasValue(uint32_t entry) { return (entry & (kSymbolAndValue << kKindShift)) != 0; }

 private:
  std::array<uint32_t, 1u << kBits> m_aEntries{};
};

// The EXTEND procedure: a size-bit value whose first bit is 0 stands for a negative number.
inline int32_t ExtendValue(uint32_t bits, int size) {
  if (size == 0) return 0;
  if (bits & (1u << (size - 1))) return static_cast<int32_t>(bits);
  return static_cast<int32_t>(bits) - ((1 << size) - 1);
}
