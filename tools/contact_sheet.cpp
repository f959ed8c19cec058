/*
 * Lays out and fills one RGB picture in memory, then encodes it as a PNG. The constructor sizes
 * the sheet for a fixed number of cells and draws the title; labels and thumbnails are then placed
 * through CellX and CellY in any order, and Write comes last.
 */
#include "tools/contact_sheet.h"

#include "platform/surface.h"
#include "tools/bitmap_font.h"
#include "tools/output_file.h"
#include "tools/picture_codec.h"

namespace {

// Has to divide both stage sizes evenly: 800 x 600 gives thumbnails of 200 x 150.
constexpr int kThumbScale = 4;
constexpr int kThumbWidth = ContactSheet::kStageWidth / kThumbScale;
constexpr int kThumbHeight = ContactSheet::kStageHeight / kThumbScale;
constexpr int kLabelScale = 2;
constexpr int kGap = 4;
constexpr int kMargin = 12;
// 7 font rows at scale 2 plus 6 pixels of space make 20.
constexpr int kLabelHeight = kGlyphHeight * kLabelScale + 6;
constexpr int kCellWidth = 3 * kThumbWidth + 2 * kGap;
constexpr int kCellHeight = kLabelHeight + kThumbHeight;
constexpr int kColumns = 3;
constexpr int kTitleHeight = kLabelHeight + kMargin;
constexpr uint8_t kBackground = 24;
constexpr uint8_t kWhite[3] = {235, 235, 235};
constexpr uint8_t kGrey[3] = {150, 150, 150};

}  // namespace

// The row count is rounded up: 28 cells in 3 columns need 10 rows, so the height is 32 + 10 * 182
// + 12 = 1864. m_pixels is sized from the two members declared before it.
ContactSheet::ContactSheet(int cells, const std::string& title)
    : m_width(kMargin + kColumns * (kCellWidth + kMargin) + kMargin),
      m_height(kTitleHeight + (cells + kColumns - 1) / kColumns * (kCellHeight + kMargin) +
               kMargin),
      m_pixels(static_cast<size_t>(m_width) * m_height * 3, kBackground) {
  DrawLabel(m_pixels.data(), m_width, m_height, kMargin, kMargin, title, kLabelScale, kGrey);
}

int ContactSheet::CellX(int cell) const {
  return kMargin + (cell % kColumns) * (kCellWidth + kMargin);
}

// Cells run left to right, then down: cell 4 is column 1 of row 1, at x = 632 and y = 214.
int ContactSheet::CellY(int cell) const {
  return kTitleHeight + (cell / kColumns) * (kCellHeight + kMargin);
}

void ContactSheet::LabelCell(int cell, const std::string& label) {
  DrawLabel(m_pixels.data(), m_width, m_height, CellX(cell), CellY(cell), label, kLabelScale,
            kWhite);
}

void ContactSheet::PutThumbnail(int cell, int shown, const platform::Surface& stage) {
  // Averages of 4 x 4 blocks; stage rows are bottom-up, the sheet's top-down.
  const int x = CellX(cell) + shown * (kThumbWidth + kGap);
  // Pixels are written without clipping, so cell and shown must lie inside the sheet.
  const int y = CellY(cell) + kLabelHeight;
  for (int ty = 0; ty < kThumbHeight; ++ty)
    for (int tx = 0; tx < kThumbWidth; ++tx) {
      unsigned sum[3] = {0, 0, 0};
      for (int dy = 0; dy < kThumbScale; ++dy) {
        // With 600 rows, the top line of the thumbnail starts from stage row 599.
        const uint8_t* row = stage.Row(stage.Height() - 1 - (ty * kThumbScale + dy));
        for (int dx = 0; dx < kThumbScale; ++dx) {
          const uint8_t* p = row + (tx * kThumbScale + dx) * 3;
          // Stage pixels are stored blue, green, red; the sheet wants red first.
          sum[0] += p[2];
          sum[1] += p[1];
          sum[2] += p[0];
        }
      }
      uint8_t* out = m_pixels.data() + (static_cast<size_t>(y + ty) * m_width + x + tx) * 3;
      // Sixteen samples sum to at most 4080, so the quotient fits a byte; fractions are dropped.
      for (int c = 0; c < 3; ++c)
        out[c] = static_cast<uint8_t>(sum[c] / (kThumbScale * kThumbScale));
    }
}

bool ContactSheet::Write(const std::string& path, const std::vector<std::string>& inputs,
                         std::string& error) const {
  std::vector<uint8_t> png = EncodePngRgb(m_pixels.data(), m_width, m_height);
  if (png.empty()) {
    error = "cannot encode the sheet for " + path;
    return false;
  }
  return WriteOutputFile(path, inputs, png.data(), png.size(), error);
}
