/*
 * Drives one audio stream and keeps the result of its last command. Play, Rewind and Close return
 * 0 until Open has succeeded.
 */
#include "media/sound_file_device.h"

using platform::AudioMode;

int SoundFileDevice::Open(const char* path) {
  m_iLastResult = platform::OpenAudioFile(path ? path : "", m_eType, &m_pStream);
  m_bOpen = m_iLastResult == platform::kAudioOk;
  // A failed seek shows only in LastResult; Open still returns 1.
  if (m_bOpen) m_iLastResult = m_pStream->SeekToStart();
  return m_bOpen ? 1 : 0;
}

int SoundFileDevice::Play() {
  if (!m_bOpen) return 0;
  m_iState = PlayStarted;
  m_iLastResult = m_pStream->Play();
  return m_iLastResult == platform::kAudioOk ? 1 : 0;
}

int SoundFileDevice::Status() {
  AudioMode mode;
  if (!m_pStream || (m_iLastResult = m_pStream->Mode(&mode)) != platform::kAudioOk) return Failed;
  switch (mode) {
    case AudioMode::kStopped:
      // The stream's mode alone cannot tell an ended sound from one not yet played; m_iState can.
      return m_iState == PlayStarted ? Finished : StoppedStatus;
    case AudioMode::kPlaying:
      return Playing;
    case AudioMode::kPaused:
      return Paused;
    default:
      return Failed;
  }
}

int SoundFileDevice::Rewind() {
  if (!m_bOpen) return 0;
  // A playing sound starts over; otherwise it is only positioned at the start.
  m_iLastResult = Status() == Playing ? m_pStream->PlayFromStart() : m_pStream->SeekToStart();
  return m_iLastResult == platform::kAudioOk ? 1 : 0;
}

int SoundFileDevice::Close() {
  if (!m_bOpen) return 0;
  m_iState = Stopped;
  m_pStream.reset();  // closing also ends playback
  m_bOpen = false;
  return 1;
}
