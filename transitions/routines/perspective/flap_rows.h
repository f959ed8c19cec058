#pragma once
// A flap turning about a vertical hinge. Flap column q shows one source column whose rows are
// shrunk between `margin` rows at the top and at the bottom (nearest neighbour, the row count h
// resampled into h - 2 * margin); the rest of the frame shows the background in place. The
// margins only grow away from the hinge, so in each frame row the drawn part of the flap is one
// stretch of columns at the hinge and the background at most two copies beside it.
// Neighbouring columns with one margin take the same source row in every frame row. They are
// drawn in pieces of up to eight columns, each walked down a band of rows with its source
// offsets held fixed: per frame row a piece costs one source row and a move per pixel, where a
// walk along the whole row would pay a run's setup every few pixels.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace fold {

class FlapRows {
 public:
  // Room for a stage of width x height; false when memory runs out.
  bool Allocate(int32_t width, int32_t height);
  void Release();
  bool Fits(int32_t width, int32_t height) const {
    return m_pieces && width == m_width && height == m_height;
  }

  // Starts a frame: no flap columns yet.
  void Clear();
  // Frame column `column` shows source column sourceColumn (0 to width - 1) between margin rows
  // at each end. The flap's columns are contiguous, their source columns grow with the column,
  // and the margins never shrink away from the hinge.
  void SetColumn(int32_t column, int32_t sourceColumn, int32_t margin);
  void Draw(uint8_t* frame, const uint8_t* source, const uint8_t* background);

  static constexpr int32_t kPieceColumns = 8;

 private:
  struct Piece {
    int32_t begin = 0;  // frame columns begin to begin + count - 1
    int32_t count = 0;
    int32_t margin = 0;
    uint64_t reciprocal = 0;  // ceil(height * 2^32 / (height - 2 * margin))
    bool wideReads = false;   // all but the last pixel may be read with four-byte moves
  };

  void BuildPieces();
  void DrawBackground(uint8_t* frame, const uint8_t* background) const;
  void DrawPiece(const Piece& piece, int32_t rowBegin, int32_t rowEnd, uint8_t* frame,
                 const uint8_t* source) const;

  std::unique_ptr<int32_t[]> m_offsets;  // byte offset of each column's source pixel in its row
  std::unique_ptr<int32_t[]> m_margins;  // per column, -1 outside the flap
  std::unique_ptr<Piece[]> m_pieces;
  std::unique_ptr<int32_t[]> m_drawnEdge;  // by d = min(row, height - 1 - row): the drawn
                                           // columns' far edge from the hinge
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_first = 0;  // flap columns m_first to m_end - 1
  int32_t m_end = 0;
  int32_t m_pieceCount = 0;
  bool m_hingeFirst = true;  // the hinge is at m_first (margins grow with the column)
};

}  // namespace fold
