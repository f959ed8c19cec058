#pragma once
// YCbCr to blue-green-red in double precision, and an exact integer equivalent for whole rows.
//
// Blue depends on Y and Cb only, red on Y and Cr only, green on all three; each is Y plus an
// offset fixed by the chroma values, clamped. For the few chroma pairs where rounding of the
// double formula makes that offset depend on Y as well, the pixels are recomputed one by one.

#include <cstdint>
#include <vector>

#include "image/colour_kernels.h"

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

// Converts rows that share one chroma row: Prepare once, then Convert each luma row.
class ColourRowConverter {
 public:
  explicit ColourRowConverter(AssembleRowFn assemble,
                              PrepareOffsetsFn prepare = PrepareOffsetsScalar)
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
  std::vector<int> m_vIrregular;  // chroma columns to recompute: the first m_iIrregular
  int m_iIrregular = 0;
};
