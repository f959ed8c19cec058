// PlayTransition: preparing the buffers by the kind of item that leaves, the frame loop, and the
// keys that interrupt it. Pictures are small JPEG files made with cjpeg and read by our decoder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "effects/effect_random.h"
#include "film/film_item.h"
#include "image/picture_source.h"
#include "platform/blit.h"
#include "platform/key_state.h"
#include "stage/play_transition.h"
#include "stage/stage_canvas.h"
#include "tests/stage/recording_routine.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_jpeg.h"

namespace {

namespace fs = std::filesystem;

// A solid 16 x 8 JPEG of one colour; empty when cjpeg is missing.
std::string MakeJpeg(const fs::path& dir, const char* name, uint8_t r, uint8_t g, uint8_t b) {
  // The generator callback gives red, green, blue, whereas the surfaces hold blue, green, red;
  // that is why Near takes its channels in the opposite order.
  return MakeTestJpeg(dir, name, 16, 8, 100, [=](int, int) {
    return std::array<uint8_t, 3>{r, g, b};
  });
}

bool SameBytes(const platform::Surface& a, const platform::Surface& b) {
  // Sizes are compared first, so memcmp cannot run past the smaller surface.
  return a.SizeBytes() == b.SizeBytes() && std::memcmp(a.Bits(), b.Bits(), a.SizeBytes()) == 0;
}
bool Filled(const platform::Surface& s, uint8_t value) {
  for (std::size_t i = 0; i < s.SizeBytes(); ++i)
    if (s.Bits()[i] != value) return false;
  return true;
}
// Roughly the colour (JPEG keeps a solid colour within a step or two).
bool Near(const platform::Surface& s, uint8_t b, uint8_t g, uint8_t r) {
  // Nine bytes in is pixel 3 of row 2, an inner point of the 8 x 6 stage. One sample is enough for
  // a solid picture.
  const uint8_t* p = s.Row(2) + 9;
  return std::abs(p[0] - b) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - r) <= 3;
}

class PlayTransitionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = std::make_unique<test_support::ScratchDir>();
    if (!s_dir->ok()) return;
    s_red = MakeJpeg(s_dir->path(), "red", 250, 0, 0);
    s_blue = MakeJpeg(s_dir->path(), "blue", 0, 0, 250);
  }
  static void TearDownTestSuite() { s_dir.reset(); }

  // At 8 pixels a row takes 24 bytes and needs no padding, so the recorder's single run of width *
  // height * 3 bytes covers the whole frame and Filled can check every byte.
  PlayTransitionTest()
      : m_window(8, 6),
        m_dc(&m_window),
        m_canvas(8, 6, 8, 6),
        m_recorder(m_canvas.Catalogue(), 24) {}

  void SetUp() override {
    // Must precede the check on the pictures, because without cjpeg their paths are empty.
    REQUIRE_TOOL("cjpeg");
    ASSERT_FALSE(s_red.empty() || s_blue.empty()) << "cjpeg could not make the test pictures";
    ASSERT_EQ(m_canvas.CreateBuffers(m_dc), 1);
    m_leaving = Load(s_red);
    m_coming = Load(s_blue);
    ASSERT_TRUE(m_leaving && m_coming);
    // The stage as last composed: white.
    platform::PatBlt(*m_canvas.PresentationDC(), 0, 0, 8, 6, platform::RasterOp::kWhiteness);
    // Asking for each key uses up a press left by an earlier test.
    for (int key : {platform::kKeyEscape, platform::kKeyPageUp, platform::kKeyPageDown})
      platform::GetAsyncKeyState(key);
  }

  static std::unique_ptr<PictureSource> Load(const std::string& path) {
    auto picture = std::make_unique<PictureSource>(path);
    if (!picture->Decode("0")) return nullptr;
    picture->SetDisplaySize(8, 6);
    return picture;
  }

  int Play(const PictureSource* leaving, int t, int n, int kind, int mode = ADVANCE_TIMED) {
    // The leaving picture may be null; the coming one is always the blue picture.
    return PlayTransition(&m_canvas, m_dc, leaving, m_coming.get(), t, n, kind, mode);
  }

  static inline std::unique_ptr<test_support::ScratchDir> s_dir;
  static inline std::string s_red, s_blue;
  platform::Surface m_window;
  platform::DeviceContext m_dc;
  StageCanvas m_canvas;
  // Declared after m_canvas, so it is destroyed first and can still put the saved record back into
  // the canvas's catalogue.
  RecordingRoutine m_recorder;
  std::unique_ptr<PictureSource> m_leaving, m_coming;
};

TEST_F(PlayTransitionTest, AfterAPictureTheStageAsShownLeavesAndEveryFrameRuns) {
  EXPECT_EQ(Play(m_leaving.get(), 24, 8, KIND_PICTURE), 1);
  EXPECT_TRUE(
      Filled(*m_canvas.OldBuffer(), 255));  // the presentation bitmap, not the leaving picture
  EXPECT_TRUE(Near(*m_canvas.NewBuffer(), 250, 0, 0));
  // A count of 8 gives nine frames, 0 to 8, as both ends are shown; with Begin and End that makes
  // the 11 calls below.
  EXPECT_EQ(RecordingRoutine::Frames(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  const auto& calls = RecordingRoutine::Calls();
  ASSERT_EQ(calls.size(), 11u);
  EXPECT_EQ(calls.front().phase, uint32_t(EFFECT_BEGIN));
  // Begin is handed 100 in frames, not the 8 asked for, so a routine cannot learn the real count
  // there.
  EXPECT_EQ(calls.front().block.frames, 100);
  EXPECT_EQ(calls.back().phase, uint32_t(EFFECT_END));
  EXPECT_TRUE(Filled(m_window, 9));  // frame 8 is on the window
}

TEST_F(PlayTransitionTest, AfterAVideoOrPresentationWithoutPictureTheNewPictureComesAtOnce) {
  struct Case {
    int kind;
    bool withLeaving;
  };
  for (Case c :
       {Case{KIND_VIDEO, false}, Case{KIND_PRESENTATION, false}, Case{KIND_PRESENTATION, true}}) {
    // Made anew for each case to clear the shared log. It saves a record that already points at
    // the recording routine, so its destructor leaves the fixture's recorder in place.
    RecordingRoutine recorder(m_canvas.Catalogue(), 24);
    EXPECT_EQ(Play(c.withLeaving ? m_leaving.get() : nullptr, 24, 8, c.kind), 1);
    // Just the final frame is run, still inside a full bracket. For a presentation this holds even
    // when a leaving picture is supplied.
    EXPECT_EQ(RecordingRoutine::Frames(), std::vector<int>{8});
    EXPECT_EQ(RecordingRoutine::Count(EFFECT_BEGIN), 1);
    EXPECT_EQ(RecordingRoutine::Count(EFFECT_END), 1);
    EXPECT_TRUE(Filled(*m_canvas.OldBuffer(), 255));
  }
}

TEST_F(PlayTransitionTest, AfterAVideoWithALeavingPictureBothPicturesAreRendered) {
  EXPECT_EQ(Play(m_leaving.get(), 24, 4, KIND_VIDEO), 1);
  // Red in blue, green, red order: the old buffer is drawn from the leaving picture and not copied
  // from the white stage.
  EXPECT_TRUE(Near(*m_canvas.OldBuffer(), 0, 0, 250));
  EXPECT_TRUE(Near(*m_canvas.NewBuffer(), 250, 0, 0));
  EXPECT_EQ(RecordingRoutine::Frames().size(), 5u);
}

TEST_F(PlayTransitionTest, AnUnknownLeavingKindKeepsTheBuffersAsTheyAre) {
  // Two different fill values reveal a buffer that was redrawn or swapped; the recorder itself
  // writes to the frame buffer alone.
  std::memset(m_canvas.OldBuffer()->Bits(), 33, m_canvas.OldBuffer()->SizeBytes());
  std::memset(m_canvas.NewBuffer()->Bits(), 44, m_canvas.NewBuffer()->SizeBytes());
  EXPECT_EQ(Play(m_leaving.get(), 24, 2, 0), 1);
  EXPECT_TRUE(Filled(*m_canvas.OldBuffer(), 33));
  EXPECT_TRUE(Filled(*m_canvas.NewBuffer(), 44));
}

TEST_F(PlayTransitionTest, WithoutAComingPictureNothingHappens) {
  EXPECT_EQ(
      PlayTransition(&m_canvas, m_dc, m_leaving.get(), nullptr, 24, 8, KIND_PICTURE, ADVANCE_TIMED),
      0);
  // Not even Begin may be called, so no effect is left active.
  EXPECT_TRUE(RecordingRoutine::Calls().empty());
  EXPECT_TRUE(Filled(m_window, 0));
}

TEST_F(PlayTransitionTest, EscapeDuringFrame3Of8EndsAfterThatFrame) {
  m_recorder.PressKeyDuringFrame(platform::kKeyEscape, 3);
  // With a picture leaving, the old image comes from the stage, so a null leaving picture is
  // allowed here. The result 0 tells the caller that the transition was interrupted.
  EXPECT_EQ(Play(nullptr, 24, 8, KIND_PICTURE), 0);
  EXPECT_EQ(RecordingRoutine::Frames(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(RecordingRoutine::Calls().back().phase, uint32_t(EFFECT_END));
  EXPECT_TRUE(Filled(m_window, 4));  // frame 3 was shown
  EXPECT_EQ(m_canvas.Catalogue().Transition(24).active, 0u);
}

TEST_F(PlayTransitionTest, PageKeysInterruptOnlyInManualMode) {
  struct Case {
    int key, mode, result;
    size_t frames;
  };
  // A press in frame 5 that counts leaves frames 0 to 5, six in all; an ignored one leaves the
  // full nine.
  for (Case c : {Case{platform::kKeyPageDown, ADVANCE_TIMED, 1, 9},
                 Case{platform::kKeyPageUp, ADVANCE_TIMED, 1, 9},
                 Case{platform::kKeyPageDown, ADVANCE_MANUAL, 0, 6},
                 Case{platform::kKeyPageUp, ADVANCE_MANUAL, 0, 6},
                 Case{platform::kKeyEscape, ADVANCE_MANUAL, 0, 6}}) {
    RecordingRoutine recorder(m_canvas.Catalogue(), 24);
    recorder.PressKeyDuringFrame(c.key, 5);
    EXPECT_EQ(Play(nullptr, 24, 8, KIND_PICTURE, c.mode), c.result) << c.key << " " << c.mode;
    EXPECT_EQ(RecordingRoutine::Frames().size(), c.frames);
    // Clears a press that playback may have left unread before the next case starts.
    platform::GetAsyncKeyState(c.key);
  }
}

TEST_F(PlayTransitionTest, NoFramesOrNoEffectShowsTheComingPictureAtOnce) {
  struct Case {
    int t, n;
  };
  // A count of 0 runs no frame at all, not even frame 0. Numbers 59 and -7 lie outside the table,
  // so they have no routine to call.
  for (Case c : {Case{24, 0}, Case{24, -1}, Case{24, -100}, Case{59, 8}, Case{-7, 8}}) {
    RecordingRoutine recorder(m_canvas.Catalogue(), 24);
    // Blanks the window so the picture from the previous case cannot satisfy the check.
    std::memset(m_window.Bits(), 0, m_window.SizeBytes());
    EXPECT_EQ(Play(nullptr, c.t, c.n, KIND_PICTURE), 1);
    EXPECT_TRUE(RecordingRoutine::Frames().empty());
    // The bracket still holds for a real effect.
    int bracket = (c.t == 24) ? 1 : 0;
    EXPECT_EQ(RecordingRoutine::Count(EFFECT_BEGIN), bracket);
    EXPECT_EQ(RecordingRoutine::Count(EFFECT_END), bracket);
    EXPECT_TRUE(SameBytes(*m_canvas.FrameBuffer(), *m_canvas.NewBuffer()));
    EXPECT_TRUE(Near(m_window, 250, 0, 0));
  }
}

TEST_F(PlayTransitionTest, TheRandomEntryShowsTheEffectChosenWhenItsLastShowingEnded) {
  EffectRecord saved = m_canvas.Catalogue().Transition(kRandomTransition);
  m_canvas.Catalogue().Transition(kRandomTransition).routine = &RecordingRoutine::Routine;
  // 41 * 57 / 32767 is 0. The draw happens in the End of the first showing, so that showing still
  // runs the recorder.
  EffectSeed(1);  // the refill draws 41: a copy of position 0
  EXPECT_EQ(Play(nullptr, kRandomTransition, 3, KIND_PICTURE), 1);
  EXPECT_EQ(RecordingRoutine::Frames().size(), 4u);
  // Its End chose the next effect, which the second showing plays.
  EffectRoutine next = m_canvas.Catalogue().Transition(kRandomTransition).routine;
  EXPECT_EQ(next, m_canvas.Catalogue().Transition(0).routine);
  EXPECT_EQ(Play(nullptr, kRandomTransition, 3, KIND_PICTURE), 1);
  // The count stays at 4 because the second showing runs the routine of position 0, which does not
  // write to the log.
  EXPECT_EQ(RecordingRoutine::Frames().size(), 4u);
  m_canvas.Catalogue().Transition(kRandomTransition) = saved;
}

}  // namespace
