#pragma once
// A contact sheet of the preview gallery: a title, then one cell per effect in three columns, each
// cell its label over three thumbnails of the stage at a quarter of its size. Top-down RGB.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class Surface;
}

class ContactSheet {
 public:
  static constexpr int kStageWidth = 800;
  static constexpr int kStageHeight = 600;

  ContactSheet(int cells, const std::string& title);

  void LabelCell(int cell, const std::string& label);
  // The stage (bottom-up, stage-sized) as thumbnail `shown` (0 to 2) of the cell.
  void PutThumbnail(int cell, int shown, const platform::Surface& stage);

  // The sheet as one PNG written through an OutputFile (never over one of `inputs`). False with
  // the reason in error.
  bool Write(const std::string& path, const std::vector<std::string>& inputs,
             std::string& error) const;

 private:
  int CellX(int cell) const;
  int CellY(int cell) const;

  int m_width;
  int m_height;
  std::vector<uint8_t> m_pixels;
};
