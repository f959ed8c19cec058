// The caption effect table: a caption's effect number is the position of its record here.
#include "captions/caption_effect_table.h"

#include <iterator>

#include "captions/caption_effect_routines.h"

namespace {

// Being constexpr, it lets the table below be built at compile time, so even the static
// initialisers of other files can read the records.
constexpr CaptionEffectRecord Record(int32_t id, CaptionEffectRoutine routine, uint16_t direction,
                                     int32_t parameter) {
  return MakeEffectRecord(id, routine, direction, parameter);
}

// Order matters here: a caption's number picks the row, and the id in the first column plays no
// part in that, so effect 4 is the record with id 400. New rows or swaps change what existing
// numbers show. Directions are bits that combine: 16 bottom, 1 top, 4 right, 64 left, so 68 = 64 +
// 4 opens horizontally, 17 = 16 + 1 vertically and 85 has all four. For FlyInCaption the parameter
// separates lines (2) from glyphs (1). Row 27 has a null routine, so an effect must be chosen
// before anything is called through it.
constexpr CaptionEffectRecord kCaptionEffects[] = {
    Record(406, StackCaption, 16, 0),    // 0
    Record(407, StackCaption, 1, 0),     // 1
    Record(408, StackCaption, 4, 0),     // 2
    Record(409, StackCaption, 64, 0),    // 3
    Record(400, BoxOpenCaption, 85, 0),  // 4
    Record(403, IrisCaption, 0, 0),      // 5
    Record(404, ConvergeCaption, 0, 0),  // 6
    Record(414, FlyInCaption, 16, 2),    // 7
    Record(415, FlyInCaption, 1, 2),     // 8
    Record(416, FlyInCaption, 4, 2),     // 9
    Record(417, FlyInCaption, 64, 2),    // 10
    Record(1, HalfTimeCaption, 0, 0),    // 11
    Record(410, FlyInCaption, 16, 1),    // 12
    Record(411, FlyInCaption, 1, 1),     // 13
    Record(412, FlyInCaption, 4, 1),     // 14
    Record(413, FlyInCaption, 64, 1),    // 15
    Record(401, BoxOpenCaption, 68, 0),  // 16
    Record(402, BoxOpenCaption, 17, 0),  // 17
    Record(405, VortexCaption, 0, 0),    // 18
    Record(19, SlideCaption, 16, 0),     // 19
    Record(20, SlideCaption, 1, 0),      // 20
    Record(21, SlideCaption, 4, 0),      // 21
    Record(22, SlideCaption, 64, 0),     // 22
    Record(27, WipeCaption, 16, 0),      // 23
    Record(28, WipeCaption, 1, 0),       // 24
    Record(29, WipeCaption, 4, 0),       // 25
    Record(30, WipeCaption, 64, 0),      // 26
    Record(3, nullptr, 0, 0),            // 27: the random entry
};

// Parallel to kCaptionEffects: a row moved there must move here too.
const char* const kCaptionEffectNames[] = {
    "stack-from-bottom",       // 0
    "stack-from-top",          // 1
    "stack-from-right",        // 2
    "stack-from-left",         // 3
    "box-open",                // 4
    "iris",                    // 5
    "converge",                // 6
    "fly-lines-from-bottom",   // 7
    "fly-lines-from-top",      // 8
    "fly-lines-from-right",    // 9
    "fly-lines-from-left",     // 10
    "half-time",               // 11
    "fly-glyphs-from-bottom",  // 12
    "fly-glyphs-from-top",     // 13
    "fly-glyphs-from-right",   // 14
    "fly-glyphs-from-left",    // 15
    "box-open-horizontal",     // 16
    "box-open-vertical",       // 17
    "vortex",                  // 18
    "slide-from-bottom",       // 19
    "slide-from-top",          // 20
    "slide-from-right",        // 21
    "slide-from-left",         // 22
    "wipe-up",                 // 23
    "wipe-down",               // 24
    "wipe-from-right",         // 25
    "wipe-from-left",          // 26
    "random",                  // 27
};

// These catch a missing or extra row, but not two rows in the wrong order.
static_assert(std::size(kCaptionEffects) == kCaptionEffectCount);
static_assert(std::size(kCaptionEffectNames) == kCaptionEffectCount);

}  // namespace

// The pointer carries no length; valid indexes run from 0 to kCaptionEffectCount - 1.
const CaptionEffectRecord* CaptionEffectRecords() { return kCaptionEffects; }

// Positions outside the table, such as -1 or 28, give nullptr, so check before printing.
const char* CaptionEffectName(int position) {
  return position >= 0 && position < kCaptionEffectCount ? kCaptionEffectNames[position] : nullptr;
}
