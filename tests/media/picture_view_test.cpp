// The picture view: slots rotating through Advance, the reload with its message, and the zoom and
// pan view on a picture smaller and one larger than the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/picture_source.h"
#include "media/fit_rect.h"
#include "media/picture_view.h"
#include "platform/clock.h"
#include "platform/key_state.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_jpeg.h"

namespace {

using platform::Rect;

struct PaintCounter : platform::MessageTarget {
  int paints = 0, erases = 0;
  intptr_t HandleMessage(uint32_t message, uintptr_t, intptr_t) override {
    if (message == platform::kMessagePaint) ++paints;
    if (message == platform::kMessageEraseBackground) ++erases;
    return 0;
  }
};

// A 1024 x 768 screen with the stage centred on it, and a JPEG file the pictures come from.
struct Screen {
  platform::ManualClock clock;
  platform::MessageQueue queue{clock};
  PaintCounter window;
  platform::Surface surface{1024, 768};
  platform::DeviceContext dc{&surface};
  const Rect stage{112, 84, 912, 684};
  MediaWindow Owner() { return MediaWindow{&window, &queue, &dc}; }
  // Delivers the pending paint, if any.
  void Pump() { queue.Update(&window); }
};

std::array<uint8_t, 3> Gradient(int x, int y) {
  return {uint8_t(x * 255 / 1200), uint8_t(y * 255 / 900), uint8_t((x + y) % 7 * 30)};
}

std::vector<std::string> g_boxes;

class PictureViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TOOL("cjpeg");
    g_boxes.clear();
    platform::SetMessageBoxHook(
        [](const std::string& text, const std::string&) { g_boxes.push_back(text); });
  }
  void TearDown() override { platform::SetMessageBoxHook(nullptr); }

  // A picture item of the given size whose picture is the JPEG at offset 0.
  FilmItem Item(int width, int height, int index = 2) {
    FilmItem item;
    item.m_iKind = KIND_PICTURE;
    item.m_iWidth = width;
    item.m_iHeight = height;
    item.m_iIndex = index;
    item.m_strMediaPath = "0";
    return item;
  }
  std::string Jpeg(int width, int height) {
    return MakeTestJpeg(dir.path(), std::string("p").append(std::to_string(width)), width, height,
                        95, Gradient);
  }

  test_support::ScratchDir dir;
  Screen screen;
};

TEST_F(PictureViewTest, PreparedPicturesRotateThroughTheSlots) {
  const std::string jpg = Jpeg(304, 419);
  ASSERT_FALSE(jpg.empty());
  PictureView view(screen.Owner(), jpg);
  FilmItem item = Item(304, 419);
  view.Attach(&item, screen.stage);

  PictureSource* prepared = nullptr;
  ASSERT_EQ(view.PrepareNext("0", 304, 419, &prepared), 1);
  ASSERT_NE(prepared, nullptr);
  // The display size is the fitted size on the stage: 600 x 304 / 419 = 435 wide.
  EXPECT_EQ(FitRect({0, 0, 304, 419}, screen.stage), (Rect{294, 84, 729, 684}));
  EXPECT_EQ(prepared->GetWidth(), 435);
  EXPECT_EQ(prepared->GetHeight(), 600);

  PictureSource *current = nullptr, *previous = nullptr;
  view.Advance(&item, true, &current, &previous);
  EXPECT_EQ(current, prepared);
  EXPECT_EQ(previous, nullptr);
  ASSERT_NE(view.PictureSurface(), nullptr);
  EXPECT_EQ(view.PictureSurface()->Width(), 304);
  EXPECT_EQ(view.DestinationRect(), (Rect{294, 84, 729, 684}));
  screen.Pump();
  EXPECT_EQ(screen.window.paints, 1);
  EXPECT_TRUE(g_boxes.empty());

  // A picture that does not decode leaves the next slot empty; the picture surface keeps the
  // last picture.
  PictureSource* first = current;
  EXPECT_EQ(view.PrepareNext("7", 304, 419, &prepared), 0);
  EXPECT_EQ(prepared, nullptr);
  view.Advance(&item, true, &current, &previous);
  EXPECT_EQ(current, nullptr);
  EXPECT_EQ(previous, first);
  EXPECT_EQ(view.PictureSurface()->Width(), 304);
}

TEST_F(PictureViewTest, APictureNotPreparedForTheItemIsReloadedWithAMessage) {
  const std::string jpg = Jpeg(304, 419);
  ASSERT_FALSE(jpg.empty());
  PictureView view(screen.Owner(), jpg);
  FilmItem first = Item(304, 419, 1);
  view.Attach(&first, screen.stage);
  PictureSource* other = nullptr;
  ASSERT_EQ(view.PrepareNext("0", 100, 100, &other), 1);  // prepared for another item

  // Page Down pressed before the reload is not reported afterwards.
  platform::NoteKeyDown(platform::kKeyPageDown);
  platform::NoteKeyUp(platform::kKeyPageDown);
  PictureSource *current = nullptr, *previous = nullptr;
  view.Advance(&first, false, &current, &previous);
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Internal Error"});
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->GetWidth(), 435);  // reloaded at the item's own fitted size
  EXPECT_EQ(platform::GetAsyncKeyState(platform::kKeyPageDown), 0);
  // The first item of the film asks for no repaint.
  screen.Pump();
  EXPECT_EQ(screen.window.paints, 0);

  FilmItem second = Item(304, 419, 2);
  view.Advance(&second, false, &current, &previous);
  screen.Pump();
  EXPECT_EQ(screen.window.paints, 1);
  EXPECT_EQ(g_boxes.size(), 2u);
}

TEST_F(PictureViewTest, ASmallPictureZoomsThreeTimesAndArrowsDoNothing) {
  const std::string jpg = Jpeg(304, 419);
  ASSERT_FALSE(jpg.empty());
  PictureView view(screen.Owner(), jpg);
  FilmItem item = Item(304, 419);
  view.Attach(&item, screen.stage);
  PictureSource *current = nullptr, *previous = nullptr;
  ASSERT_EQ(view.PrepareNext("0", 304, 419, nullptr), 1);
  view.Advance(&item, true, &current, &previous);

  const Rect viewBefore = view.ViewRect();
  for (int key : {platform::kKeyLeft, platform::kKeyUp, platform::kKeyRight, platform::kKeyDown})
    view.OnKey(key);
  EXPECT_EQ(view.ViewRect(), viewBefore);

  struct Step {
    int key;
    Rect zoomed, destination;
  };
  const Step steps[] = {
      {platform::kKeyAdd, {0, 0, 608, 838}, {208, 0, 816, 768}},   // taller than the window
      {platform::kKeyAdd, {0, 0, 1216, 1676}, {0, 0, 1024, 768}},  // covers it
      {platform::kKeyAdd, {0, 0, 2432, 3352}, {0, 0, 1024, 768}},
      {platform::kKeyAdd, {0, 0, 2432, 3352}, {0, 0, 1024, 768}},  // refused: over 16 MiB
      {platform::kKeySubtract, {0, 0, 1216, 1676}, {0, 0, 1024, 768}},
      {platform::kKeySubtract, {0, 0, 608, 838}, {208, 0, 816, 768}},
      {platform::kKeySubtract, {0, 0, 304, 419}, {360, 174, 664, 593}},  // fits: centred
      {platform::kKeySubtract, {0, 0, 152, 209}, {436, 279, 588, 488}},  // 31844 >= 16384
      {platform::kKeySubtract, {0, 0, 152, 209}, {436, 279, 588, 488}},  // 7942: refused
      {platform::kKeyAdd, {0, 0, 304, 418}, {360, 175, 664, 593}},       // 209 doubled
  };
  for (const Step& s : steps) {
    view.OnKey(s.key);
    EXPECT_EQ(view.ZoomedRect(), s.zoomed) << s.key;
    EXPECT_EQ(view.DestinationRect(), s.destination) << s.key;
    ASSERT_NE(view.ZoomSurface(), nullptr);
    EXPECT_EQ(view.ZoomSurface()->Width(), s.zoomed.right);
  }
  screen.Pump();
  EXPECT_GE(screen.window.erases, 1);  // zooming out erases

  // A repaint shows the zoomed copy at its destination, black around it.
  ASSERT_EQ(view.PaintZoom(screen.dc), 1);
  const Rect d = view.DestinationRect();
  auto pixel = [](const platform::Surface& s, int x, int y) {
    const uint8_t* p = s.Row(s.Height() - 1 - y) + x * 3;
    return std::array<uint8_t, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(pixel(screen.surface, d.left + 100, d.top + 200), pixel(*view.ZoomSurface(), 100, 200));
  EXPECT_EQ(pixel(screen.surface, d.left - 1, d.top + 10), (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(pixel(screen.surface, 5, 5), (std::array<uint8_t, 3>{0, 0, 0}));

  // A new picture resets the zoom.
  EXPECT_TRUE(view.ShowCurrent(SHOW_PREPARED, nullptr));
  EXPECT_EQ(view.ZoomedRect(), (Rect{0, 0, 304, 419}));
  EXPECT_EQ(view.PaintZoom(screen.dc), 0);
}

TEST_F(PictureViewTest, ALargePictureZoomedPansInsideTheZoomedCopy) {
  const std::string jpg = Jpeg(1200, 900);
  ASSERT_FALSE(jpg.empty());
  PictureView view(screen.Owner(), jpg);
  FilmItem item = Item(1200, 900);
  view.Attach(&item, screen.stage);
  PictureSource *current = nullptr, *previous = nullptr;
  ASSERT_EQ(view.PrepareNext("0", 1200, 900, nullptr), 1);
  view.Advance(&item, true, &current, &previous);
  view.OnKey(platform::kKeyAdd);
  ASSERT_EQ(view.ZoomedRect(), (Rect{0, 0, 2400, 1800}));
  ASSERT_EQ(view.DestinationRect(), (Rect{0, 0, 1024, 768}));

  auto shows = [&](int left, int top) {
    const platform::Surface& zoom = *view.ZoomSurface();
    const platform::Surface& win = screen.surface;
    for (int y : {0, 300, 767}) {
      const uint8_t* w = win.Row(win.Height() - 1 - y);
      const uint8_t* z = zoom.Row(zoom.Height() - 1 - (top + y)) + left * 3;
      if (std::memcmp(w, z, 1024 * 3) != 0) return false;
    }
    return true;
  };
  view.OnKey(platform::kKeyRight);
  EXPECT_EQ(view.ViewRect(), (Rect{25, 0, 1049, 768}));
  EXPECT_TRUE(shows(25, 0));
  view.OnKey(platform::kKeyLeft);
  view.OnKey(platform::kKeyLeft);  // at the left edge: stays there
  EXPECT_EQ(view.ViewRect(), (Rect{0, 0, 1024, 768}));
  EXPECT_TRUE(shows(0, 0));
  for (int i = 0; i < 80; ++i) view.OnKey(platform::kKeyRight);
  for (int i = 0; i < 80; ++i) view.OnKey(platform::kKeyDown);
  EXPECT_EQ(view.ViewRect(), (Rect{1376, 1032, 2400, 1800}));
  EXPECT_TRUE(shows(1376, 1032));
  view.OnKey(platform::kKeyUp);
  EXPECT_EQ(view.ViewRect(), (Rect{1376, 1007, 2400, 1775}));
}

}  // namespace
