// The video player on real clips made with GStreamer's test source: a clip runs into the window,
// ends, shows its poster once; a broken clip gives the message and no clip; the background erase
// leaves exactly the video rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "media/video_player.h"
#include "platform/blit.h"
#include "platform/clip_player.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "tests/support/environment.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_jpeg.h"

namespace {

// Stands in for the real window: erase and paint messages go on to the player under test. A test
// must set `video` first; while it is null both messages are ignored and the paint is not counted.
// The count goes up before the player draws, so it shows that a paint message arrived even when
// nothing was drawn.
struct VideoWindow : platform::MessageTarget {
  VideoPlayer* video = nullptr;
  platform::DeviceContext* dc = nullptr;
  int paints = 0;
  intptr_t HandleMessage(uint32_t message, uintptr_t, intptr_t) override {
    if (message == platform::kMessageEraseBackground && video) video->EraseVideoBackground(*dc);
    if (message == platform::kMessagePaint && video) {
      ++paints;
      video->PaintVideo(*dc);
    }
    return 0;
  }
};

// Takes y from the top, as the rectangles do, and mirrors it because the surface's rows run from
// the bottom up: in a surface 768 high, y 50 reads row 717. The three bytes come back as stored:
// blue, green, red.
std::array<uint8_t, 3> Pixel(const platform::Surface& s, int x, int y) {
  const uint8_t* p = s.Row(s.Height() - 1 - y) + x * 3;
  return {p[0], p[1], p[2]};
}

class VideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TOOL("gst-launch-1.0");
    REQUIRE_TOOL("cjpeg");
    // GStreamer's fakesink throws its input away, and sync=true makes it do so at the clock's
    // pace, so no sound card is needed.
    test_support::SetEnv("BRONTAVEL_AUDIO_SINK", "fakesink sync=true");
    platform::SetMessageBoxHook(
        [this](const std::string& text, const std::string&) { boxes.push_back(text); });
    // One flat colour, so a test may probe any point of the drawn poster; JPEG is lossy, hence the
    // tolerance of 8 in the checks.
    poster = MakeTestJpeg(dir.path(), "poster", 320, 240, 95, [](int, int) {
      return std::array<uint8_t, 3>{200, 40, 90};
    });
    ASSERT_FALSE(poster.empty());
    window.dc = &dc;
  }
  void TearDown() override {
    // The hook captured this fixture, so it must be gone before the fixture is destroyed.
    platform::SetMessageBoxHook(nullptr);
    test_support::UnsetEnv("BRONTAVEL_AUDIO_SINK");
  }
  // Writes eight JPEG frames at 25 a second, about a third of a second of film without sound. An
  // empty path means the command failed, so callers assert on it before going on.
  std::string Clip(const std::string& name, int width, int height) {
    const std::string path = dir / name;
    const std::string command =
        "gst-launch-1.0 -q videotestsrc num-buffers=8 ! video/x-raw,width=" +
        std::to_string(width) + ",height=" + std::to_string(height) +
        ",framerate=25/1 ! jpegenc ! avimux ! filesink location='" + path + "'";
    return test_support::RunCommand(command) == 0 ? path : std::string();
  }
  // The size is only what the item claims; it need not match the file, and one test relies on
  // that.
  FilmItem Item(const std::string& clip, int width, int height) {
    FilmItem item;
    item.m_iKind = KIND_VIDEO;
    item.m_iIndex = 2;
    item.m_strMediaPath = clip;
    item.m_strPosterPath = "0";
    item.m_strPreviewPath = "0";
    item.m_iWidth = width;
    item.m_iHeight = height;
    return item;
  }
  // Runs the message queue on the test's own thread until the condition holds, or gives false
  // after ten seconds. The condition is asked before every message, so callers can also do
  // periodic work in it. The sleep comes only when no message was waiting.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (!queue.DispatchOnePending()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  test_support::ScratchDir dir;
  std::string poster;
  std::vector<std::string> boxes;
  platform::WallClock clock;
  // Order matters from here on: the queue refers to the clock, the device context to the surface,
  // and the owner to the window, queue and context, so each is declared after what it uses.
  platform::MessageQueue queue{clock};
  platform::Surface surface{1024, 768};
  platform::DeviceContext dc{&surface};
  VideoWindow window;
  MediaWindow owner{&window, &queue, &dc};
  // 800 x 600, centred in the 1024 x 768 surface: 112 is left free at each side, 84 above and
  // below.
  const platform::Rect stage{112, 84, 912, 684};
};

TEST_F(VideoPlayerTest, AClipRunsEndsAndShowsItsPosterOnce) {
  const std::string clip = Clip("clip.avi", 320, 240);
  ASSERT_FALSE(clip.empty());
  FilmItem item = Item(clip, 320, 240);
  VideoPlayer video(owner, &item, stage, poster);
  window.video = &video;
  PictureSource* next = nullptr;
  ASSERT_EQ(video.PrepareVideo(clip.c_str(), 320, 240, "0", &next), 1);
  EXPECT_TRUE(video.NextGraphReady());
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetWidth(), 800);

  PictureSource *current = nullptr, *previous = nullptr;
  video.StartVideo(&item, true, &current, &previous);
  // The picture handed out as next while preparing comes back as the previous one once the clip
  // starts.
  EXPECT_EQ(previous, next);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(video.VideoRect(), stage);  // 4:3 fills the stage
  ASSERT_NE(video.CurrentEventHandle(), nullptr);
#ifndef _WIN32
  // The first frame is in the window at once; outside the stage stays black. (The Windows clip
  // player shows its frames in a video window of its own, above the stage's surface.)
  EXPECT_NE(Pixel(surface, 200, 300), (std::array<uint8_t, 3>{0, 0, 0}));
  // This point is left of 112 and above 84, so outside the stage.
  EXPECT_EQ(Pixel(surface, 50, 50), (std::array<uint8_t, 3>{0, 0, 0}));
#endif
  EXPECT_TRUE(video.IsClipPlaying());

  // The video timer's work, until the clip has ended and its poster is painted.
  ASSERT_TRUE(RunUntil([&] {
    platform::ClipPlayer* events = video.CurrentEventHandle();
    if (events && events->EventSignalled()) video.DrainEvents();
    return !video.IsClipPlaying();
  }));
  EXPECT_EQ(window.paints, 1);
  const std::array<uint8_t, 3> posterPixel = Pixel(surface, 500, 400);
  EXPECT_NEAR(posterPixel[2], 200, 8);  // red, stored blue-green-red
  EXPECT_NEAR(posterPixel[0], 90, 8);

  // Further repaints draw nothing over the video rectangle.
  platform::PatBlt(dc, 0, 0, 1024, 768, platform::RasterOp::kWhiteness);
  // The count of two proves the paint message arrived; the pixel still being white proves the
  // player drew nothing for it.
  queue.Invalidate(&window, false);
  queue.Update(&window);
  EXPECT_EQ(window.paints, 2);
  EXPECT_EQ(Pixel(surface, 500, 400), (std::array<uint8_t, 3>{255, 255, 255}));
  video.StopVideo(false);
  EXPECT_EQ(video.CurrentEventHandle(), nullptr);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(VideoPlayerTest, APosterSmallerThanTheClipsStatedSizeIsDrawnWhole) {
  // The item claims more than the stage, and more than the poster's bitmap holds.
  const std::string clip = Clip("large.avi", 320, 240);
  ASSERT_FALSE(clip.empty());
  FilmItem item = Item(clip, 1280, 960);
  VideoPlayer video(owner, &item, stage, poster);
  window.video = &video;
  PictureSource* next = nullptr;
  ASSERT_EQ(video.PrepareVideo(clip.c_str(), 1280, 960, "0", &next), 1);
  PictureSource *current = nullptr, *previous = nullptr;
  video.StartVideo(&item, true, &current, &previous);
  ASSERT_TRUE(RunUntil([&] {
    platform::ClipPlayer* events = video.CurrentEventHandle();
    if (events && events->EventSignalled()) video.DrainEvents();
    return !video.IsClipPlaying();
  }));
  EXPECT_EQ(window.paints, 1);
  // Points near two opposite corners and the middle. A poster drawn at its own 320 x 240 in the
  // stage's top left corner would end at 432, 324 and miss the last two.
  for (auto [x, y] : {std::pair{150, 120}, std::pair{500, 400}, std::pair{880, 650}}) {
    const std::array<uint8_t, 3> pixel = Pixel(surface, x, y);
    EXPECT_NEAR(pixel[2], 200, 8) << x << "," << y;
    EXPECT_NEAR(pixel[0], 90, 8) << x << "," << y;
  }
  video.StopVideo(false);
}

TEST_F(VideoPlayerTest, ABrokenClipGivesTheMessageAndNoClip) {
  test_support::WriteText(dir / "broken.avi", "RIFF....AVI LIST nothing that plays here");
  const std::string broken = dir / "broken.avi";
  FilmItem item = Item(broken, 320, 240);
  VideoPlayer video(owner, &item, stage, poster);
  PictureSource* next = nullptr;
  EXPECT_EQ(video.PrepareVideo(broken.c_str(), 320, 240, "0", &next), 1);  // preview still comes
  EXPECT_EQ(boxes, std::vector<std::string>{"Cannot build DirectShow graph"});
  EXPECT_FALSE(video.NextGraphReady());
  PictureSource *current = nullptr, *previous = nullptr;
  video.StartVideo(&item, true, &current, &previous);
  EXPECT_EQ(video.CurrentEventHandle(), nullptr);
  EXPECT_EQ(current, nullptr);
  video.StopVideo(false);

  // Not prepared for this item: built now from the item's own path, and missing.
  FilmItem missing = Item(dir / "missing.avi", 320, 240);
  video.StartVideo(&missing, false, &current, &previous);
  // Two in all: one from preparing the broken clip, and just one more from both starts together.
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(video.CurrentEventHandle(), nullptr);
  video.StopVideo(true);
}

TEST_F(VideoPlayerTest, TheBackgroundEraseLeavesExactlyTheVideoRectangle) {
  const std::string clip = Clip("wide.avi", 320, 180);
  ASSERT_FALSE(clip.empty());
  FilmItem item = Item(clip, 320, 180);
  VideoPlayer video(owner, &item, stage, poster);
  video.StartVideo(&item, false, nullptr, nullptr);  // built now, from the item's path
  ASSERT_NE(video.CurrentEventHandle(), nullptr);
  // Wider than 4:3: the full stage width, centred vertically (800 x 450).
  const platform::Rect v{112, 159, 912, 609};
  // 800 * 180 / 320 gives a height of 450; the 150 left over is halved, so the top is 84 + 75 =
  // 159 and the bottom 609.
  EXPECT_EQ(video.VideoRect(), v);
  video.StopVideo(false);
  platform::PatBlt(dc, 0, 0, 1024, 768, platform::RasterOp::kWhiteness);
  // The clip is already stopped, yet its rectangle must still be spared. The white fill tells
  // spared pixels from erased ones.
  EXPECT_EQ(video.EraseVideoBackground(dc), 1);
  const std::array<uint8_t, 3> white{255, 255, 255}, black{0, 0, 0};
  // Right and bottom are exclusive: the last spared pixel is 911, 608. After the two inner
  // corners, one pixel just beyond each of the four sides must be black.
  EXPECT_EQ(Pixel(surface, v.left, v.top), white);
  EXPECT_EQ(Pixel(surface, v.right - 1, v.bottom - 1), white);
  EXPECT_EQ(Pixel(surface, v.left - 1, v.top), black);
  EXPECT_EQ(Pixel(surface, v.left, v.top - 1), black);
  EXPECT_EQ(Pixel(surface, v.right, v.bottom - 1), black);
  EXPECT_EQ(Pixel(surface, v.right - 1, v.bottom), black);
}

}  // namespace
