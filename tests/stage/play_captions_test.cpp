// PlayCaptions: the captions of an item laid out once and stepped together over the picture,
// the keys that stop it, and the Begin and End every effect gets.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "film/film_item.h"
#include "image/picture_source.h"
#include "platform/frame_presenter.h"
#include "platform/key_state.h"
#include "stage/play_captions.h"
#include "stage/stage_canvas.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_jpeg.h"

namespace {

// A row of 400 pixels takes 1200 bytes, a multiple of four, so rows aligned to four bytes need no
// padding and a cropped frame can be compared byte for byte with a stage buffer.
constexpr int kWidth = 400;
constexpr int kHeight = 200;

Caption MakeCaption(int effect, const std::string& text, int x = 20, int y = 20) {
  using namespace caption_layout;
  Caption caption;
  caption.m_iEffectId = effect;
  caption.m_strText = text;
  SetInt32(caption.m_Layout, kX, x);
  SetInt32(caption.m_Layout, kY, y);
  SetFontInt32(caption.m_Layout, kFontHeight, -40);
  SetFaceName(caption.m_Layout, "Arial");
  // White reads the same in either channel order and stands out against the dark test picture.
  SetInt32(caption.m_Layout, kTextColor, 0xFFFFFF);
  SetInt32(caption.m_Layout, kLineSpacing, 100);
  return caption;
}

// A window that keeps a copy of every frame put on it; can press a key while a chosen step is on
// the screen.
class FrameRecorder : public platform::FramePresenter {
 public:
  // The window is 20 wider and 10 taller than the stage, which gives margins of 10 and 5 pixels.
  // Passing this makes the context report its frames to the recorder.
  FrameRecorder() : window(kWidth + 20, kHeight + 10), dc(&window, this) {}
  void PresentNow() override {}
  void PresentFrame() override {
    // The stage sits centred on the window.
    std::vector<uint8_t> stage;
    // Cuts out rows 5 to 204 and bytes 30 to 1229 of each, so the margins never enter a
    // comparison.
    for (int y = 5; y < 5 + kHeight; ++y)
      stage.insert(stage.end(), window.Row(y) + 10 * 3, window.Row(y) + (10 + kWidth) * 3);
    frames.push_back(std::move(stage));
    // The index of the newest frame is its step number, and the default keyStep of -1 matches
    // none. The key is already up again when playback next looks, so a short press must be noticed
    // too.
    if (int(frames.size()) - 1 == keyStep) {
      platform::NoteKeyDown(key);
      platform::NoteKeyUp(key);
    }
  }
  platform::Surface window;
  platform::DeviceContext dc;
  std::vector<std::vector<uint8_t>> frames;
  int key = 0;
  int keyStep = -1;
};

// Records which records were called in which phase; the record's parameter names its position.
struct CallLog {
  // Static because a catalogue record holds a plain function pointer with no object behind it. The
  // log therefore outlives a test, and SetUp empties it.
  static inline std::vector<std::pair<uint32_t, int>> calls;
  static int32_t Routine(uint32_t phase, CaptionCallBlock* block) {
    // The block is read in every phase, so End must also arrive with a block carrying the record's
    // parameter.
    calls.emplace_back(phase, block->parameter);
    return 0;
  }
  static int Count(uint32_t phase, int position) {
    int n = 0;
    for (auto [p, at] : calls) n += p == phase && at == position;
    return n;
  }
};

class PlayCaptionsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = std::make_unique<test_support::ScratchDir>();
    // Returning here leaves s_picture empty, which SetUp then reports as a failure in each test.
    if (!s_dir->ok()) return;
    s_picture = MakeTestJpeg(s_dir->path(), "dark", 40, 20, 100, [](int, int) {
      return std::array<uint8_t, 3>{20, 40, 60};
    });
  }
  static void TearDownTestSuite() { s_dir.reset(); }

  PlayCaptionsTest() : m_canvas(kWidth + 20, kHeight + 10, kWidth, kHeight) {}

  void SetUp() override {
    REQUIRE_TOOL("cjpeg");
    ASSERT_FALSE(s_picture.empty());
    platform::DeviceContext dc;
    ASSERT_EQ(m_canvas.CreateBuffers(dc), 1);
    m_picture = std::make_unique<PictureSource>(s_picture);
    ASSERT_TRUE(m_picture->Decode("0"));
    m_picture->SetDisplaySize(kWidth, kHeight);
    // The results are dropped on purpose: asking uses up a press left by an earlier test, which
    // could otherwise stop the first playback here.
    for (int key : {platform::kKeyEscape, platform::kKeyPageUp, platform::kKeyPageDown})
      platform::GetAsyncKeyState(key);
    CallLog::calls.clear();
  }

  void Play(const std::list<Caption>& captions, FrameRecorder& recorder, int mode = ADVANCE_TIMED) {
    PlayCaptions(m_canvas, recorder.dc, captions, m_picture.get(), mode);
  }
  // Copies the presentation bitmap, so a test can hold on to its contents while playback changes
  // the original.
  std::vector<uint8_t> Stage() {
    const platform::Surface& s = *m_canvas.PresentationBitmap();
    return std::vector<uint8_t>(s.Bits(), s.Bits() + s.SizeBytes());
  }

  static inline std::unique_ptr<test_support::ScratchDir> s_dir;
  static inline std::string s_picture;
  StageCanvas m_canvas;
  std::unique_ptr<PictureSource> m_picture;
};

TEST_F(PlayCaptionsTest, ThirtyThreeStepsOverTheBarePictureEndingComplete) {
  FrameRecorder recorder;
  Play({MakeCaption(26, "Wipe"), MakeCaption(5, "Iris", 200, 100)}, recorder);
  // Steps run from 0 to 32 inclusive, hence 33 frames.
  ASSERT_EQ(recorder.frames.size(), 33u);
  // Step 0 of a wipe and an iris is the bare picture, which is in the new buffer.
  const platform::Surface& bare = *m_canvas.NewBuffer();
  EXPECT_EQ(std::memcmp(recorder.frames[0].data(), bare.Bits(), bare.SizeBytes()), 0);
  EXPECT_NE(recorder.frames[16], recorder.frames[0]);
  EXPECT_NE(recorder.frames[32], recorder.frames[16]);
  // The finished picture with its captions must stay in the presentation bitmap, since a following
  // transition takes its old image from there.
  EXPECT_EQ(Stage(), recorder.frames[32]);
  for (int position = 0; position < kCaptionEffectCount; ++position)
    EXPECT_EQ(m_canvas.Catalogue().CaptionEffect(position).active, 0u) << position;
}

TEST_F(PlayCaptionsTest, KeysStopAfterTheStepShownAndEveryEffectEnds) {
  // A press during step 5 is acted on once that step is shown, so frames 0 to 5 make 6. Page Down
  // in timed mode is ignored and all 33 appear.
  const struct {
    int key, mode;
    std::size_t frames;
  } cases[] = {{platform::kKeyEscape, ADVANCE_TIMED, 6},
               {platform::kKeyEscape, ADVANCE_MANUAL, 6},
               {platform::kKeyPageDown, ADVANCE_MANUAL, 6},
               {platform::kKeyPageUp, ADVANCE_MANUAL, 6},
               {platform::kKeyPageDown, ADVANCE_TIMED, 33}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " mode " << c.mode);
    FrameRecorder recorder;
    recorder.key = c.key;
    recorder.keyStep = 5;
    // Position 27 is the random entry, so its bracket is checked along with those of two fixed
    // effects.
    Play({MakeCaption(26, "Left"), MakeCaption(19, "Up", 100, 120), MakeCaption(27, "Any")},
         recorder, c.mode);
    EXPECT_EQ(recorder.frames.size(), c.frames);
    EXPECT_EQ(Stage(), recorder.frames.back());
    for (int position = 0; position < kCaptionEffectCount; ++position)
      EXPECT_EQ(m_canvas.Catalogue().CaptionEffect(position).active, 0u) << position;
    // Uses up a press that playback may not have read, so it cannot stop the next case.
    platform::GetAsyncKeyState(c.key);
  }
}

TEST_F(PlayCaptionsTest, TheFirstTenCaptionsAreShownEachEffectBegunAndEndedOnce) {
  EffectCatalogue& catalogue = m_canvas.Catalogue();
  // Twelve records are replaced although ten captions are expected to play, so a Begin for either
  // extra one would show in the log. The parameter carries the position because the routine is
  // told nothing else about its record.
  for (int position = 0; position < 12; ++position) {
    catalogue.CaptionEffect(position).routine = CallLog::Routine;
    catalogue.CaptionEffect(position).parameter = position;
  }
  std::list<Caption> captions;
  for (int position = 0; position < 12; ++position) captions.push_back(MakeCaption(position, "x"));
  FrameRecorder recorder;
  Play(captions, recorder);
  for (int position = 0; position < 10; ++position) {
    EXPECT_EQ(CallLog::Count(EFFECT_BEGIN, position), 1) << position;
    EXPECT_EQ(CallLog::Count(EFFECT_FRAME, position), 33) << position;
    EXPECT_EQ(CallLog::Count(EFFECT_END, position), 1) << position;
  }
  for (int position : {10, 11}) EXPECT_EQ(CallLog::Count(EFFECT_BEGIN, position), 0);
  // Every Begin comes before the first frame, every End after the last.
  EXPECT_EQ(CallLog::calls.front().first, uint32_t(EFFECT_BEGIN));
  // Ten captions put their Begins at entries 0 to 9, so entry 10 is the first frame call.
  EXPECT_EQ(CallLog::calls[9].first, uint32_t(EFFECT_BEGIN));
  EXPECT_EQ(CallLog::calls[10].first, uint32_t(EFFECT_FRAME));
  EXPECT_EQ(CallLog::calls.back().first, uint32_t(EFFECT_END));
}

TEST_F(PlayCaptionsTest, AnEffectNumberOutsideTheTableShowsTheCaptionInPlace) {
  FrameRecorder inPlace;
  Play({MakeCaption(11, "Shown")}, inPlace);  // half time: complete from step 16
  // 28 is the first number past the table. With no effect to run, the caption must be complete
  // from step 0, so the first and last frames both equal the finished frame of the half-time
  // effect.
  for (int effect : {28, 1000, -1, INT32_MIN}) {
    FrameRecorder recorder;
    Play({MakeCaption(effect, "Shown")}, recorder);
    ASSERT_EQ(recorder.frames.size(), 33u);
    EXPECT_EQ(recorder.frames[0], inPlace.frames[32]) << effect;
    EXPECT_EQ(recorder.frames[32], inPlace.frames[32]) << effect;
  }
}

TEST_F(PlayCaptionsTest, WithoutAPictureNothingHappens) {
  FrameRecorder recorder;
  const std::vector<uint8_t> before = Stage();
  // A null picture must return before a frame is presented or the presentation bitmap is touched.
  PlayCaptions(m_canvas, recorder.dc, {MakeCaption(0, "x")}, nullptr, ADVANCE_TIMED);
  EXPECT_TRUE(recorder.frames.empty());
  EXPECT_EQ(Stage(), before);
  // Captions with no characters still step; they draw nothing.
  Play({MakeCaption(4, ""), MakeCaption(7, "\r\n\r\n")}, recorder);
  EXPECT_EQ(recorder.frames.size(), 33u);
  EXPECT_EQ(recorder.frames[32], recorder.frames[0]);
}

}  // namespace
