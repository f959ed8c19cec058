/*
 * Turns YCbCr rows into blue-green-red bytes with table lookups and integer adds that match the
 * double-precision formulas. The tables are built on first use by checking each candidate offset
 * that could fail against ConvertPixelExact; failing chroma pairs become kIrregular in the green
 * table. ColourRowConverter prepares one chroma row, then assembles each luma row sharing it and
 * rewrites the irregular columns exactly. ConvertRow444Scalar works in one pass but only reports
 * irregular pixels, leaving them to its caller.
 */
#include "image/colour_convert.h"

#include <cmath>
#include <new>

namespace {

ColourTables* MakeTables() {
  auto* tables = new ColourTables{};
  // Marks are collected here and applied at the very end, because the green loop assigns every key
  // and would wipe out marks written by the blue and red check. Duplicate keys do no harm.
  std::vector<int> irregular;
  auto mark = [&irregular](int key) { irregular.push_back(key); };
  uint8_t bgr[3];
  // Offsets are read at mid-grey luma; a chroma value whose offset differs at some other luma
  // (outside the clamped range) makes its pairs irregular.
  for (int c = 0; c < 256; ++c) {
    // A floor, not a cast, keeps negative sums right: for c = 0 the sum is -98.316, floored to
    // -99, so the offset is -227; truncation would give -226.
    tables->blue[c] = static_cast<int16_t>(std::floor(128 + 1.772 * (c - 128) + 0.5) - 128);
    tables->red[c] = static_cast<int16_t>(std::floor(128 + 1.402 * (c - 128) + 0.5) - 128);
  }
  for (int c = 0; c < 256; ++c) {
    bool blue_regular = true, red_regular = true;
    for (int y = 0; y < 256; ++y) {
      ConvertPixelExact(y, c, c, bgr);
      int blue = y + tables->blue[c], red = y + tables->red[c];
      blue = blue < 0 ? 0 : blue > 255 ? 255 : blue;
      red = red < 0 ? 0 : red > 255 ? 255 : red;
      blue_regular = blue_regular && blue == bgr[0];
      red_regular = red_regular && red == bgr[2];
    }
    // An irregular blue spoils its Cb with all 256 Cr values, an irregular red its Cr with all Cb
    // values; one green lookup then reveals either.
    for (int other = 0; other < 256; ++other) {
      if (!blue_regular) mark(c * 256 + other);
      if (!red_regular) mark(other * 256 + c);
    }
  }
  for (int cb = 0; cb < 256; ++cb) {
    for (int cr = 0; cr < 256; ++cr) {
      double mid = 128 - 0.34414 * (cb - 128) - 0.71414 * (cr - 128) + 0.5;
      int key = cb * 256 + cr;
      tables->green[key] = static_cast<int16_t>(std::floor(mid) - 128);
      // Only a pair whose exact offset lands on a whole number can round differently with Y:
      // elsewhere the value is at least 1e-5 away from the nearest integer.
      long exact = 50000L - 34414L * (cb - 128) - 71414L * (cr - 128);
      // For example, Cb 78 with Cr 178 gives -1800000 and is tried against Y, while neutral 128,
      // 128 gives 50000 and is skipped.
      if (exact % 100000 != 0) continue;
      for (int y = 0; y < 256; ++y) {
        ConvertPixelExact(y, cb, cr, bgr);
        int green = y + tables->green[key];
        green = green < 0 ? 0 : green > 255 ? 255 : green;
        if (green != bgr[1]) {
          mark(key);
          break;
        }
      }
    }
  }
  for (int key : irregular) tables->green[key] = ColourTables::kIrregular;
  return tables;
}

}  // namespace

const ColourTables& GetColourTables() {
  static const ColourTables* tables = MakeTables();
  return *tables;
}

void AssembleRowScalar(const uint8_t* luma, const int16_t* blue, const int16_t* green,
                       const int16_t* red, int h_shift, int width, uint8_t* bgr) {
  for (int x = 0; x < width; ++x) {
    int c = x >> h_shift;
    int y = luma[x];
    int b = y + blue[c], g = y + green[c], r = y + red[c];
    bgr[3 * x] = static_cast<uint8_t>(b < 0 ? 0 : b > 255 ? 255 : b);
    bgr[3 * x + 1] = static_cast<uint8_t>(g < 0 ? 0 : g > 255 ? 255 : g);
    bgr[3 * x + 2] = static_cast<uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
  }
}

int PrepareOffsetsScalar(const uint8_t* cb, const uint8_t* cr, int count, int16_t* blue,
                         int16_t* green, int16_t* red, int* irregular) {
  const ColourTables& tables = GetColourTables();
  int found = 0;
  for (int i = 0; i < count; ++i) {
    const int b = cb[i], r = cr[i];
    int16_t offset = tables.green[b * 256 + r];
    blue[i] = tables.blue[b];
    red[i] = tables.red[r];
    // Real green offsets stay within 136 of zero, so none can be mistaken for the marker, 16384.
    if (offset == ColourTables::kIrregular) {
      // Any value will do: these pixels are written again one by one.
      offset = 0;
      irregular[found++] = i;
    }
    green[i] = offset;
  }
  return found;
}

int ConvertRow444Scalar(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width,
                        uint8_t* bgr, int* irregular) {
  const ColourTables& tables = GetColourTables();
  int found = 0;
  for (int x = 0; x < width; ++x) {
    int16_t green = tables.green[cb[x] * 256 + cr[x]];
    if (green == ColourTables::kIrregular) {
      green = 0;
      irregular[found++] = x;
    }
    int y = luma[x];
    int b = y + tables.blue[cb[x]], g = y + green, r = y + tables.red[cr[x]];
    bgr[3 * x] = static_cast<uint8_t>(b < 0 ? 0 : b > 255 ? 255 : b);
    bgr[3 * x + 1] = static_cast<uint8_t>(g < 0 ? 0 : g > 255 ? 255 : g);
    bgr[3 * x + 2] = static_cast<uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
  }
  return found;
}

int ColourRowConverter::Prepare(const uint8_t* cb, const uint8_t* cr, int chroma_count) {
  std::size_t count = static_cast<std::size_t>(chroma_count);
  if (m_vBlue.size() < count + 16) {
    // Padded so that vector loads past the last chroma column stay inside.
    m_vBlue.resize(count + 16);
    m_vGreen.resize(count + 16);
    m_vRed.resize(count + 16);
    m_vIrregular.resize(count + 16);
  }
  // Convert reads these rows again for irregular columns, so the caller must keep them alive and
  // unchanged until the last Convert.
  m_pCb = cb;
  m_pCr = cr;
  m_iIrregular = m_pPrepare(cb, cr, chroma_count, m_vBlue.data(), m_vGreen.data(), m_vRed.data(),
                            m_vIrregular.data());
  return 1;
}

void ColourRowConverter::Convert(const uint8_t* luma, int h_shift, int width, uint8_t* bgr) const {
  m_pAssemble(luma, m_vBlue.data(), m_vGreen.data(), m_vRed.data(), h_shift, width, bgr);
  for (int k = 0; k < m_iIrregular; ++k) {
    int c = m_vIrregular[static_cast<std::size_t>(k)];
    // Column 3 with h_shift 1 covers pixels 6 and 7; at width 7 the limit leaves only pixel 6, and
    // a column wholly past the width writes nothing.
    int first = c << h_shift;
    int last = first + (1 << h_shift);
    if (last > width) last = width;
    for (int x = first; x < last; ++x) ConvertPixelExact(luma[x], m_pCb[c], m_pCr[c], bgr + 3 * x);
  }
}
