#include "transitions/routines/pages/cylinder_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace {

__m256i Load8(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
__m256i Load8(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// Lanes whose value v satisfies low < v < high.
__m256i Between(__m256i v, __m256i low, __m256i high) {
  return _mm256_and_si256(_mm256_cmpgt_epi32(v, low), _mm256_cmpgt_epi32(high, v));
}

// Eight pixels held one per 32-bit lane, as 24 bytes in the low part of the result in the
// order they lie in memory.
__m256i PackPixels(__m256i lanes, bool reversed) {
  if (reversed)
    lanes = _mm256_permutevar8x32_epi32(lanes, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
  const __m256i threeOfFour =
      _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                       0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i packed = _mm256_shuffle_epi8(lanes, threeOfFour);
  return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
}

__m256i Load24(const uint8_t* p) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

void Store24(uint8_t* p, __m256i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(v, 1));
}

}  // namespace

bool DrawCylinderColumnsAvx2(const PageCylinderTables& tables, const PageCylinderRow& row) {
  const int32_t count = row.end - row.first;
  if (count < 8) return false;
  const PageCylinderSheet& outer = tables.outer;
  const PageCylinderSheet& inner = tables.inner;
  // A sheet's pixel lies in the region when -P <= x < width - P and -row <= y < height - row.
  const __m256i xLow = _mm256_set1_epi32(-row.rollColumn - 1);
  const __m256i xHigh = _mm256_set1_epi32(row.width - row.rollColumn);
  const __m256i yLow = _mm256_set1_epi32(-row.row - 1);
  const __m256i yHigh = _mm256_set1_epi32(row.height - row.row);
  const __m256i rollPixel = _mm256_set1_epi32(row.rollPixel);
  const __m256i lastPixel = _mm256_set1_epi32(row.lastPixel);
  const int* oldBase = reinterpret_cast<const int*>(row.oldPixels);

  for (int32_t done = 0; done < count;) {
    // The last group overlaps the one before rather than running past the span; the pixels it
    // draws again come out the same.
    const int32_t step = done + 8 <= count ? done : count - 8;
    const int32_t idx = row.firstIndex + step;
    const int32_t column = row.first + step;

    const __m256i outerIn = _mm256_and_si256(Between(Load8(outer.x + idx), xLow, xHigh),
                                             Between(Load8(outer.y + idx), yLow, yHigh));
    const __m256i innerIn = _mm256_and_si256(Between(Load8(inner.x + idx), xLow, xHigh),
                                             Between(Load8(inner.y + idx), yLow, yHigh));
    // The outer sheet where it lies in the region, else the inner one.
    const auto pick = [&](const auto* innerTable, const auto* outerTable) {
      return _mm256_blendv_epi8(Load8(innerTable + idx), Load8(outerTable + idx), outerIn);
    };
    const __m256i offsets = _mm256_add_epi32(rollPixel, pick(inner.offset, outer.offset));
    const __m256i lighten = pick(inner.lighten, outer.lighten);
    const __m256i darken = pick(inner.darken, outer.darken);
    const __m256i fromOld = _mm256_or_si256(outerIn, innerIn);

    // Four bytes are read per pixel; the region's last pixel has no fourth byte after it.
    const __m256i atEnd = _mm256_and_si256(fromOld, _mm256_cmpeq_epi32(offsets, lastPixel));
    __m256i pixels = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), oldBase, offsets,
                                                 _mm256_andnot_si256(atEnd, fromOld), 1);
    if (!_mm256_testz_si256(atEnd, atEnd)) {
      alignas(32) uint32_t lanes[8];
      alignas(32) int32_t ends[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), pixels);
      _mm256_store_si256(reinterpret_cast<__m256i*>(ends), atEnd);
      for (int j = 0; j < 8; ++j) {
        if (ends[j]) {
          lanes[j] = 0;
          __builtin_memcpy(&lanes[j], row.oldPixels + row.lastPixel, 3);
        }
      }
      pixels = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
    }
    pixels = _mm256_subs_epu8(_mm256_adds_epu8(pixels, lighten), darken);

    const int32_t physical = row.mirrored ? row.width - 8 - column : column;
    uint8_t* out = row.frameRow + 3 * static_cast<ptrdiff_t>(physical);
    const __m256i shaded = PackPixels(pixels, row.mirrored);
    const __m256i takeOld = PackPixels(fromOld, row.mirrored);
    const __m256i coming = Load24(row.newRow + 3 * static_cast<ptrdiff_t>(physical));
    Store24(out, _mm256_blendv_epi8(coming, shaded, takeOld));
    done = step + 8;
  }
  return true;
}

#else

bool DrawCylinderColumnsAvx2(const PageCylinderTables&, const PageCylinderRow&) { return false; }

#endif
