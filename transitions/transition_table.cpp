// The transition table: a film's transition number is the position of its record here.
#include "transitions/transition_table.h"

#include <iterator>

#include "transitions/transition_routines.h"

namespace {

// Being constexpr, it lets the whole table be built at compile time, so the records are ready
// before any start-up code runs. Direction comes before parameter, and since both are plain
// integers a swapped pair such as 8, 1 for 1, 8 still compiles.
constexpr EffectRecord Record(int32_t id, EffectRoutine routine, uint16_t direction,
                              int32_t parameter) {
  return MakeEffectRecord(id, routine, direction, parameter);
}

// The id is separate from the position and does not follow its order: position 0 has id 16, and
// position 24 has id 1. One routine can serve several positions that differ only in their numbers:
// ShatterTransition stands at 11, 12 and 13 with parameters 4, 8 and 20, and WipeTransition at 4
// with direction 1 and parameter 8, but at 55 with direction 1 and parameter 1. The last record
// must stay at kRandomTransition, and its null routine must not be called.
constexpr EffectRecord kTransitions[] = {
    Record(16, PushTransition, 1, 8),                  // 0
    Record(17, PushTransition, 64, 8),                 // 1
    Record(23, CoverTransition, 1, 8),                 // 2
    Record(25, CoverTransition, 64, 8),                // 3
    Record(31, WipeTransition, 1, 8),                  // 4
    Record(33, WipeTransition, 64, 8),                 // 5
    Record(57, BurnTransition, 0, 0),                  // 6
    Record(55, QuadPageRollTransition, 0, 0),          // 7
    Record(56, QuadPageCurlTransition, 0, 0),          // 8
    Record(76, ClockTransition, 0, 0),                 // 9
    Record(60, FineShatterTransition, 0, 0),           // 10
    Record(61, ShatterTransition, 0, 4),               // 11
    Record(62, ShatterTransition, 0, 8),               // 12
    Record(63, ShatterTransition, 0, 20),              // 13
    Record(65, WhiteoutTransition, 0, 0),              // 14
    Record(47, RandomBlocksTransition, 0, 4),          // 15
    Record(48, RandomBlocksTransition, 0, 8),          // 16
    Record(49, RandomBlocksTransition, 0, 20),         // 17
    Record(35, DoorsTransition, 0, 1),                 // 18
    Record(43, StretchTransition, 16, 1),              // 19
    Record(44, StretchTransition, 1, 1),               // 20
    Record(45, StretchTransition, 4, 1),               // 21
    Record(46, StretchTransition, 64, 1),              // 22
    Record(38, CrossFadeTransition, 0, 1),             // 23
    Record(1, CutTransition, 0, 0),                    // 24
    Record(52, PageRollTransition, 0, 1),              // 25
    Record(54, CornerFoldTransition, 0, 0),            // 26
    Record(53, PageCurlTransition, 0, 1),              // 27
    Record(36, PinwheelTransition, 0, 12),             // 28
    Record(11, PushTransition, 16, 1),                 // 29
    Record(12, PushTransition, 1, 1),                  // 30
    Record(13, PushTransition, 4, 1),                  // 31
    Record(14, PushTransition, 64, 1),                 // 32
    Record(64, ParticlesTransition, 0, 0),             // 33
    Record(39, BlindsTransition, 1, 16),               // 34
    Record(40, BlindsTransition, 16, 16),              // 35
    Record(41, BlindsTransition, 64, 16),              // 36
    Record(42, BlindsTransition, 4, 16),               // 37
    Record(19, CoverTransition, 16, 1),                // 38
    Record(20, CoverTransition, 1, 1),                 // 39
    Record(21, CoverTransition, 4, 1),                 // 40
    Record(22, CoverTransition, 64, 1),                // 41
    Record(51, TurnAroundVerticalTransition, 0, 1),    // 42
    Record(50, TurnAroundHorizontalTransition, 0, 1),  // 43
    Record(59, PendulumTransition, 0, 0),              // 44
    Record(66, SwingTransition, 1, 1),                 // 45
    Record(67, SwingTransition, 16, 1),                // 46
    Record(68, SwingTransition, 64, 1),                // 47
    Record(69, SwingTransition, 4, 1),                 // 48
    Record(71, ImplodeTransition, 0, 4),               // 49
    Record(72, ImplodeExplodeTransition, 0, 4),        // 50
    Record(73, CurvedPageTransition, 0, 0),            // 51
    Record(74, CurvedPageVerticalTransition, 0, 0),    // 52
    Record(70, ScallopRiseTransition, 0, 0),           // 53
    Record(27, WipeTransition, 16, 1),                 // 54
    Record(28, WipeTransition, 1, 1),                  // 55
    Record(29, WipeTransition, 4, 1),                  // 56
    Record(30, WipeTransition, 64, 1),                 // 57
    Record(3, nullptr, 0, 0),                          // 58: the random entry
};

// Runs parallel to kTransitions: the name at an index belongs to the record at the same index, so
// an edit to one array needs the same edit in the other. The direction words depend on the family,
// so a name cannot be derived from the direction number alone. Direction 16 is push-up at 29 but
// blinds-down at 35, and direction 1 is cover-from-top at 39 but stretch-from-bottom at 20.
const char* const kTransitionNames[] = {
    "push-strips",             // 0
    "push-bands",              // 1
    "cover-strips",            // 2
    "cover-bands",             // 3
    "wipe-strips",             // 4
    "wipe-bands",              // 5
    "burn",                    // 6
    "quad-page-roll",          // 7
    "quad-page-curl",          // 8
    "clock",                   // 9
    "fine-shatter",            // 10
    "shatter-4",               // 11
    "shatter-8",               // 12
    "shatter-20",              // 13
    "whiteout",                // 14
    "random-blocks-4",         // 15
    "random-blocks-8",         // 16
    "random-blocks-20",        // 17
    "doors",                   // 18
    "stretch-from-top",        // 19
    "stretch-from-bottom",     // 20
    "stretch-from-left",       // 21
    "stretch-from-right",      // 22
    "cross-fade",              // 23
    "cut",                     // 24
    "page-roll",               // 25
    "corner-fold",             // 26
    "page-curl",               // 27
    "pinwheel",                // 28
    "push-up",                 // 29
    "push-down",               // 30
    "push-left",               // 31
    "push-right",              // 32
    "particles",               // 33
    "blinds-up",               // 34
    "blinds-down",             // 35
    "blinds-from-right",       // 36
    "blinds-from-left",        // 37
    "cover-from-bottom",       // 38
    "cover-from-top",          // 39
    "cover-from-right",        // 40
    "cover-from-left",         // 41
    "turn-around-vertical",    // 42
    "turn-around-horizontal",  // 43
    "pendulum",                // 44
    "swing-top",               // 45
    "swing-bottom",            // 46
    "swing-left",              // 47
    "swing-right",             // 48
    "implode",                 // 49
    "implode-explode",         // 50
    "curved-page",             // 51
    "curved-page-vertical",    // 52
    "scallop-rise",            // 53
    "wipe-up",                 // 54
    "wipe-down",               // 55
    "wipe-left",               // 56
    "wipe-right",              // 57
    "random",                  // 58
};

// Both arrays take their length from their initialisers, so a row added or dropped without
// changing kTransitionCount stops the build here. Only the lengths are compared: two rows that
// trade places, or a name set beside the wrong record, still compile, and the position numbers in
// the trailing comments are not checked either.
static_assert(std::size(kTransitions) == kTransitionCount);
static_assert(std::size(kTransitionNames) == kTransitionCount);

}  // namespace

// The array decays to a pointer and loses its length, so callers must bound their index with
// kTransitionCount. The records have static storage: they last for the whole program and are not
// the caller's to free.
const EffectRecord* TransitionRecords() { return kTransitions; }

// The range test runs before the array is read, and position is signed, so both ends need
// checking: -1 and 59 give null, while 58 gives "random". The result points to a string literal,
// which stays valid for the whole program.
const char* TransitionName(int position) {
  return position >= 0 && position < kTransitionCount ? kTransitionNames[position] : nullptr;
}
