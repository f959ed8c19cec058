/*
 * Keeps sounds as segments on a line of sample frames and renders a requested stretch of it. The
 * segments of m_segments follow one another, because Start cuts the last one off before adding the
 * next; those of m_mixed may overlap them and are added on top in Fill. Start and Stop look at the
 * last segment alone, so their times must not run backwards.
 */
#include "tools/export_sound_track.h"

#include <algorithm>

void ExportSoundTrack::Start(std::shared_ptr<const std::vector<int16_t>> samples,
                             std::uint64_t at) {
  Stop(at);
  Segment segment;
  segment.start = FrameAt(at);
  // Two values make one frame: 96000 values last 48000 frames. The size is read before the pointer
  // is moved away.
  segment.end = segment.start + samples->size() / 2;
  segment.samples = std::move(samples);
  m_segments.push_back(std::move(segment));
}

void ExportSoundTrack::Stop(std::uint64_t at) {
  if (m_segments.empty()) return;
  Segment& last = m_segments.back();
  // Can only shorten: a stop past the sound's own end changes nothing, one before its start leaves
  // it empty.
  last.end = std::min(last.end, std::max(last.start, FrameAt(at)));
}

void ExportSoundTrack::Mix(std::shared_ptr<const std::vector<int16_t>> samples, std::uint64_t at) {
  Segment segment;
  segment.start = FrameAt(at);
  segment.end = segment.start + samples->size() / 2;
  segment.samples = std::move(samples);
  m_mixed.push_back(std::move(segment));
}

void ExportSoundTrack::Fill(std::uint64_t from, std::uint64_t to, std::vector<int16_t>& out) const {
  out.assign(static_cast<std::size_t>(to > from ? to - from : 0) * 2, 0);
  for (const Segment& segment : m_segments) {
    const std::uint64_t a = std::max(from, segment.start);
    const std::uint64_t b = std::min(to, segment.end);
    if (a >= b) continue;
    std::copy(segment.samples->begin() + static_cast<std::ptrdiff_t>((a - segment.start) * 2),
              segment.samples->begin() + static_cast<std::ptrdiff_t>((b - segment.start) * 2),
              out.begin() + static_cast<std::ptrdiff_t>((a - from) * 2));
  }
  for (const Segment& segment : m_mixed) {
    const std::uint64_t a = std::max(from, segment.start);
    const std::uint64_t b = std::min(to, segment.end);
    for (std::uint64_t i = a * 2; i < b * 2; ++i) {
      int16_t& sample = out[static_cast<std::size_t>(i - from * 2)];
      // Summed as int, then clamped: 30000 + 10000 gives 32767 instead of wrapping.
      const int sum = sample + (*segment.samples)[static_cast<std::size_t>(i - segment.start * 2)];
      sample = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
    }
  }
}
