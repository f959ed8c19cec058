#pragma once
// The film's one sound track, built as the player's sound modes say: a sound
// starts when its item comes on (stopping the one before), plays once, and ends
// at its own end, at an item that stops it, or when another starts. A clip's
// own sound plays beside it, mixed in, and is stopped by nothing. Samples are
// 16-bit stereo at one rate.

#include <cstdint>
#include <memory>
#include <vector>

class ExportSoundTrack {
 public:
  explicit ExportSoundTrack(int rate) : m_rate(rate) {}

  // From the millisecond `at` on, the decoded sound (shared between items that
  // start it).
  void Start(std::shared_ptr<const std::vector<int16_t>> samples, std::uint64_t at);
  void Stop(std::uint64_t at);
  // A clip's sound from `at` on, mixed with whatever else plays.
  void Mix(std::shared_ptr<const std::vector<int16_t>> samples, std::uint64_t at);

  // Sample frames [from, to) into out (2 values each), silence where nothing
  // plays.
  void Fill(std::uint64_t from, std::uint64_t to, std::vector<int16_t>& out) const;
  bool Empty() const { return m_segments.empty() && m_mixed.empty(); }

 private:
  struct Segment {
    std::shared_ptr<const std::vector<int16_t>> samples;
    std::uint64_t start = 0;  // sample frame
    std::uint64_t end = 0;    // exclusive
  };
  std::uint64_t FrameAt(std::uint64_t milliseconds) const {
    return milliseconds * static_cast<std::uint64_t>(m_rate) / 1000;
  }

  int m_rate;
  std::vector<Segment> m_segments;
  std::vector<Segment> m_mixed;
};
