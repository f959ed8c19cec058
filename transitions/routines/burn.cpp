// The old picture burns away along a cloudy front: a fractal height field, a threshold rising
// through it, and a glowing band just below the threshold.

#include <algorithm>
#include <memory>
#include <new>

#include "transitions/effect_random.h"
#include "transitions/routines/pixels_stage.h"
#include "transitions/transition_routines.h"

namespace {

PixelStage g_stage;
// Null whenever there is nothing to burn: before Begin, after End, or when Begin gave up. Frame
// tests this alone.
std::unique_ptr<int32_t[]> g_heights;  // row by row, like the pixels
int32_t g_smallest = 0;
int32_t g_largest = 0;

// Diamond-square noise on an S x S grid that wraps at its edges.
class CloudGrid {
 public:
  // The side must be a power of two, because At wraps by masking. m_side has to stay declared
  // before m_cells, whose initialiser reads it through Cells().
  explicit CloudGrid(int32_t side) : m_side(side), m_cells(new (std::nothrow) int32_t[Cells()]()) {}
  bool Ok() const { return m_cells != nullptr; }
  // With side 8, row 8 lands on 0 and row -1 on 7.
  int32_t& At(int32_t row, int32_t column) {
    return m_cells[static_cast<size_t>(row & (m_side - 1)) * m_side + (column & (m_side - 1))];
  }

  void Build() {
    for (int32_t e = m_side; e >= 2; e /= 2) {
      const int32_t half = e / 2;
      // The noise shrinks with the square: e = 64 gives t = 46, e = 2 gives t = 9, so large
      // squares shape the clouds and small ones roughen them.
      const int32_t t = static_cast<int32_t>(0.6 * e + 8);
      auto noise = [t] { return EffectRand() % t - t / 2; };
      for (int32_t y = 0; y < m_side; y += e) {
        for (int32_t x = 0; x < m_side; x += e) {
          const int32_t q1 = At(y, x);
          const int32_t q2 = At(y, x + e);
          const int32_t q3 = At(y + e, x);
          const int32_t q4 = At(y + e, x + e);
          At(y + half, x + half) = (q1 + q2 + q3 + q4) / 4 + noise();
          // Only the bottom and right edge midpoints are set here; the top and left ones come from
          // the neighbouring squares, across the wrap at the border. A pass reads only corners,
          // which it never writes.
          At(y + e, x + half) = (q3 + q4) / 2 + noise();
          At(y + half, x + e) = (q2 + q4) / 2 + noise();
        }
      }
    }
  }

 private:
  size_t Cells() const { return static_cast<size_t>(m_side) * static_cast<size_t>(m_side); }
  int32_t m_side;
  std::unique_ptr<int32_t[]> m_cells;
};

void Begin(const EffectCallBlock* block) {
  g_heights.reset();
  if (!TakePixelStage(block, &g_stage)) return;
  EffectSeed(EffectClockMs());
  g_largest = -4096;
  g_smallest = 4096;
  int32_t side = 1;
  while (side < std::max(g_stage.width, g_stage.height)) side *= 2;
  CloudGrid grid(side);
  std::unique_ptr<int32_t[]> heights(new (std::nothrow) int32_t[g_stage.Pixels()]);
  if (!grid.Ok() || !heights) return;
  grid.Build();
  // The grid is read transposed: row r, column k takes grid[k][r].
  int32_t* height = heights.get();
  for (int32_t r = 0; r < g_stage.height; ++r) {
    for (int32_t k = 0; k < g_stage.width; ++k) {
      const int32_t v = grid.At(k, r);
      g_smallest = std::min(g_smallest, v);
      g_largest = std::max(g_largest, v);
      *height++ = v;
    }
  }
  // Handed over last, so an early return leaves g_heights null and Frame shows the coming picture.
  g_heights = std::move(heights);
}

void Frame(const EffectCallBlock* block) {
  if (!g_heights) {
    ShowComingPicture(block);
    return;
  }
  const double x = FrameProgress(block);
  // At x = 0 this is the lowest height, so the old picture is still whole; the extra 30 is the
  // band's depth. Heights -100 to 100 at x = 0.5 give a = 15: old from 15 up, new below -15,
  // yellow from -5 to 4, orange in the rest.
  const int32_t a = g_smallest + static_cast<int32_t>(x * (g_largest - g_smallest + 30));
  const uint8_t orange[3] = {0, 112, 255};
  const uint8_t yellow[3] = {static_cast<uint8_t>(x < 0.5 ? 40 : 64), 255, 255};
  const int32_t* height = g_heights.get();
  // These pointers were taken at Begin, so the buffers must stay in place until End; the block
  // supplies only the progress.
  const uint8_t* old = g_stage.oldPixels;
  const uint8_t* in = g_stage.newPixels;
  uint8_t* out = g_stage.framePixels;
  const size_t pixels = g_stage.Pixels();
  for (size_t p = 0; p < pixels; ++p) {
    const int32_t v = height[p];
    const uint8_t* from;
    if (v >= a) {
      from = old + 3 * p;
    } else if (v < a - 30) {
      from = in + 3 * p;
    } else if (v >= a - 20 && v < a - 10) {
      from = yellow;
    } else {
      from = orange;
    }
    out[3 * p] = from[0];
    out[3 * p + 1] = from[1];
    out[3 * p + 2] = from[2];
  }
}

}  // namespace

int32_t BurnTransition(uint32_t phase, EffectCallBlock* block) {
  switch (phase) {
    case EFFECT_BEGIN:
      Begin(block);
      break;
    case EFFECT_FRAME:
      Frame(block);
      break;
    case EFFECT_END:
      g_heights.reset();
      break;
    default:
      break;
  }
  return 0;
}
