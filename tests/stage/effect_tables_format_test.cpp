// The effect tables as a file format: films store positions in them and manifests store their
// names, so every record and name is pinned here, and a digest of one frame of every transition
// catches a routine that was restyled or swapped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "captions/caption_effect_routines.h"
#include "effects/effect_random.h"
#include "platform/device_context.h"
#include "platform/surface.h"
#include "stage/stage_canvas.h"
#include "transitions/transition_routines.h"

namespace {

// Pairs a routine's address with its source name, so that a table row can be compared as text.
struct RoutineName {
  const void* routine;
  const char* name;
};

// The name is the identifier itself, turned into text by the preprocessor, so renaming a routine
// also means changing the expected rows. The cast to one pointer type lets transition and caption
// routines share a table and be compared by address.
#define ROUTINE(f) \
  RoutineName { reinterpret_cast<const void*>(&f), #f }
// A routine used by a record must be listed here, or NameOf gives "?" and its row fails.
const RoutineName kRoutines[] = {
    ROUTINE(PushTransition),
    ROUTINE(CoverTransition),
    ROUTINE(WipeTransition),
    ROUTINE(StretchTransition),
    ROUTINE(BlindsTransition),
    ROUTINE(DoorsTransition),
    ROUTINE(ClockTransition),
    ROUTINE(PinwheelTransition),
    ROUTINE(CutTransition),
    ROUTINE(CrossFadeTransition),
    ROUTINE(WhiteoutTransition),
    ROUTINE(BurnTransition),
    ROUTINE(RandomBlocksTransition),
    ROUTINE(ShatterTransition),
    ROUTINE(FineShatterTransition),
    ROUTINE(ParticlesTransition),
    ROUTINE(ImplodeTransition),
    ROUTINE(ImplodeExplodeTransition),
    ROUTINE(SwingTransition),
    ROUTINE(TurnAroundVerticalTransition),
    ROUTINE(TurnAroundHorizontalTransition),
    ROUTINE(PendulumTransition),
    ROUTINE(CornerFoldTransition),
    ROUTINE(ScallopRiseTransition),
    ROUTINE(CurvedPageTransition),
    ROUTINE(CurvedPageVerticalTransition),
    ROUTINE(PageRollTransition),
    ROUTINE(QuadPageRollTransition),
    ROUTINE(PageCurlTransition),
    ROUTINE(QuadPageCurlTransition),
    ROUTINE(StackCaption),
    ROUTINE(BoxOpenCaption),
    ROUTINE(IrisCaption),
    ROUTINE(ConvergeCaption),
    ROUTINE(FlyInCaption),
    ROUTINE(HalfTimeCaption),
    ROUTINE(VortexCaption),
    ROUTINE(SlideCaption),
    ROUTINE(WipeCaption),
};
#undef ROUTINE

// A null routine is a valid case, written as "-": the random entries that end both tables have
// none.
std::string NameOf(const void* routine) {
  if (routine == nullptr) return "-";
  for (const RoutineName& r : kRoutines)
    if (r.routine == routine) return r.name;
  return "?";
}

// A template, because transition and caption records are separate tables that only need the same
// four field names. Position 13 with id 63 and parameter 20 becomes "13 shatter-20 id 63
// ShatterTransition dir 0 param 20".
template <typename Record>
std::string Describe(int position, const char* name, const Record& record) {
  return std::to_string(position) + " " + name + " id " + std::to_string(record.id) + " " +
         NameOf(reinterpret_cast<const void*>(record.routine)) + " dir " +
         std::to_string(record.direction) + " param " + std::to_string(record.parameter);
}

// Each row starts with its position, so an inserted or moved record fails here even if its own
// fields are unchanged. The array has kTransitionCount elements: raising the count without adding
// a row leaves a null pointer at the end, which must not be compared with a string.
const char* const kTransitionRows[kTransitionCount] = {
    "0 push-strips id 16 PushTransition dir 1 param 8",
    "1 push-bands id 17 PushTransition dir 64 param 8",
    "2 cover-strips id 23 CoverTransition dir 1 param 8",
    "3 cover-bands id 25 CoverTransition dir 64 param 8",
    "4 wipe-strips id 31 WipeTransition dir 1 param 8",
    "5 wipe-bands id 33 WipeTransition dir 64 param 8",
    "6 burn id 57 BurnTransition dir 0 param 0",
    "7 quad-page-roll id 55 QuadPageRollTransition dir 0 param 0",
    "8 quad-page-curl id 56 QuadPageCurlTransition dir 0 param 0",
    "9 clock id 76 ClockTransition dir 0 param 0",
    "10 fine-shatter id 60 FineShatterTransition dir 0 param 0",
    "11 shatter-4 id 61 ShatterTransition dir 0 param 4",
    "12 shatter-8 id 62 ShatterTransition dir 0 param 8",
    "13 shatter-20 id 63 ShatterTransition dir 0 param 20",
    "14 whiteout id 65 WhiteoutTransition dir 0 param 0",
    "15 random-blocks-4 id 47 RandomBlocksTransition dir 0 param 4",
    "16 random-blocks-8 id 48 RandomBlocksTransition dir 0 param 8",
    "17 random-blocks-20 id 49 RandomBlocksTransition dir 0 param 20",
    "18 doors id 35 DoorsTransition dir 0 param 1",
    "19 stretch-from-top id 43 StretchTransition dir 16 param 1",
    "20 stretch-from-bottom id 44 StretchTransition dir 1 param 1",
    "21 stretch-from-left id 45 StretchTransition dir 4 param 1",
    "22 stretch-from-right id 46 StretchTransition dir 64 param 1",
    "23 cross-fade id 38 CrossFadeTransition dir 0 param 1",
    "24 cut id 1 CutTransition dir 0 param 0",
    "25 page-roll id 52 PageRollTransition dir 0 param 1",
    "26 corner-fold id 54 CornerFoldTransition dir 0 param 0",
    "27 page-curl id 53 PageCurlTransition dir 0 param 1",
    "28 pinwheel id 36 PinwheelTransition dir 0 param 12",
    "29 push-up id 11 PushTransition dir 16 param 1",
    "30 push-down id 12 PushTransition dir 1 param 1",
    "31 push-left id 13 PushTransition dir 4 param 1",
    "32 push-right id 14 PushTransition dir 64 param 1",
    "33 particles id 64 ParticlesTransition dir 0 param 0",
    "34 blinds-up id 39 BlindsTransition dir 1 param 16",
    "35 blinds-down id 40 BlindsTransition dir 16 param 16",
    "36 blinds-from-right id 41 BlindsTransition dir 64 param 16",
    "37 blinds-from-left id 42 BlindsTransition dir 4 param 16",
    "38 cover-from-bottom id 19 CoverTransition dir 16 param 1",
    "39 cover-from-top id 20 CoverTransition dir 1 param 1",
    "40 cover-from-right id 21 CoverTransition dir 4 param 1",
    "41 cover-from-left id 22 CoverTransition dir 64 param 1",
    "42 turn-around-vertical id 51 TurnAroundVerticalTransition dir 0 param 1",
    "43 turn-around-horizontal id 50 TurnAroundHorizontalTransition dir 0 param 1",
    "44 pendulum id 59 PendulumTransition dir 0 param 0",
    "45 swing-top id 66 SwingTransition dir 1 param 1",
    "46 swing-bottom id 67 SwingTransition dir 16 param 1",
    "47 swing-left id 68 SwingTransition dir 64 param 1",
    "48 swing-right id 69 SwingTransition dir 4 param 1",
    "49 implode id 71 ImplodeTransition dir 0 param 4",
    "50 implode-explode id 72 ImplodeExplodeTransition dir 0 param 4",
    "51 curved-page id 73 CurvedPageTransition dir 0 param 0",
    "52 curved-page-vertical id 74 CurvedPageVerticalTransition dir 0 param 0",
    "53 scallop-rise id 70 ScallopRiseTransition dir 0 param 0",
    "54 wipe-up id 27 WipeTransition dir 16 param 1",
    "55 wipe-down id 28 WipeTransition dir 1 param 1",
    "56 wipe-left id 29 WipeTransition dir 4 param 1",
    "57 wipe-right id 30 WipeTransition dir 64 param 1",
    "58 random id 3 - dir 0 param 0",
};

// Directions are single bits that can be combined: 85 is 64 + 16 + 4 + 1, 68 is 64 + 4 and 17 is
// 16 + 1, as the three box-open rows use them. An id is unique only within its table; 19, for
// instance, is cover-from-bottom among the transitions and slide-from-bottom here.
const char* const kCaptionRows[kCaptionEffectCount] = {
    "0 stack-from-bottom id 406 StackCaption dir 16 param 0",
    "1 stack-from-top id 407 StackCaption dir 1 param 0",
    "2 stack-from-right id 408 StackCaption dir 4 param 0",
    "3 stack-from-left id 409 StackCaption dir 64 param 0",
    "4 box-open id 400 BoxOpenCaption dir 85 param 0",
    "5 iris id 403 IrisCaption dir 0 param 0",
    "6 converge id 404 ConvergeCaption dir 0 param 0",
    "7 fly-lines-from-bottom id 414 FlyInCaption dir 16 param 2",
    "8 fly-lines-from-top id 415 FlyInCaption dir 1 param 2",
    "9 fly-lines-from-right id 416 FlyInCaption dir 4 param 2",
    "10 fly-lines-from-left id 417 FlyInCaption dir 64 param 2",
    "11 half-time id 1 HalfTimeCaption dir 0 param 0",
    "12 fly-glyphs-from-bottom id 410 FlyInCaption dir 16 param 1",
    "13 fly-glyphs-from-top id 411 FlyInCaption dir 1 param 1",
    "14 fly-glyphs-from-right id 412 FlyInCaption dir 4 param 1",
    "15 fly-glyphs-from-left id 413 FlyInCaption dir 64 param 1",
    "16 box-open-horizontal id 401 BoxOpenCaption dir 68 param 0",
    "17 box-open-vertical id 402 BoxOpenCaption dir 17 param 0",
    "18 vortex id 405 VortexCaption dir 0 param 0",
    "19 slide-from-bottom id 19 SlideCaption dir 16 param 0",
    "20 slide-from-top id 20 SlideCaption dir 1 param 0",
    "21 slide-from-right id 21 SlideCaption dir 4 param 0",
    "22 slide-from-left id 22 SlideCaption dir 64 param 0",
    "23 wipe-up id 27 WipeCaption dir 16 param 0",
    "24 wipe-down id 28 WipeCaption dir 1 param 0",
    "25 wipe-from-right id 29 WipeCaption dir 4 param 0",
    "26 wipe-from-left id 30 WipeCaption dir 64 param 0",
    "27 random id 3 - dir 0 param 0",
};

TEST(EffectTablesFormat, EveryRecordAndNameStaysWhereFilmsAndManifestsFindIt) {
  // EXPECT rather than ASSERT lets the loop go on, so one run reports each row that differs. The
  // left side is built from the live name and record, the right side is the pinned text.
  for (int t = 0; t < kTransitionCount; ++t)
    EXPECT_EQ(Describe(t, TransitionName(t), TransitionRecords()[t]), kTransitionRows[t]);
  for (int e = 0; e < kCaptionEffectCount; ++e)
    EXPECT_EQ(Describe(e, CaptionEffectName(e), CaptionEffectRecords()[e]), kCaptionRows[e]);
  // A position just past the end and one below zero must give a null name, not a read outside the
  // table.
  EXPECT_EQ(TransitionName(kTransitionCount), nullptr);
  EXPECT_EQ(CaptionEffectName(-1), nullptr);
}

// FNV-1a over the frame buffer.
uint64_t Digest(const platform::Surface& frame) {
  // The starting value and the factor are part of the pinned digests; changing either one makes
  // the whole table of digests invalid.
  uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < frame.SizeBytes(); ++i) {
    // The byte is mixed in before the multiplication, which makes this the 1a order. The product
    // wraps modulo 2^64, which is well defined for an unsigned type, so the result is the same on
    // each platform.
    h ^= frame.Bits()[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Frame 4 of 8 of every position on a 64 x 48 stage between two busy pictures, each position on
// a fresh canvas with the routines reset and the generator and the routines' clock pinned.
const uint64_t kFrameDigests[kTransitionCount] = {
    0x5ecf4d3f0345fa03ull,  // 0
    0xe6d93723b81c22c3ull,  // 1
    0xe843e2d5cf0bd483ull,  // 2
    0x4b77c8f6bfdd16e3ull,  // 3
    0x66b58a4874fff243ull,  // 4
    0x243a969ed8651da3ull,  // 5
    0x13f5bb75aa3c8a6dull,  // 6
    0xfc32d2c4349a0555ull,  // 7
    0xe92857a27c3f99cdull,  // 8
    0x590c4f5ea44ff1c3ull,  // 9
    0xa579cd85aadeae51ull,  // 10
    0x388d6639b07b3e9full,  // 11
    0xec290620b34fbf8aull,  // 12
    0xe1a557af1677dc56ull,  // 13
    0xad6faf466e53e5aeull,  // 14
    0xd8e1a26db19e5d93ull,  // 15
    0x7d047a53d78ebc83ull,  // 16
    0xa762b6b440fdda83ull,  // 17
    0x1ce92a392ea6a647ull,  // 18
    0x2ef4ff3a55a4f183ull,  // 19
    0x7aecd83483dd1083ull,  // 20
    0xa95f752fd741ee43ull,  // 21
    0x16cd5ecd483ea443ull,  // 22
    0xa5cef28d605e5ec3ull,  // 23
    0x5a498a483f966e83ull,  // 24
    0x135767dee12d1402ull,  // 25
    0xce6ab265ee9aa423ull,  // 26
    0x0448612d66db00b9ull,  // 27
    0xad670fc436562d19ull,  // 28
    0x3b14448851b4ef83ull,  // 29
    0x63cc201465943183ull,  // 30
    0x335355793a786e43ull,  // 31
    0xfb3d020548f56343ull,  // 32
    0x445912886f4d035full,  // 33
    0x3cdcdaa1a5d4c983ull,  // 34
    0xf07eaa9cfe6e9983ull,  // 35
    0xd2992e43a9319743ull,  // 36
    0x0b6e50cf59785fc3ull,  // 37
    0xfb65442d21f68583ull,  // 38
    0x982b0b39998ecb03ull,  // 39
    0xd24d5ed01a887383ull,  // 40
    0x4e99661c418637c3ull,  // 41
    0x0f8f2914f3c2b383ull,  // 42
    0x0f8f2914f3c2b383ull,  // 43
    0x4d3dfe27e8788027ull,  // 44
    0x823ee602b3af9883ull,  // 45
    0xf50290d4d3a64d23ull,  // 46
    0x242bb079d9e60b59ull,  // 47
    0xf23d2054a77da005ull,  // 48
    0x59d28e684bef2bf5ull,  // 49
    0xc804bec15136fa65ull,  // 50
    0x899659eb6dc6eddbull,  // 51
    0x9cbfbc437d0328a3ull,  // 52
    0x6e2ca689318698a7ull,  // 53
    0x9b3da42ba75f8003ull,  // 54
    0xcb7c135d0357fc83ull,  // 55
    0x24b47c76eb3b20c3ull,  // 56
    0x5a56ae741248d0c3ull,  // 57
    0x5ecf4d3f0345fa03ull,  // 58
};

TEST(EffectTablesFormat, TheMiddleFrameOfEveryTransitionKeepsItsDigest) {
  constexpr int kWidth = 64, kHeight = 48;
  std::string computed;
  for (int t = 0; t < kTransitionCount; ++t) {
    // Reset, seed and clock are set again for each position, so a digest doesn't depend on which
    // transitions ran before it. Without this, adding or reordering a position could change the
    // digests of the ones after it.
    ResetTransitionRoutines();
    EffectSeed(1);
    EffectPinClockMs(4242);
    // The window is as large as the stage, so the stage origin is (0, 0). Rows of 64 * 3 = 192
    // bytes need no padding, and the digest covers picture bytes only.
    platform::Surface window(kWidth, kHeight);
    platform::DeviceContext dc(&window);
    StageCanvas canvas(kWidth, kHeight, kWidth, kHeight);
    ASSERT_EQ(canvas.CreateBuffers(dc), 1);
    platform::Surface& old = *canvas.OldBuffer();
    platform::Surface& next = *canvas.NewBuffer();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // Row() is used directly, so y counts rows in memory order, from the bottom of the
        // picture.
        uint8_t* o = old.Row(y) + x * 3;
        uint8_t* n = next.Row(y) + x * 3;
        // Each channel varies with the position, so shifted, mirrored or swapped pixels change the
        // digest. The old picture's values fit a byte: 63 * 4 = 252, 47 * 5 = 235 and 63 * 3 =
        // 189.
        o[0] = uint8_t(x * 4), o[1] = uint8_t(y * 5), o[2] = uint8_t((x ^ y) * 3);
        // The green value wraps on purpose-built large inputs: at x = 63, y = 47 it is 441 + 47 =
        // 488, stored as 232. Changing either formula means recording the digests again.
        n[0] = uint8_t(255 - y * 5), n[1] = uint8_t(x * 7 + y), n[2] = uint8_t(128 + x - y);
      }
    canvas.BeginTransition(t);
    // Frames 0 to 4 are drawn in order instead of jumping to 4, so a routine that builds on its
    // earlier frames or keeps state gets a normal run. Frame 4 of 8 is the middle, where parts of
    // both pictures can be visible.
    for (int i = 0; i <= 4; ++i) canvas.TransitionFrame(t, dc, i, 8);
    canvas.EndTransition(t);
    // Taken after EndTransition, so whatever the end call does to the frame buffer is part of the
    // digest. Position 58 has no routine in its record; with this seed its pinned digest equals
    // that of position 0.
    uint64_t digest = Digest(*canvas.FrameBuffer());
    char line[64];
    // The text has the form of a kFrameDigests row, so the printed list can replace the table
    // after an intended change. A row takes at most 34 characters for a two-digit position, well
    // within the 64 bytes.
    std::snprintf(line, sizeof line, "    0x%016llxull,  // %d\n",
                  static_cast<unsigned long long>(digest), t);
    computed += line;
    // A mismatch does not end the loop, so the list of computed digests is complete when it is
    // printed. Positions 42 and 43 have the same digest; the expected rows above are what tells
    // those two apart.
    EXPECT_EQ(digest, kFrameDigests[t]) << "position " << t << " (" << TransitionName(t) << ")";
  }
  EffectPinClockMs(-1);
  // Printed only after a failure, to keep a passing run quiet.
  if (HasFailure()) std::printf("computed digests:\n%s", computed.c_str());
}

}  // namespace
