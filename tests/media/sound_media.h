#pragma once
// Sound files the media tests write themselves: a short sine wave as a WAV file and a few notes as
// a standard MIDI file, and reading back what the audio output wrote.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

inline void PutLe(std::vector<unsigned char>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back((value >> (8 * i)) & 0xFF);
}
inline void PutBe(std::vector<unsigned char>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back((value >> (8 * i)) & 0xFF);
}

// 16-bit mono sine at 8 kHz.
inline std::vector<unsigned char> SineWave(int milliseconds) {
  const uint32_t rate = 8000, samples = rate * milliseconds / 1000;
  std::vector<unsigned char> w;
  for (char c : std::string("RIFF")) w.push_back(c);
  PutLe(w, 36 + samples * 2, 4);
  for (char c : std::string("WAVEfmt ")) w.push_back(c);
  PutLe(w, 16, 4);
  PutLe(w, 1, 2);
  PutLe(w, 1, 2);
  PutLe(w, rate, 4);
  PutLe(w, rate * 2, 4);
  PutLe(w, 2, 2);
  PutLe(w, 16, 2);
  for (char c : std::string("data")) w.push_back(c);
  PutLe(w, samples * 2, 4);
  for (uint32_t i = 0; i < samples; ++i)
    PutLe(w, uint16_t(int16_t(12000 * std::sin(i * 2 * std::numbers::pi * 440 / rate))), 2);
  return w;
}

// Format 0, one track: three quarter notes at 480 ticks a quarter and 500000 us a quarter, so
// about 1.5 seconds at a quarter of that tempo's length: 120 ticks a note.
inline std::vector<unsigned char> FewNotes() {
  std::vector<unsigned char> track;
  auto event = [&](uint32_t delta, std::vector<unsigned char> bytes) {
    track.push_back(uint8_t(delta & 0x7F));  // deltas stay below 128
    track.insert(track.end(), bytes.begin(), bytes.end());
  };
  event(0, {0xC0, 0x00});  // piano
  for (uint8_t note : {60, 64, 67}) {
    event(0, {0x90, note, 100});
    event(120, {0x80, note, 0});
  }
  event(0, {0xFF, 0x2F, 0x00});
  std::vector<unsigned char> m;
  for (char c : std::string("MThd")) m.push_back(c);
  PutBe(m, 6, 4);
  PutBe(m, 0, 2);
  PutBe(m, 1, 2);
  PutBe(m, 480, 2);
  for (char c : std::string("MTrk")) m.push_back(c);
  PutBe(m, uint32_t(track.size()), 4);
  m.insert(m.end(), track.begin(), track.end());
  return m;
}

// Whether the test hears the sound player: the Linux build plays into the sink that
// BRONTAVEL_AUDIO_SINK names; the Windows build plays through MCI to the system's output, which
// tests/platform/audio_device_windows_test.cpp reads back.
#ifdef _WIN32
inline constexpr bool kHearsAudioSink = false;
#else
inline constexpr bool kHearsAudioSink = true;
#endif

// The loudest 16-bit sample that the audio output wrote into the files "heard-*.raw" of a
// directory (0 for no samples).
inline int LoudestSample(const std::string& dir) {
  int loudest = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind("heard-", 0) != 0) continue;
    std::vector<unsigned char> bytes = test_support::ReadBytes(entry.path().string());
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      loudest = std::max(loudest, std::abs(int(int16_t(bytes[i] | (bytes[i + 1] << 8)))));
  }
  return loudest;
}
