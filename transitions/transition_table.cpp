// The transition table: a film's transition number is the position of its record here.
#include "transitions/effects.h"
#include "transitions/transition_routines.h"

namespace {

constexpr EffectRecord Record(int32_t id, EffectRoutine routine, uint16_t direction,
                              int32_t parameter) {
  return EffectRecord{{}, {}, id, 0, routine, direction, parameter, 0};
}

EffectRecord g_transitions[kTransitionCount] = {
    Record(16, PushTransition, 1, 8),                   // 0
    Record(17, PushTransition, 64, 8),                  // 1
    Record(23, CoverTransition, 1, 8),                  // 2
    Record(25, CoverTransition, 64, 8),                 // 3
    Record(31, WipeTransition, 1, 8),                   // 4
    Record(33, WipeTransition, 64, 8),                  // 5
    Record(57, BurnTransition, 0, 0),                   // 6
    Record(55, QuadPageRollTransition, 0, 0),           // 7
    Record(56, QuadPageCurlTransition, 0, 0),           // 8
    Record(76, ClockTransition, 0, 0),                  // 9
    Record(60, FineShatterTransition, 0, 0),            // 10
    Record(61, ShatterTransition, 0, 4),                // 11
    Record(62, ShatterTransition, 0, 8),                // 12
    Record(63, ShatterTransition, 0, 20),               // 13
    Record(65, WhiteoutTransition, 0, 0),               // 14
    Record(47, RandomBlocksTransition, 0, 4),           // 15
    Record(48, RandomBlocksTransition, 0, 8),           // 16
    Record(49, RandomBlocksTransition, 0, 20),          // 17
    Record(35, DoorsTransition, 0, 1),                  // 18
    Record(43, StretchTransition, 16, 1),               // 19
    Record(44, StretchTransition, 1, 1),                // 20
    Record(45, StretchTransition, 4, 1),                // 21
    Record(46, StretchTransition, 64, 1),               // 22
    Record(38, CrossFadeTransition, 0, 1),              // 23
    Record(1, CutTransition, 0, 0),                     // 24
    Record(52, PageRollTransition, 0, 1),               // 25
    Record(54, CornerFoldTransition, 0, 0),             // 26
    Record(53, PageCurlTransition, 0, 1),               // 27
    Record(36, PinwheelTransition, 0, 12),              // 28
    Record(11, PushTransition, 16, 1),                  // 29
    Record(12, PushTransition, 1, 1),                   // 30
    Record(13, PushTransition, 4, 1),                   // 31
    Record(14, PushTransition, 64, 1),                  // 32
    Record(64, ParticlesTransition, 0, 0),              // 33
    Record(39, BlindsTransition, 1, 16),                // 34
    Record(40, BlindsTransition, 16, 16),               // 35
    Record(41, BlindsTransition, 64, 16),               // 36
    Record(42, BlindsTransition, 4, 16),                // 37
    Record(19, CoverTransition, 16, 1),                 // 38
    Record(20, CoverTransition, 1, 1),                  // 39
    Record(21, CoverTransition, 4, 1),                  // 40
    Record(22, CoverTransition, 64, 1),                 // 41
    Record(51, TurnAroundVerticalTransition, 0, 1),     // 42
    Record(50, TurnAroundHorizontalTransition, 0, 1),   // 43
    Record(59, PendulumTransition, 0, 0),               // 44
    Record(66, SwingTransition, 1, 1),                  // 45
    Record(67, SwingTransition, 16, 1),                 // 46
    Record(68, SwingTransition, 64, 1),                 // 47
    Record(69, SwingTransition, 4, 1),                  // 48
    Record(71, ImplodeTransition, 0, 4),                // 49
    Record(72, ImplodeExplodeTransition, 0, 4),         // 50
    Record(73, CurvedPageTransition, 0, 0),             // 51
    Record(74, CurvedPageVerticalTransition, 0, 0),     // 52
    Record(70, ScallopRiseTransition, 0, 0),            // 53
    Record(27, WipeTransition, 16, 1),                  // 54
    Record(28, WipeTransition, 1, 1),                   // 55
    Record(29, WipeTransition, 4, 1),                   // 56
    Record(30, WipeTransition, 64, 1),                  // 57
    Record(3, nullptr, 0, 0),                           // 58: the random entry
};

}  // namespace

EffectRecord* TransitionTable() { return g_transitions; }
