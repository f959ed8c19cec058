// The effect tables, the catalogue's counting, listing and random entries, and the dispatchers'
// Begin/Frame/End bracket.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "captions/caption_effect_routines.h"
#include "effects/effect_random.h"
#include "stage/effect_catalogue.h"
#include "tests/stage/recording_routine.h"
#include "tests/support/generator_model.h"
#include "transitions/transition_routines.h"

namespace {

// GoogleTest builds a new fixture object, and with it a new catalogue, for each test.
class EffectTables : public ::testing::Test {
 protected:
  EffectCatalogue m_catalogue;
};

TEST_F(EffectTables, EveryEffectRecordHasARoutineAndAKnownDirection) {
  std::set<int> ids;
  // The random entry sits last, at position 58, so this loop covers positions 0 to 57. The entry
  // is left out because its contents are drawn rather than fixed.
  for (int i = 0; i < kRandomTransition; ++i) {
    const EffectRecord& r = m_catalogue.Transition(i);
    EXPECT_NE(r.routine, nullptr) << i;
    EXPECT_TRUE(r.direction == 0 || r.direction == 1 || r.direction == 4 || r.direction == 16 ||
                r.direction == 64)
        << i;
    EXPECT_EQ(r.name[0], '\0');
    EXPECT_EQ(r.description[0], '\0');
    EXPECT_EQ(r.reserved, 0u);
    ids.insert(r.id);
  }
  EXPECT_EQ(ids.size(), 58u) << "ids are unique";
  EXPECT_EQ(m_catalogue.Transition(kRandomTransition).id, 3);
  for (int i = 0; i < kRandomCaptionEffect; ++i)
    EXPECT_NE(m_catalogue.CaptionEffect(i).routine, nullptr);
  EXPECT_EQ(m_catalogue.CaptionEffect(kRandomCaptionEffect).id, 3);
  // The sample film's cross-fade, and the cut that tests lean on.
  EXPECT_EQ(m_catalogue.Transition(23).routine, &CrossFadeTransition);
  EXPECT_EQ(m_catalogue.Transition(23).id, 38);
  EXPECT_EQ(m_catalogue.Transition(24).routine, &CutTransition);
}

TEST_F(EffectTables, UnseededGeneratorMakesTheRandomEntriesCopiesOfPositions0And14) {
  EffectSeed(1);
  // Marks an unrelated record as begun, so the check below can tell that choosing the random
  // effects also resets this flag.
  m_catalogue.Transition(3).active = 1;
  // The transition is drawn first, then the caption effect. Seed 1 yields 41 and 18467: 41 * 57 /
  // 32767 is 0 and 18467 * 26 / 32767 is 14. Routine, direction and parameter come from the drawn
  // record, while the random entry keeps its own id, 3.
  m_catalogue.ChooseRandomEffects();
  EXPECT_EQ(m_catalogue.Transition(3).active, 0u);
  const EffectRecord& entry = m_catalogue.Transition(kRandomTransition);
  EXPECT_EQ(entry.routine, &PushTransition);
  EXPECT_EQ(entry.direction, 1);
  EXPECT_EQ(entry.parameter, 8);
  EXPECT_EQ(entry.id, 3);
  const CaptionEffectRecord& caption = m_catalogue.CaptionEffect(kRandomCaptionEffect);
  EXPECT_EQ(caption.routine, &FlyInCaption);
  EXPECT_EQ(caption.direction, 4);
  EXPECT_EQ(caption.parameter, 1);
  EXPECT_EQ(caption.id, 3);
  // The next draw continues from 41 and 18467.
  GeneratorModel reference;
  reference.Next();
  reference.Next();
  // Comparing the third draw shows that exactly two were used up; one more or fewer would put the
  // two generators out of step.
  EXPECT_EQ(EffectRand(), reference.Next());
}

TEST_F(EffectTables, TheLargestDrawPicksTheLastEffectNeverTheRandomEntry) {
  // A draw is 32767 when bits 16 to 30 of the new state are all set.
  EffectSeed(GeneratorModel::StateBefore(0x7fff1234u));
  // The first draw is 0x7fff, and 32767 * 57 / 32767 is 57, one below the random entry. Scaling by
  // 58 would let the entry choose itself.
  m_catalogue.ChooseRandomEffects();
  EXPECT_EQ(m_catalogue.Transition(kRandomTransition).routine, &WipeTransition);
  EXPECT_EQ(m_catalogue.Transition(kRandomTransition).direction, 64);
  EXPECT_EQ(m_catalogue.Transition(kRandomTransition).parameter, 1);

  // Stepping back twice leaves the first step to the transition draw, so the caption draw is the
  // one that yields 32767: 32767 * 26 / 32767 is 26, one below the random caption entry at 27.
  EffectSeed(GeneratorModel::StateBefore(GeneratorModel::StateBefore(0x7fffabcdu)));
  m_catalogue.ChooseRandomEffects();
  EXPECT_EQ(m_catalogue.CaptionEffect(kRandomCaptionEffect).routine, &WipeCaption);
  EXPECT_EQ(m_catalogue.CaptionEffect(kRandomCaptionEffect).direction, 64);
}

TEST_F(EffectTables, BeginAndEndAreRefusedOutsideTheirBracketFramesAreNot) {
  // The recorder returns 7, so below a 7 means the call reached the routine and a 0 means the
  // dispatcher refused it.
  RecordingRoutine recorder(m_catalogue, 5);  // wipe in bands: direction 64, parameter 8
  uint8_t pixels[4 * 2 * 3];
  EffectCallBlock args;
  args.size = 0;
  args.oldPixels = args.newPixels = args.framePixels = pixels;
  args.width = 4;
  args.height = 2;
  args.frame = 2;
  args.frames = 9;
  // The dispatcher must overwrite these two with the record's 64 and 8, and the zero size with 64,
  // while pixels, width and frame numbers pass through unchanged.
  args.direction = 999;
  args.parameter = 999;

  EXPECT_EQ(m_catalogue.CallTransition(5, EFFECT_END, nullptr), 0);
  EXPECT_EQ(m_catalogue.CallTransition(5, EFFECT_BEGIN, &args), 7);
  EXPECT_EQ(m_catalogue.CallTransition(5, EFFECT_BEGIN, &args), 0);
  EXPECT_EQ(m_catalogue.CallTransition(5, EFFECT_FRAME, &args), 7);
  EXPECT_EQ(m_catalogue.CallTransition(5, EFFECT_END, nullptr), 7);
  EXPECT_EQ(m_catalogue.CallTransition(5, EFFECT_END, nullptr), 0);
  EXPECT_EQ(m_catalogue.CallTransition(5, EFFECT_FRAME, &args), 7);  // frames are not checked

  const auto& calls = RecordingRoutine::Calls();
  // Of the seven calls above, the accepted Begin, Frame and End and the late Frame are logged; a
  // refused call leaves no entry.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].phase, uint32_t(EFFECT_BEGIN));
  EXPECT_EQ(calls[1].phase, uint32_t(EFFECT_FRAME));
  EXPECT_EQ(calls[2].phase, uint32_t(EFFECT_END));
  const EffectCallBlock& b = calls[1].block;
  EXPECT_EQ(b.size, 64u);
  EXPECT_EQ(b.direction, 64);
  EXPECT_EQ(b.parameter, 8);
  EXPECT_EQ(b.framePixels, pixels);
  EXPECT_EQ(b.width, 4);
  EXPECT_EQ(b.frame, 2);
  EXPECT_EQ(b.frames, 9);
  // The recorder stores an empty block when it is handed none, so this holds whether End passes a
  // null or a blank block.
  EXPECT_EQ(calls[2].block.framePixels, nullptr);  // End carries no pixels
}

TEST_F(EffectTables, NumbersOutsideTheTablesAndUnfilledEntriesCallNothing) {
  // Left unset because none of these calls may reach a routine that would read it.
  EffectCallBlock args;
  for (int t : {-1, kTransitionCount, 1 << 30})
    for (uint32_t phase : {EFFECT_BEGIN, EFFECT_FRAME, EFFECT_END})
      EXPECT_EQ(m_catalogue.CallTransition(t, phase, &args), 0);
  for (int e : {-5, kCaptionEffectCount})
    EXPECT_EQ(m_catalogue.CallCaptionEffect(e, EFFECT_BEGIN, nullptr), 0);
  // The position is valid and frames need no Begin, so the 0 below can come only from the null
  // routine.
  m_catalogue.Transition(kRandomTransition).routine = nullptr;
  EXPECT_EQ(m_catalogue.CallTransition(kRandomTransition, EFFECT_FRAME, &args), 0);
}

TEST_F(EffectTables, EndOfTheRandomEntryChoosesItsNextEffect) {
  // This recorder clears the log and guards record 40. The next line puts the same static routine
  // into the random entry by hand, which the recorder's destructor does not restore.
  RecordingRoutine recorder(m_catalogue, 40);
  m_catalogue.Transition(kRandomTransition).routine = &RecordingRoutine::Routine;
  uint8_t pixels[3 * 4];
  EffectCallBlock args;
  args.framePixels = pixels;
  args.width = 2;
  args.height = 2;
  args.frames = 1;
  for (uint32_t seed : {7u, 123456u, 0xfeedu}) {
    EffectSeed(seed);
    // Foretells the refill: seed 123456 first yields 9977, and 9977 * 57 / 32767 is 17. The model
    // has its own state, so asking it uses up no draw of the shared generator.
    int k = GeneratorModel(seed).Next() * 57 / 32767;
    m_catalogue.CallTransition(kRandomTransition, EFFECT_BEGIN, &args);
    m_catalogue.CallTransition(kRandomTransition, EFFECT_FRAME, &args);
    // Neither Begin nor a frame moves the entry on.
    EXPECT_EQ(m_catalogue.Transition(kRandomTransition).routine, &RecordingRoutine::Routine);
    // End has to reach the current routine before the refill replaces it; the count after the loop
    // confirms that it did.
    m_catalogue.CallTransition(kRandomTransition, EFFECT_END, nullptr);
    const EffectRecord& entry = m_catalogue.Transition(kRandomTransition);
    EXPECT_EQ(entry.routine, m_catalogue.Transition(k).routine) << seed;
    EXPECT_EQ(entry.direction, m_catalogue.Transition(k).direction);
    EXPECT_EQ(entry.parameter, m_catalogue.Transition(k).parameter);
    EXPECT_EQ(entry.id, 3);
    // The refill has displaced the recorder, so it goes back in for the next seed.
    m_catalogue.Transition(kRandomTransition).routine = &RecordingRoutine::Routine;
  }
  EXPECT_EQ(RecordingRoutine::Count(EFFECT_END), 3);
}

TEST_F(EffectTables, CaptionDispatcherBracketsAndRefillsLikeTheTransitionOne) {
  CaptionCallBlock args;
  args.step = 5;
  args.stepCount = 32;
  EXPECT_EQ(m_catalogue.CallCaptionEffect(3, EFFECT_BEGIN, &args),
            0);  // placeholder routines return 0
  // The routine's own 0 looks like a refusal, so the active flag is what shows that Begin got
  // through.
  EXPECT_EQ(m_catalogue.CaptionEffect(3).active, 1u);
  m_catalogue.CallCaptionEffect(3, EFFECT_END, nullptr);
  EXPECT_EQ(m_catalogue.CaptionEffect(3).active, 0u);

  EffectSeed(99);
  // Caption effects scale by 26: seed 99 first yields 361, and 361 * 26 / 32767 is 0, so position
  // 0 is copied.
  int k = GeneratorModel(99).Next() * 26 / 32767;
  m_catalogue.CallCaptionEffect(kRandomCaptionEffect, EFFECT_BEGIN, &args);
  m_catalogue.CallCaptionEffect(kRandomCaptionEffect, EFFECT_END, nullptr);
  EXPECT_EQ(m_catalogue.CaptionEffect(kRandomCaptionEffect).routine,
            m_catalogue.CaptionEffect(k).routine);
  EXPECT_EQ(m_catalogue.CaptionEffect(kRandomCaptionEffect).direction,
            m_catalogue.CaptionEffect(k).direction);
}

TEST(EffectCatalogueListing, CountsCursorsAndInfo) {
  EffectCatalogue catalogue;
  EffectInfo info{};
  info.flags = kEffectInfoName;
  // Information is refused until the counting calls have run, so those must come before the
  // queries further down.
  EXPECT_EQ(catalogue.GetEffectInfo(0, kEffectTypeTransition, &info), 0) << "nothing counted yet";
  EXPECT_EQ(catalogue.CountTransitions(), 59);
  EXPECT_EQ(catalogue.CountCaptionEffects(), 28);

  EXPECT_EQ(catalogue.FirstEffect(kEffectTypeTransition), 0);
  int last = 0, steps = 0;
  // FirstEffect has already given 0, so 58 more steps end at 58: the listing includes the random
  // entry.
  for (int p; (p = catalogue.NextEffect(kEffectTypeTransition)) != -1; ++steps) last = p;
  EXPECT_EQ(last, 58);
  EXPECT_EQ(steps, 58);
  EXPECT_EQ(catalogue.FirstEffect(kEffectTypeCaption), 0);
  for (int p; (p = catalogue.NextEffect(kEffectTypeCaption)) != -1;) last = p;
  EXPECT_EQ(last, 27);
  EXPECT_EQ(catalogue.FirstEffect(3), -1);
  EXPECT_EQ(catalogue.NextEffect(0), -1);

  struct Case {
    int position, type, want;
  };
  // The limits follow the counts: 58 is the last position of type 1 and 27 of type 2, and type 3
  // does not exist.
  for (Case c : {Case{0, 1, 1}, Case{58, 1, 1}, Case{59, 1, 0}, Case{-1, 1, 0}, Case{27, 2, 1},
                 Case{28, 2, 0}, Case{0, 3, 0}}) {
    // Filling both buffers beforehand makes writes visible: the name must turn to zeros up to its
    // end, while the description keeps its 'y' because its flag is not set.
    std::memset(info.name, 'x', sizeof info.name);
    std::memset(info.description, 'y', sizeof info.description);
    info.flags = kEffectInfoName;
    EXPECT_EQ(catalogue.GetEffectInfo(c.position, c.type, &info), c.want);
    if (c.want) {
      EXPECT_EQ(info.name[0], '\0');
      EXPECT_EQ(info.name[127], '\0');      // zero-padded
      EXPECT_EQ(info.description[0], 'y');  // not asked for
    }
  }
}

}  // namespace
