/*
 * Drives an effect routine through its begin, frame and end phases on buffers it owns, then lets a
 * test read the result pixel by pixel or as whole byte vectors. Paint the old and new pictures
 * first, since all three buffers start as zeros. Each phase call builds a fresh call block
 * pointing into those buffers, so they carry the pictures and the drawn frame from one call to the
 * next.
 */
#pragma once
// Small stages for driving one transition routine directly: old, new and frame buffers of
// width * 3 bytes a row, bottom-up, filled from functions of (column, row).

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/bgr_pixel.h"
#include "transitions/transition_call_block.h"

class TransitionHarness {
 public:
  using Painter = std::function<Bgr(int column, int row)>;

  TransitionHarness(int width, int height)
      : m_width(width),
        m_height(height),
        m_old(Bytes(), 0),
        m_new(Bytes(), 0),
        m_frame(Bytes(), 0) {}

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  size_t Bytes() const { return static_cast<size_t>(m_width) * m_height * 3; }

  void PaintOld(const Painter& paint) { Paint(m_old, paint); }
  void PaintNew(const Painter& paint) { Paint(m_new, paint); }
  // Distinctive default pictures: every pixel of old and new differs, and from its neighbours.
  void PaintDistinct() {
    // The bytes wrap at 256: column 37 gives 37 * 7 + 1 = 260, stored as 4. Old and new still
    // differ everywhere through the constant third byte, 10 against 200.
    PaintOld([](int c, int r) { return Bgr{uint8_t(c * 7 + 1), uint8_t(r * 5 + 2), 10}; });
    PaintNew([](int c, int r) { return Bgr{uint8_t(c * 3 + 100), uint8_t(r * 11 + 50), 200}; });
  }

  EffectCallBlock Block(int frame, int frames, uint16_t direction, int32_t parameter) {
    EffectCallBlock block;
    block.oldPixels = m_old.data();
    block.newPixels = m_new.data();
    block.framePixels = m_frame.data();
    block.width = m_width;
    block.height = m_height;
    block.frame = frame;
    block.frames = frames;
    block.direction = direction;
    block.parameter = parameter;
    return block;
  }

  void Begin(EffectRoutine routine, uint16_t direction, int32_t parameter) {
    // Frame 0 of 100 only fills the fields; the real position comes with each Frame call. The
    // block is a local, so its address is invalid once this returns.
    EffectCallBlock block = Block(0, 100, direction, parameter);
    routine(EFFECT_BEGIN, &block);
  }
  void Frame(EffectRoutine routine, int frame, int frames, uint16_t direction, int32_t parameter) {
    EffectCallBlock block = Block(frame, frames, direction, parameter);
    routine(EFFECT_FRAME, &block);
  }
  void End(EffectRoutine routine) { routine(EFFECT_END, nullptr); }

  // Begin, one frame, End: the frame buffer then holds frame i of N.
  void RunFrame(EffectRoutine routine, int frame, int frames, uint16_t direction = 0,
                int32_t parameter = 0) {
    // The frame buffer isn't cleared first, so pixels the routine skips keep their earlier bytes;
    // tests fill it beforehand to detect them.
    Begin(routine, direction, parameter);
    Frame(routine, frame, frames, direction, parameter);
    End(routine);
  }

  Bgr OldAt(int column, int row) const { return At(m_old, column, row); }
  Bgr NewAt(int column, int row) const { return At(m_new, column, row); }
  Bgr FrameAt(int column, int row) const { return At(m_frame, column, row); }

  bool FrameIsOld() const { return m_frame == m_old; }
  bool FrameIsNew() const { return m_frame == m_new; }

  std::vector<uint8_t>& OldPixels() { return m_old; }
  std::vector<uint8_t>& NewPixels() { return m_new; }
  std::vector<uint8_t>& FramePixels() { return m_frame; }

 private:
  size_t Offset(int column, int row) const {
    // At width 4, column 2 of row 1 starts at (1 * 4 + 2) * 3 = 18. Column 4 of row 0 would give
    // 12, the start of row 1, so callers must stay below the width.
    return (static_cast<size_t>(row) * m_width + column) * 3;
  }
  void Paint(std::vector<uint8_t>& pixels, const Painter& paint) {
    for (int r = 0; r < m_height; ++r)
      for (int c = 0; c < m_width; ++c) {
        Bgr p = paint(c, r);
        size_t o = Offset(c, r);
        pixels[o] = p.b;
        pixels[o + 1] = p.g;
        pixels[o + 2] = p.r;
      }
  }
  Bgr At(const std::vector<uint8_t>& pixels, int column, int row) const {
    size_t o = Offset(column, row);
    return Bgr{pixels[o], pixels[o + 1], pixels[o + 2]};
  }

  // Width and height must stay declared before the vectors, whose initializers call Bytes() and
  // read both.
  int m_width;
  int m_height;
  std::vector<uint8_t> m_old;
  std::vector<uint8_t> m_new;
  std::vector<uint8_t> m_frame;
};
