// The stage canvas: its buffers, rendering a picture onto the stage, putting the stage on the
// window, and the engine operations that run on it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/blit.h"
#include "stage/stage_canvas.h"
#include "tests/stage/recording_routine.h"
#include "tests/support/bgr_pixel.h"

namespace {

using platform::DeviceContext;
using platform::Surface;

// Pixel at device coordinates, rows from the top.
Bgr At(const Surface& s, int x, int y) {
  // Surface rows run bottom-up in memory, so y = 0 is read from row Height() - 1. A pixel takes
  // three bytes, blue first.
  const uint8_t* p = s.Row(s.Height() - 1 - y) + x * 3;
  return Bgr{p[0], p[1], p[2]};
}
void Fill(Surface& s, uint8_t value) { std::memset(s.Bits(), value, s.SizeBytes()); }

// A packed 24-bit bottom-up bitmap whose pixel at (column c, row r from the top) is {c, r, 99}.
std::vector<uint8_t> PackedDib24(int w, int h) {
  // Bitmap rows are padded to a multiple of four bytes: w = 3 gives 9 bytes, plus 3 is 12, and the
  // mask keeps 12.
  int stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> packed(40 + size_t(stride) * h, 0);
  // Word 3 holds two 16-bit fields, one plane in the low half and 24 bits per pixel in the high
  // half. Word 8, the colour count, stays 0.
  int32_t header[10] = {40, w, h, 1 | (24 << 16), 0, stride * h, 0, 0, 0, 0};
  std::memcpy(packed.data(), header, 40);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      // The top row, r = 0, goes last in memory, at row h - 1.
      uint8_t* p = packed.data() + 40 + size_t(h - 1 - r) * stride + c * 3;
      p[0] = uint8_t(c);
      p[1] = uint8_t(r);
      p[2] = 99;
    }
  return packed;
}

constexpr Bgr kBlack{0, 0, 0};

// An 8 x 6 stage on a 12 x 10 window: the stage origin is (2, 2).
class Canvas : public ::testing::Test {
 protected:
  Canvas() : m_window(12, 10), m_dc(&m_window), m_canvas(12, 10, 8, 6) {}
  void SetUp() override {
    // 77 marks window pixels that nothing has drawn on; WindowOutsideStageUntouched and the
    // release test look for it.
    Fill(m_window, 77);
    ASSERT_EQ(m_canvas.CreateBuffers(m_dc), 1);
  }
  bool WindowOutsideStageUntouched() const {
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x)
        if ((x < 2 || x >= 10 || y < 2 || y >= 8) && !(At(m_window, x, y) == Bgr{77, 77, 77}))
          return false;
    return true;
  }
  Surface m_window;
  DeviceContext m_dc;
  StageCanvas m_canvas;
};

TEST_F(Canvas, RepaintBeforeAnyPictureIsABlackStageCentredOnTheWindow) {
  // No picture was rendered, so the black has to come from the buffers as CreateBuffers left them.
  m_canvas.PresentStage(m_dc);
  for (int y = 2; y < 8; ++y)
    for (int x = 2; x < 10; ++x) EXPECT_EQ(At(m_window, x, y), kBlack);
  EXPECT_TRUE(WindowOutsideStageUntouched());
  EXPECT_EQ(m_canvas.FrameHeader().bmiHeader.biSizeImage, 8u * 6 * 3);
  EXPECT_EQ(m_canvas.FrameHeader().bmiHeader.biXPelsPerMeter, 100);
}

TEST(CanvasGeometry, StageOriginAndUnsupportedStageWidths) {
  EXPECT_EQ(StageCanvas(1024, 768, 800, 600).StageX(), 112);
  EXPECT_EQ(StageCanvas(1024, 768, 800, 600).StageY(), 84);
  EXPECT_EQ(StageCanvas(800, 600, 800, 600).StageX(), 0);
  Surface window(10, 10);
  DeviceContext dc(&window);
  StageCanvas oddRows(10, 10, 7, 4);  // 21-byte rows are not whole words
  EXPECT_EQ(oddRows.CreateBuffers(dc), 0);
  EXPECT_EQ(oddRows.FrameBuffer(), nullptr);
  oddRows.PresentStage(dc);  // draws nothing, does not crash
  // Rows of 0 bytes would pass a whole-word check, so a stage without width needs its own refusal.
  StageCanvas empty(10, 10, 0, 4);
  EXPECT_EQ(empty.CreateBuffers(dc), 0);
}

TEST_F(Canvas, PresentStageOnAWideScreenLandsAtTheOrigin) {
  Surface screen(1024, 768);
  DeviceContext dc(&screen);
  StageCanvas big(1024, 768, 800, 600);
  ASSERT_EQ(big.CreateBuffers(dc), 1);
  // The white goes straight into the presentation bitmap, with no picture or transition, so only
  // the copy to the screen is tested.
  platform::PatBlt(*big.PresentationDC(), 0, 0, 800, 600, platform::RasterOp::kWhiteness);
  big.PresentStage(dc);
  // The stage covers x 112 to 911 and y 84 to 683, as 112 + 800 = 912 is the first column past it.
  // The probes lie just inside and just outside two opposite corners.
  EXPECT_EQ(At(screen, 111, 84), kBlack);
  EXPECT_EQ(At(screen, 112, 83), kBlack);
  EXPECT_EQ(At(screen, 112, 84), (Bgr{255, 255, 255}));
  EXPECT_EQ(At(screen, 911, 683), (Bgr{255, 255, 255}));
  EXPECT_EQ(At(screen, 912, 683), kBlack);
}

TEST_F(Canvas, SmallPictureIsCentredOnBlackEvenOverAnEarlierPicture) {
  // Rendering must clear the whole buffer first, or 200 would show in the border around the small
  // picture.
  Fill(*m_canvas.NewBuffer(), 200);
  ASSERT_EQ(m_canvas.RenderPackedDib(PackedDib24(4, 2), 4, 2, m_canvas.NewBuffer()), 1);
  DeviceContext buffer(m_canvas.NewBuffer());
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      // The offsets are (8 - 4) / 2 = 2 and (6 - 2) / 2 = 2, so stage pixel (2, 2) shows picture
      // pixel (0, 0).
      bool inside = x >= 2 && x < 6 && y >= 2 && y < 4;
      EXPECT_EQ(At(*m_canvas.NewBuffer(), x, y),
                (inside ? Bgr{uint8_t(x - 2), uint8_t(y - 2), 99} : kBlack))
          << x << "," << y;
    }
}

TEST_F(Canvas, LargePictureIsCroppedEquallyOnBothSides) {
  // 12 x 10 onto 8 x 6: offsets (-2, -2).
  m_canvas.RenderPackedDib(PackedDib24(12, 10), 12, 10, m_canvas.OldBuffer());
  EXPECT_EQ(At(*m_canvas.OldBuffer(), 0, 0), (Bgr{2, 2, 99}));
  // The last stage pixel (7, 5) shows picture pixel (7 + 2, 5 + 2), leaving two columns and two
  // rows cut off on each side.
  EXPECT_EQ(At(*m_canvas.OldBuffer(), 7, 5), (Bgr{9, 7, 99}));
}

TEST_F(Canvas, PictureIsStretchedFromItsStoredSizeToItsDisplaySize) {
  // 4 x 3 stored, shown at 8 x 6: every stored pixel covers 2 x 2.
  m_canvas.RenderPackedDib(PackedDib24(4, 3), 8, 6, m_canvas.NewBuffer());
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(At(*m_canvas.NewBuffer(), x, y), (Bgr{uint8_t(x / 2), uint8_t(y / 2), 99}));
}

TEST_F(Canvas, EightBitPictureWithoutColourCountReadsA256EntryTable) {
  const int w = 8, h = 6;
  std::vector<uint8_t> packed(40 + 256 * 4 + w * h, 0);
  // With the colour count 0, an 8-bit bitmap has a full table of 256 four-byte entries, so the
  // pixels start at 40 + 1024. Rows of 8 bytes need no padding.
  int32_t header[10] = {40, w, h, 1 | (8 << 16), 0, w * h, 0, 0, 0, 0};
  std::memcpy(packed.data(), header, 40);
  // Entry i is blue i, green 255 - i, red 5, so the index 200 used for the pixels below must come
  // out as {200, 55, 5}. A wrong table size would shift the pixels or the colours.
  for (int i = 0; i < 256; ++i) {
    packed[40 + i * 4] = uint8_t(i);
    packed[40 + i * 4 + 1] = uint8_t(255 - i);
    packed[40 + i * 4 + 2] = 5;
  }
  std::memset(packed.data() + 40 + 1024, 200, w * h);
  ASSERT_EQ(m_canvas.RenderPackedDib(packed, w, h, m_canvas.NewBuffer()), 1);
  EXPECT_EQ(At(*m_canvas.NewBuffer(), 3, 3), (Bgr{200, 55, 5}));
}

TEST_F(Canvas, UnreadablePictureLeavesTheBufferBlack) {
  const std::vector<uint8_t> whole = PackedDib24(8, 6);
  // The whole block has 40 + 6 * 24 = 184 bytes; 100 keep the header but only 60 of the 144 pixel
  // bytes.
  const std::vector<uint8_t> cut(whole.begin(), whole.begin() + 100);
  for (const std::vector<uint8_t>& packed :
       {std::vector<uint8_t>{}, std::vector<uint8_t>(39, 1), cut}) {
    // Filling with 1 shows that a refused picture still clears the buffer, whether the block is
    // empty, one byte short of a header or cut off.
    Fill(*m_canvas.NewBuffer(), 1);
    EXPECT_EQ(m_canvas.RenderPackedDib(packed, 8, 6, m_canvas.NewBuffer()), 0);
    EXPECT_EQ(At(*m_canvas.NewBuffer(), 4, 4), kBlack);
  }
  // A colour count that runs past the block.
  std::vector<uint8_t> packed = PackedDib24(8, 6);
  // Bytes 32 to 35 are the colour count, low byte first, which becomes 0x7f0000ff. Four bytes per
  // entry no longer fit in 32 bits, so a size check in 32-bit arithmetic could wrap and accept it.
  packed[32] = 0xff;
  packed[35] = 0x7f;
  EXPECT_EQ(m_canvas.RenderPackedDib(packed, 8, 6, m_canvas.NewBuffer()), 0);
}

TEST_F(Canvas, FramesRunThroughTheDispatcherAndArePresentedAtTheStageOrigin) {
  RecordingRoutine recorder(m_canvas.Catalogue(), 24);
  EXPECT_EQ(m_canvas.BeginTransition(24), 1);
  m_canvas.TransitionFrame(24, m_dc, 3, 8);
  EXPECT_EQ(m_canvas.EndTransition(24), 1);

  const auto& calls = RecordingRoutine::Calls();
  // One call each for begin, frame and end, in that order. Begin carries frame 0 of 100, not the
  // frame count that TransitionFrame gets later.
  ASSERT_EQ(calls.size(), 3u);
  const EffectCallBlock& begin = calls[0].block;
  EXPECT_EQ(begin.frame, 0);
  EXPECT_EQ(begin.frames, 100);
  EXPECT_EQ(begin.oldPixels, m_canvas.OldBuffer()->Bits());
  EXPECT_EQ(begin.newPixels, m_canvas.NewBuffer()->Bits());
  EXPECT_EQ(begin.framePixels, m_canvas.FrameBuffer()->Bits());
  EXPECT_EQ(begin.width, 8);
  EXPECT_EQ(begin.height, 6);
  EXPECT_EQ(calls[1].block.frame, 3);
  EXPECT_EQ(calls[1].block.frames, 8);
  EXPECT_EQ(calls[2].block.framePixels, nullptr);  // End carries no arguments
  EXPECT_EQ(At(m_window, 2, 2), (Bgr{4, 4, 4}));
  EXPECT_EQ(At(m_window, 9, 7), (Bgr{4, 4, 4}));
  EXPECT_TRUE(WindowOutsideStageUntouched());
  EXPECT_EQ(m_canvas.EndTransition(-1), 0);
}

TEST_F(Canvas, NoEffectOrNoFramesPutsTheNewPictureUp) {
  RecordingRoutine recorder(m_canvas.Catalogue(), 24);
  struct Case {
    int t, n;
  };
  // Zero and negative frame counts are tried on a valid position, then positions outside the
  // table: 59 is one past the last, 58.
  for (Case c : {Case{24, 0}, Case{24, -3}, Case{59, 8}, Case{-1, 8}, Case{1000000, 4}}) {
    Fill(*m_canvas.NewBuffer(), uint8_t(c.n + 50));
    // The frame buffer gets a different value from the new picture, so the comparison below passes
    // only if the picture was really copied.
    Fill(*m_canvas.FrameBuffer(), 1);
    m_canvas.TransitionFrame(c.t, m_dc, c.n, c.n);
    EXPECT_EQ(std::memcmp(m_canvas.FrameBuffer()->Bits(), m_canvas.NewBuffer()->Bits(), 8 * 6 * 3),
              0);
    EXPECT_EQ(At(m_window, 5, 5), (Bgr{uint8_t(c.n + 50), uint8_t(c.n + 50), uint8_t(c.n + 50)}));
  }
  EXPECT_TRUE(RecordingRoutine::Calls().empty());
}

TEST_F(Canvas, AfterReleaseNothingIsDrawnAndNoRoutineRuns) {
  RecordingRoutine recorder(m_canvas.Catalogue(), 24);
  EXPECT_EQ(m_canvas.ReleaseBuffers(), 1);
  EXPECT_EQ(m_canvas.FrameBuffer(), nullptr);
  m_canvas.PresentStage(m_dc);
  m_canvas.Present(m_dc, 0, 0, StageCanvas::PresentSource::kFrameBuffer);
  // The catalogue still holds a routine at 24; the missing buffers alone must keep it from being
  // called.
  EXPECT_EQ(m_canvas.BeginTransition(24), 0);
  m_canvas.TransitionFrame(24, m_dc, 1, 2);
  m_canvas.EndTransition(24);
  EXPECT_EQ(At(m_window, 5, 5), (Bgr{77, 77, 77}));
  EXPECT_TRUE(RecordingRoutine::Calls().empty());
  EXPECT_EQ(m_canvas.RenderPackedDib(PackedDib24(4, 4), 4, 4, m_canvas.NewBuffer()), 0);
}

TEST_F(Canvas, ListingSetsTheCountsAndFillsOneInfoPerRecord) {
  // A null list only asks for the count, so a caller can size its array before the second call.
  EXPECT_EQ(m_canvas.ListTransitions(nullptr), 59);
  EXPECT_EQ(m_canvas.ListCaptionEffects(nullptr), 28);
  std::vector<EffectInfo> list(59);
  // The 'x' bytes show which fields the listing writes: the flags and an empty name, while the
  // description keeps its old bytes.
  for (EffectInfo& info : list) std::memset(&info, 'x', sizeof info);
  EXPECT_EQ(m_canvas.ListTransitions(list.data()), 59);
  for (const EffectInfo& info : list) {
    EXPECT_EQ(info.flags, kEffectInfoName);
    EXPECT_EQ(info.name[0], '\0');
    EXPECT_EQ(info.description[0], 'x');
  }
  std::vector<EffectInfo> captions(28);
  EXPECT_EQ(m_canvas.ListCaptionEffects(captions.data()), 28);
  EXPECT_EQ(captions[27].flags, kEffectInfoName);
}

}  // namespace
