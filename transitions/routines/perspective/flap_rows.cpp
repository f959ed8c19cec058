/*
 * Draws one frame of a turning flap from a source offset and a margin per column. Allocate comes
 * first, then for each frame Clear, SetColumn for the flap's columns and Draw. Draw groups
 * neighbouring columns of one margin into pieces, copies the background beside the drawn stretch
 * of each row, then fills that stretch piece by piece in bands of rows. Both steps derive the
 * drawn rows from the same margins, so their areas meet without a gap.
 */
#include "transitions/routines/perspective/flap_rows.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace fold {
namespace {

// Rows walked per piece before the next piece of the same rows: the band's frame and source
// lines stay in the first-level cache from one piece to its neighbour.
constexpr int32_t kBandRows = 64;

void MovePixel4(uint8_t* destination, const uint8_t* source) {
  uint32_t value;
  std::memcpy(&value, source, 4);
  std::memcpy(destination, &value, 4);
}

void CopyPixel(uint8_t* destination, const uint8_t* source) {
  std::memcpy(destination, source, 2);
  destination[2] = source[2];
}

// One piece of kCount columns over frame rows whose source rows follow the fixed-point walk
// from `position`. Each four-byte move spills into the next pixel of the piece, which is written
// after it; the last pixel is copied exactly, so nothing outside the piece is touched.
template <int32_t kCount, bool kWideReads>
void WalkPiece(uint8_t* out, const uint8_t* source, const int32_t* pieceOffsets, size_t stride,
               int32_t rows, uint64_t position, uint64_t increment) {
  int32_t offsets[kCount];
  // A local copy, because the byte stores through out may alias the caller's array and could force
  // the offsets to be reloaded for each pixel.
  for (int32_t k = 0; k < kCount; ++k) offsets[k] = pieceOffsets[k];
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* sourceRow = source + static_cast<size_t>(position >> 32) * stride;
    for (int32_t k = 0; k + 1 < kCount; ++k) {
      if (kWideReads)
        MovePixel4(out + 3 * k, sourceRow + offsets[k]);
      else
        CopyPixel(out + 3 * k, sourceRow + offsets[k]);
    }
    CopyPixel(out + 3 * (kCount - 1), sourceRow + offsets[kCount - 1]);
    position += increment;
    out += stride;
  }
}

// Turns the run-time count into a template constant, so the column loop in WalkPiece has a fixed
// length. BuildPieces makes counts of 1 to 8, so the default case means 8.
template <bool kWideReads>
void WalkPieceOf(int32_t count, uint8_t* out, const uint8_t* source, const int32_t* offsets,
                 size_t stride, int32_t rows, uint64_t position, uint64_t increment) {
  switch (count) {
    case 1:
      return WalkPiece<1, kWideReads>(out, source, offsets, stride, rows, position, increment);
    case 2:
      return WalkPiece<2, kWideReads>(out, source, offsets, stride, rows, position, increment);
    case 3:
      return WalkPiece<3, kWideReads>(out, source, offsets, stride, rows, position, increment);
    case 4:
      return WalkPiece<4, kWideReads>(out, source, offsets, stride, rows, position, increment);
    case 5:
      return WalkPiece<5, kWideReads>(out, source, offsets, stride, rows, position, increment);
    case 6:
      return WalkPiece<6, kWideReads>(out, source, offsets, stride, rows, position, increment);
    case 7:
      return WalkPiece<7, kWideReads>(out, source, offsets, stride, rows, position, increment);
    default:
      return WalkPiece<8, kWideReads>(out, source, offsets, stride, rows, position, increment);
  }
}

static_assert(FlapRows::kPieceColumns == 8, "WalkPieceOf covers pieces of up to eight columns");

}  // namespace

// The old arrays go first and a failed allocation releases the partial set, so after false Fits
// matches no stage. Non-throwing new turns lack of memory into that result.
bool FlapRows::Allocate(int32_t width, int32_t height) {
  Release();
  // The fixed-point row walk is exact for destination lengths up to 65536.
  if (width <= 0 || height <= 0 || height > 65536) return false;
  const size_t columns = static_cast<size_t>(width);
  m_offsets.reset(new (std::nothrow) int32_t[columns]);
  m_margins.reset(new (std::nothrow) int32_t[columns]);
  m_pieces.reset(new (std::nothrow) Piece[columns]);
  m_drawnEdge.reset(new (std::nothrow) int32_t[static_cast<size_t>(height) / 2 + 1]);
  if (!m_offsets || !m_margins || !m_pieces || !m_drawnEdge) {
    Release();
    return false;
  }
  m_width = width;
  m_height = height;
  Clear();
  return true;
}

void FlapRows::Release() {
  m_offsets.reset();
  m_margins.reset();
  m_pieces.reset();
  m_drawnEdge.reset();
  m_width = 0;
  m_height = 0;
  m_first = 0;
  m_end = 0;
  m_pieceCount = 0;
}

// Emptying the range keeps columns of the last frame out of the next one; the pieces and edges
// need no reset, since Draw rebuilds them.
void FlapRows::Clear() {
  for (int32_t column = 0; column < m_width; ++column) {
    m_offsets[column] = 0;
    m_margins[column] = -1;
  }
  m_first = 0;
  m_end = 0;
}

// Columns outside the stage are dropped, while a source column out of range is pulled in: with
// width 640, source column 700 becomes 639 and is stored as byte offset 1917.
void FlapRows::SetColumn(int32_t column, int32_t sourceColumn, int32_t margin) {
  if (column < 0 || column >= m_width) return;
  if (m_first == m_end) m_first = m_end = column;
  m_first = std::min(m_first, column);
  m_end = std::max(m_end, column + 1);
  m_offsets[column] = std::clamp(sourceColumn, 0, m_width - 1) * 3;
  m_margins[column] = std::max(margin, 0);
}

void FlapRows::BuildPieces() {
  m_pieceCount = 0;
  const int32_t h = m_height;
  const int32_t lastOffset = (m_width - 1) * 3;
  for (int32_t column = m_first; column < m_end; ++column) {
    const int32_t margin = m_margins[column];
    // Eleven columns of one margin become pieces of 8 and 3. Each piece holds at least one column,
    // so an array of width entries suffices.
    if (m_pieceCount > 0) {
      Piece& last = m_pieces[m_pieceCount - 1];
      if (last.margin == margin && last.count < kPieceColumns) {
        ++last.count;
        continue;
      }
    }
    Piece& piece = m_pieces[m_pieceCount++];
    piece.begin = column;
    piece.count = 1;
    piece.margin = margin;
    const int64_t shown = static_cast<int64_t>(h) - 2 * static_cast<int64_t>(margin);
    // Rounded up, or exact quotients would fall one row short: with h = 10 and margin 2, t = 3
    // must give 3 * 10 / 6 = 5, where a rounded-down reciprocal yields 4. Margins that leave no
    // rows get 0, and DrawPiece returns early for them.
    piece.reciprocal = shown > 0
                           ? ((static_cast<uint64_t>(h) << 32) + static_cast<uint64_t>(shown) - 1) /
                                 static_cast<uint64_t>(shown)
                           : 0;
  }
  // A second pass, as it needs the final counts. A four-byte read at the row's last pixel would
  // run past the row, and in the last row past the picture, so such a pixel before the piece's end
  // rules out wide moves.
  for (int32_t p = 0; p < m_pieceCount; ++p) {
    Piece& piece = m_pieces[p];
    piece.wideReads = true;
    for (int32_t k = 0; k + 1 < piece.count; ++k)
      piece.wideReads = piece.wideReads && m_offsets[piece.begin + k] < lastOffset;
  }
  m_hingeFirst = m_first == m_end || m_margins[m_first] <= m_margins[m_end - 1];
  // Columns drawn in a row at depth d (rows from the nearer stage edge): margin <= d.
  int32_t edge = m_hingeFirst ? m_first : m_end;
  // The edge moves one way as d grows, so a single sweep fills the table: margins 0, 0, 1, 3 from
  // column 0 give edges 2, 3, 3, 4.
  for (int32_t d = 0; d <= (h - 1) / 2; ++d) {
    if (m_hingeFirst) {
      while (edge < m_end && m_margins[edge] <= d) ++edge;
    } else {
      while (edge > m_first && m_margins[edge - 1] <= d) --edge;
    }
    m_drawnEdge[d] = edge;
  }
}

void FlapRows::DrawBackground(uint8_t* frame, const uint8_t* background) const {
  const int32_t w = m_width;
  const int32_t h = m_height;
  const size_t stride = static_cast<size_t>(w) * 3;
  for (int32_t row = 0; row < h; ++row) {
    // The test margin <= d selects the same rows as DrawPiece's range from margin to h - margin -
    // 1.
    const int32_t edge = m_drawnEdge[std::min(row, h - 1 - row)];
    const int32_t drawBegin = m_hingeFirst ? m_first : edge;
    const int32_t drawEnd = m_hingeFirst ? edge : m_end;
    uint8_t* frameRow = frame + row * stride;
    const uint8_t* backgroundRow = background + row * stride;
    if (drawEnd <= drawBegin) {
      std::memcpy(frameRow, backgroundRow, stride);
      continue;
    }
    std::memcpy(frameRow, backgroundRow, 3 * static_cast<size_t>(drawBegin));
    std::memcpy(frameRow + 3 * static_cast<size_t>(drawEnd),
                backgroundRow + 3 * static_cast<size_t>(drawEnd),
                3 * static_cast<size_t>(w - drawEnd));
  }
}

// Rows rowBegin to rowEnd - 1 of one piece, clipped to its drawn rows.
void FlapRows::DrawPiece(const Piece& piece, int32_t rowBegin, int32_t rowEnd, uint8_t* frame,
                         const uint8_t* source) const {
  // A band may begin inside the piece, so the walk then resumes at t = lo - margin: with h = 100,
  // margin 10 and a band from row 64, t is 54 and the source row floor(54 * 100 / 80) = 67.
  const int32_t lo = std::max(rowBegin, piece.margin);
  const int32_t hi = std::min(rowEnd, m_height - piece.margin);
  if (lo >= hi) return;
  const size_t stride = static_cast<size_t>(m_width) * 3;
  uint8_t* out = frame + lo * stride + 3 * static_cast<size_t>(piece.begin);
  // floor(t * h / shown) for t = lo - margin, then one reciprocal per row.
  const uint64_t position = static_cast<uint64_t>(lo - piece.margin) * piece.reciprocal;
  const int32_t* offsets = m_offsets.get() + piece.begin;
  if (piece.wideReads)
    WalkPieceOf<true>(piece.count, out, source, offsets, stride, hi - lo, position,
                      piece.reciprocal);
  else
    WalkPieceOf<false>(piece.count, out, source, offsets, stride, hi - lo, position,
                       piece.reciprocal);
}

void FlapRows::Draw(uint8_t* frame, const uint8_t* source, const uint8_t* background) {
  // Must come first: it also sets m_hingeFirst and m_drawnEdge, which DrawBackground reads.
  BuildPieces();
  DrawBackground(frame, background);
  for (int32_t band = 0; band < m_height; band += kBandRows) {
    const int32_t bandEnd = std::min(band + kBandRows, m_height);
    for (int32_t p = 0; p < m_pieceCount; ++p) DrawPiece(m_pieces[p], band, bandEnd, frame, source);
  }
}

}  // namespace fold
