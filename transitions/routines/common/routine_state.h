#pragma once
// The working state of a routine: one object per routine, made on first use and kept by its slot,
// so that ResetTransitionRoutines() can return every routine to how a fresh program finds it
// (preset cursors included). The routines are plain functions reached through the transition
// table, which gives them nowhere else to keep it. Like the routines, it belongs to the player
// window's thread.

class RoutineStateSlot {
 public:
  virtual void Reset() = 0;

 protected:
  RoutineStateSlot();
  ~RoutineStateSlot() = default;

 private:
  friend void ResetTransitionRoutines();
  RoutineStateSlot* m_next = nullptr;
};

// Every state made so far back to its first value; a state never made is still as a fresh
// program has it.
void ResetTransitionRoutines();

// The one State object of the calling routine: value-initialised, reset by assignment from a
// fresh State. Kept out of line so that the first-use set-up does not weigh on the inlining
// inside the routines' frame code.
template <class State>
[[gnu::noinline]] State& RoutineState() {
  struct Slot final : RoutineStateSlot {
    State state{};
    void Reset() override { state = State{}; }
  };
  static Slot slot;
  return slot.state;
}
