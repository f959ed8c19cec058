#include "transitions/routines/common/formula_constants.h"
#include "transitions/routines/sliding/row_spans.h"
#include "transitions/transition_routines.h"

#include <cmath>

// A hand turns clockwise from 12 o'clock through deg = (i * 360) / N whole degrees around
// (cx, cy) = (w / 2, h / 2); what it has swept shows the new picture. Quadrant 0 (12 to 3 o'clock)
// is built row by row from A = trunc(cy * t); quadrants 1 to 3 are the same construction turned
// by 90, 180 and 270 degrees about the centre point, with cx and cy exchanged in quadrants 1 and
// 3, so each frame is composed row by row: every frame row is a few memcpy'd spans.
namespace {

using sliding::Span;

// How far the hand reaches across one half of the stage: the hand of quadrants 0 and 2 measured
// along rows (a row k rows from the centre row is new over `Reach(k)` columns from the centre
// column), the hand of quadrants 1 and 3 along columns.
class Hand {
 public:
  // along: the half-size the hand is measured against (cy for rows, cx for columns); across: the
  // other half-size; full: how much a wholly swept row or column covers.
  Hand(int along, int across, int full, double t)
      : m_along(along), m_across(across), m_full(full), m_a(static_cast<int64_t>(along * t)) {
    m_throughEnd = m_a < across || m_a == 0;
    m_b = m_throughEnd ? 0 : (static_cast<int64_t>(across) * along) / m_a;
  }

  // New cells of line k (k = 0 next to the centre).
  int Reach(int64_t k) const {
    if (m_throughEnd) return m_along > 0 ? static_cast<int>((k * m_a) / m_along) : 0;
    if (k < m_b) return static_cast<int>((k * m_across) / m_b);
    return m_full;
  }

  // The first line whose reach exceeds j: lines from there on are new at depth j (j = 0 next to
  // the centre), lines before it are not; at most `lines`.
  int FirstLineDeeperThan(int64_t j, int lines) const {
    if (m_throughEnd) {
      if (m_a <= 0) return lines;
      return static_cast<int>(std::min<int64_t>(sliding::CeilDiv((j + 1) * m_along, m_a), lines));
    }
    if (m_b <= 0 || m_across <= 0) return 0;
    return static_cast<int>(std::min<int64_t>(
        std::min<int64_t>(sliding::CeilDiv((j + 1) * m_b, m_across), m_b), lines));
  }

 private:
  int m_along;
  int m_across;
  int m_full;
  int64_t m_a;
  bool m_throughEnd;  // the hand leaves through the far edge of the line direction
  int64_t m_b = 0;
};

void Sweep(const StageView& stage, int quadrant, double t) {
  const int w = stage.width;
  const int h = stage.height;
  const int cx = w / 2;
  const int cy = h / 2;
  // Quadrants 0 and 2 go row by row (k rows from the centre row, reach in columns); 1 and 3
  // column by column (reach in rows), which a frame row sees as the first column it covers.
  const Hand rowHand(cy, cx, quadrant == 0 ? w - cx : cx, t);
  const Hand columnHand(cx, cy, cy, t);
  for (int row = 0; row < h; ++row) {
    Span spans[2];
    int count = 0;
    const bool upper = row >= cy;
    switch (quadrant) {
      case 0:
        if (upper) spans[count++] = {cx, cx + rowHand.Reach(row - cy)};
        break;
      case 1:
        if (upper) {
          spans[count++] = {cx, w};
        } else {
          spans[count++] = {cx + columnHand.FirstLineDeeperThan(cy - 1 - row, w - cx), w};
        }
        break;
      case 2:
        if (upper) {
          spans[count++] = {cx, w};
        } else {
          spans[count++] = {cx - rowHand.Reach(cy - 1 - row), w};
        }
        break;
      default:
        if (upper) {
          spans[count++] = {0, cx - columnHand.FirstLineDeeperThan(row - cy, cx)};
          spans[count++] = {cx, w};
        } else {
          spans[count++] = {0, w};
        }
        break;
    }
    sliding::ComposeSpans(stage, row, spans, count);
  }
}

}  // namespace

int32_t ClockTransition(uint32_t phase, EffectCallBlock* block) {
  using namespace sliding;
  StageView stage;
  if (!TakeSlidingFrame(phase, block, &stage)) return 0;
  const int64_t deg = MulDiv(block->frame, 360, block->frames);
  if (deg <= 0) {
    stage.ShowOld();
    return 0;
  }
  if (deg >= 360) {
    stage.ShowNew();
    return 0;
  }
  const int quadrant = static_cast<int>(deg / 90);
  const int theta = static_cast<int>(deg % 90);
  const double t = std::tan(theta * kRadiansPerDegree3_1416);
  Sweep(stage, quadrant, t);
  return 0;
}
