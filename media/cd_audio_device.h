#pragma once
// One audio CD drive, driven as a play list of tracks. Positions are TMSF values: the track in the
// low byte, then minutes, seconds and frames; the start of track t is the value t. Every operation
// but Open returns 0 at once while the device is not open; failed commands are written to the
// debug log.

#include <cstdint>
#include <functional>
#include <memory>

#include "media/media_window.h"
#include "platform/cd_drive.h"

class CdAudioDevice {
 public:
  enum State : int32_t { Playing = 0, Stopped = 1, Paused = 2, NotReady = 3 };
  static constexpr int kPlayListCapacity = 131;

  CdAudioDevice() = default;
  virtual ~CdAudioDevice() = default;
  CdAudioDevice(const CdAudioDevice&) = delete;
  CdAudioDevice& operator=(const CdAudioDevice&) = delete;

  int Open(const MediaWindow& window, int driveIndex);
  int ReadDisc();
  int PlayTrack(int track);
  int Play();
  int GoToTrack(int track);
  int StopAndRewind();
  // The track of the next entry, or 0 (the cursor stays on the last entry) past the list's end.
  int NextEntry();
  // The poll: 0 still on the right track, 1 stopped (or restarted on the next entry), 2 paused,
  // 3 not ready, 4 the play list has ended.
  int Tick();
  int ToggleTray();
  int Close();

  State GetState() const { return m_iState; }
  bool IsOpen() const { return m_pDrive != nullptr; }
  int ListLength() const { return m_iListLength; }
  int CurrentEntry() const { return m_iCurrentEntry; }
  int EntryTrack(int entry) const { return m_PlayList[entry - 1]; }
  int LastResult() const { return m_iLastResult; }

  // Where drives come from (the machine's drives unless a test hands in its own).
  using DriveOpener = std::function<int(int driveIndex, std::unique_ptr<platform::CdDrive>*)>;
  void SetDriveOpener(DriveOpener opener) { m_OpenDrive = std::move(opener); }

 private:
  void AppendTrack(int track);
  // Keeps the result; reports it when failed and asked to.
  int Check(int result, bool report);

  DriveOpener m_OpenDrive = platform::OpenCdDrive;
  std::unique_ptr<platform::CdDrive> m_pDrive;  // the open marker
  MediaWindow m_Window;
  int m_iLastResult = 0;
  State m_iState = Stopped;
  uint8_t m_PlayList[kPlayListCapacity] = {};
  int m_iListLength = 0;
  int m_iCurrentEntry = 1;
};
