/*
 * Plays a list of tracks on a CD drive and keeps its own state in step by polling. Open takes the
 * drive and ReadDisc fills the list with the disc's tracks, or PlayTrack replaces it with one.
 * Tick is to be called repeatedly: it compares the drive's mode with the stored state to notice a
 * finished track, a pause or a missing disc. Commands and queries pass through Check, which keeps
 * the latest result.
 */
#include "media/cd_audio_device.h"

#include "media/report_mci_error.h"

using platform::AudioMode;

int CdAudioDevice::Check(int result, bool report) {
  m_iLastResult = result;
  if (result != platform::kAudioOk && report) ReportMciError(result);
  return result == platform::kAudioOk ? 1 : 0;
}

int CdAudioDevice::Open(const MediaWindow& window, int driveIndex) {
  std::unique_ptr<platform::CdDrive> drive;
  // Success without a drive also counts as failure, and a failed open releases any drive held
  // before.
  if (!Check(m_OpenDrive(driveIndex, &drive), true) || !drive) {
    m_pDrive.reset();
    return 0;
  }
  m_pDrive = std::move(drive);
  m_Window = window;
  ReadDisc();
  return 1;
}

void CdAudioDevice::AppendTrack(int track) {
  // Tracks beyond the capacity are dropped silently.
  if (m_iListLength < kPlayListCapacity) m_PlayList[m_iListLength++] = uint8_t(track);
}

int CdAudioDevice::ReadDisc() {
  if (!m_pDrive) return 0;
  int tracks = 0;
  if (!Check(m_pDrive->TrackCount(&tracks), false)) tracks = 0;
  m_iListLength = 0;
  for (int t = 1; t <= tracks; ++t) AppendTrack(t);
  AudioMode mode = AudioMode::kNotReady;
  Check(m_pDrive->Mode(&mode), false);
  if (mode == AudioMode::kStopped) {
    m_iCurrentEntry = 1;
    GoToTrack(1);
    m_iState = Stopped;
  } else {
    // A disc that is already playing is adopted where it is.
    uint32_t position = 0;
    Check(m_pDrive->Position(&position), false);
    // The list was just filled with 1 to n, so the track number is also its entry number.
    int track = int(position & 0xFF);
    if (track <= m_iListLength) m_iCurrentEntry = track;
    m_iState = Playing;
  }
  return 1;
}

int CdAudioDevice::PlayTrack(int track) {
  if (!m_pDrive) return 0;
  // With one entry in the list, Tick reports the end as soon as the disc runs into another track.
  m_iListLength = 0;
  AppendTrack(track);
  m_iCurrentEntry = 1;
  uint32_t position = 0;
  Check(m_pDrive->Position(&position), false);
  if (int(position & 0xFF) != track) GoToTrack(track);
  return Play();
}

int CdAudioDevice::Play() {
  if (!m_pDrive) return 0;
  int result;
  switch (m_iState) {
    case Playing:
      return 1;
    case Stopped:
      result = m_pDrive->PlayFrom(uint32_t(EntryTrack(m_iCurrentEntry)));
      break;
    case Paused:
      result = m_pDrive->Resume();
      break;
    default:  // NotReady
      ToggleTray();
      // ReadDisc must precede EntryTrack, since it rebuilds the list the track comes from.
      ReadDisc();
      result = m_pDrive->PlayFrom(uint32_t(EntryTrack(m_iCurrentEntry)));
      break;
  }
  if (!Check(result, true)) return 0;
  m_iState = Playing;
  return 1;
}

int CdAudioDevice::GoToTrack(int track) {
  if (!m_pDrive) return 0;
  const uint32_t position = uint32_t(track) & 0xFF;
  // While playing, the jump keeps the sound going; in other states the drive just seeks, and
  // m_iState is unchanged.
  return Check(m_iState == Playing ? m_pDrive->PlayFrom(position) : m_pDrive->SeekTo(position),
               true);
}

int CdAudioDevice::StopAndRewind() {
  if (!m_pDrive) return 0;
  if (!Check(m_pDrive->Stop(), true)) return 0;
  // Set before GoToTrack, which would otherwise start playback instead of seeking.
  m_iState = Stopped;
  m_iCurrentEntry = 1;
  GoToTrack(EntryTrack(1));
  return 1;
}

int CdAudioDevice::NextEntry() {
  ++m_iCurrentEntry;
  if (m_iCurrentEntry > m_iListLength) {
    // With three entries, a step from 3 goes to 4 and is put back to 3; an empty list leaves the
    // cursor at 1.
    m_iCurrentEntry = m_iListLength > 0 ? m_iListLength : 1;
    return 0;
  }
  return EntryTrack(m_iCurrentEntry);
}

int CdAudioDevice::Tick() {
  if (!m_pDrive) return 0;
  AudioMode mode = AudioMode::kNotReady;
  if (!Check(m_pDrive->Mode(&mode), false)) mode = AudioMode::kNotReady;
  switch (mode) {
    case AudioMode::kPlaying: {
      m_iState = Playing;
      uint32_t position = 0;
      Check(m_pDrive->Position(&position), false);
      if (int(position & 0xFF) == EntryTrack(m_iCurrentEntry)) return 0;
      // The disc has run into another track.
      if (int n = NextEntry()) {
        GoToTrack(n);
        return 0;
      }
      StopAndRewind();
      m_iState = Stopped;
      return 4;
    }
    case AudioMode::kStopped:
      switch (m_iState) {
        case Playing:  // stopped by itself, at the end of the disc
          if (int n = NextEntry()) {
            // m_iState is still Playing, so GoToTrack starts the drive at the new track.
            GoToTrack(n);
            Play();
            return 1;
          }
          m_iState = Stopped;
          return 4;
        case Stopped:
          return 1;
        // The Paused state is kept, so a later Play still calls Resume.
        case Paused:
          return 2;
        default:
          // The drive was not ready before, so the list is read afresh.
          ReadDisc();
          m_iState = Stopped;
          return 1;
      }
    case AudioMode::kPaused:
      m_iState = Paused;
      return 2;
    default:
      m_iState = NotReady;
      return 3;
  }
}

int CdAudioDevice::ToggleTray() {
  if (!m_pDrive) return 0;
  AudioMode mode = AudioMode::kNotReady;
  Check(m_pDrive->Mode(&mode), false);
  return Check(m_pDrive->SetDoor(mode != AudioMode::kOpen), true);
}

int CdAudioDevice::Close() {
  if (!m_pDrive) return 0;
  // Needs the drive, so it comes before the reset; a failed stop does not prevent the release.
  StopAndRewind();
  m_pDrive.reset();
  return 1;
}
