#pragma once
// YCbCr to blue-green-red in double precision, and an exact integer equivalent for whole rows.
//
// Blue depends on Y and Cb only, red on Y and Cr only, green on all three; each is Y plus an
// offset fixed by the chroma values, clamped. For the few chroma pairs where rounding of the
// double formula makes that offset depend on Y as well, the pixels are recomputed one by one.

#include <cstdint>
#include <vector>

inline uint8_t ClampToByte(double value) {
  if (value < 0.0) value = 0.0;
  if (value > 255.0) value = 255.0;
  return static_cast<uint8_t>(value);
}

inline void ConvertPixelExact(int y, int cb, int cr, uint8_t* bgr) {
  bgr[0] = ClampToByte(y + 1.772 * (cb - 128) + 0.5);
  bgr[1] = ClampToByte(y - 0.34414 * (cb - 128) - 0.71414 * (cr - 128) + 0.5);
  bgr[2] = ClampToByte(y + 1.402 * (cr - 128) + 0.5);
}

struct ColourTables {
  int16_t blue[256];
  int16_t red[256];
  // Indexed by Cb * 256 + Cr; kIrregular marks pairs whose pixels are recomputed exactly.
  int16_t green[65536];
  static constexpr int16_t kIrregular = 0x4000;
};
const ColourTables& GetColourTables();

// Writes `width` pixels as blue, green, red from a row of Y and per-pixel offsets taken at
// chroma column x >> h_shift.
using AssembleRowFn = void (*)(const uint8_t* luma, const int16_t* blue, const int16_t* green,
                               const int16_t* red, int h_shift, int width, uint8_t* bgr);
void AssembleRowScalar(const uint8_t* luma, const int16_t* blue, const int16_t* green,
                       const int16_t* red, int h_shift, int width, uint8_t* bgr);
void AssembleRowSse2(const uint8_t* luma, const int16_t* blue, const int16_t* green,
                     const int16_t* red, int h_shift, int width, uint8_t* bgr);
void AssembleRowAvx2(const uint8_t* luma, const int16_t* blue, const int16_t* green,
                     const int16_t* red, int h_shift, int width, uint8_t* bgr);

// Fills the per-chroma-sample offsets of one chroma row and appends, in increasing order, the
// columns whose pixels must be recomputed exactly. `green` of such a column is left at 0.
using PrepareOffsetsFn = void (*)(const uint8_t* cb, const uint8_t* cr, int count, int16_t* blue, int16_t* green,
                                  int16_t* red, std::vector<int>* irregular);
// From the tables.
void PrepareOffsetsScalar(const uint8_t* cb, const uint8_t* cr, int count, int16_t* blue, int16_t* green,
                          int16_t* red, std::vector<int>* irregular);
// Computes the offsets as exact quotients; only the rare columns where a quotient is whole go
// through the tables.
void PrepareOffsetsAvx2(const uint8_t* cb, const uint8_t* cr, int count, int16_t* blue, int16_t* green,
                        int16_t* red, std::vector<int>* irregular);

// Converts rows that share one chroma row: Prepare once, then Convert each luma row.
class ColourRowConverter {
 public:
  explicit ColourRowConverter(AssembleRowFn assemble, PrepareOffsetsFn prepare = PrepareOffsetsScalar)
      : m_pAssemble(assemble), m_pPrepare(prepare) {}
  // 0 when the scratch rows cannot be allocated.
  int Prepare(const uint8_t* cb, const uint8_t* cr, int chroma_count);
  void Convert(const uint8_t* luma, int h_shift, int width, uint8_t* bgr) const;

 private:
  AssembleRowFn m_pAssemble;
  PrepareOffsetsFn m_pPrepare;
  const uint8_t* m_pCb = nullptr;
  const uint8_t* m_pCr = nullptr;
  std::vector<int16_t> m_vBlue, m_vGreen, m_vRed;
  std::vector<int> m_vIrregular;  // chroma columns to recompute
};
