#pragma once
// A transition routine that records its calls, put in place of a catalogue record's routine for the
// length of one test. Each frame fills the frame buffer with the byte i + 1, so a presented frame
// tells which one it was; it can also press a key during a chosen frame.

#include <cstring>
#include <vector>

#include "platform/key_state.h"
#include "stage/effect_catalogue.h"

struct RecordedCall {
  uint32_t phase;
  bool hasBlock;
  EffectCallBlock block;
};

class RecordingRoutine {
 public:
  RecordingRoutine(EffectCatalogue& catalogue, int position)
      : m_catalogue(catalogue), m_position(position) {
    m_saved = catalogue.Transition(position);
    catalogue.Transition(position).routine = &Routine;
    catalogue.Transition(position).active = 0;
    s_calls.clear();
    s_keyFrame = -1;
  }
  ~RecordingRoutine() { m_catalogue.Transition(m_position) = m_saved; }

  // Presses the key during frame i (as if the user pressed it while that frame was computed).
  void PressKeyDuringFrame(int key, int i) {
    s_key = key;
    s_keyFrame = i;
  }

  static const std::vector<RecordedCall>& Calls() { return s_calls; }
  static std::vector<int> Frames() {
    std::vector<int> frames;
    for (const RecordedCall& c : s_calls)
      if (c.phase == EFFECT_FRAME) frames.push_back(c.block.frame);
    return frames;
  }
  static int Count(uint32_t phase) {
    int n = 0;
    for (const RecordedCall& c : s_calls) n += c.phase == phase;
    return n;
  }

  static int32_t Routine(uint32_t phase, EffectCallBlock* block) {
    RecordedCall call{phase, block != nullptr, block ? *block : EffectCallBlock{}};
    s_calls.push_back(call);
    if (phase == EFFECT_FRAME) {
      std::memset(block->framePixels, block->frame + 1,
                  static_cast<size_t>(block->width) * block->height * 3);
      if (block->frame == s_keyFrame) {
        platform::NoteKeyDown(s_key);
        platform::NoteKeyUp(s_key);
      }
    }
    return 7;
  }

 private:
  EffectCatalogue& m_catalogue;
  int m_position;
  EffectRecord m_saved;
  static inline std::vector<RecordedCall> s_calls;
  static inline int s_key = 0;
  static inline int s_keyFrame = -1;
};
