#pragma once
// One entry of the film, handed out and taken in by value.

#include <cstdint>
#include <list>
#include <string>

#include "film/caption.h"

inline constexpr std::int32_t KIND_PICTURE = 1000;
inline constexpr std::int32_t KIND_VIDEO = 1001;
inline constexpr std::int32_t KIND_PRESENTATION = 1003;

// The film's advance mode.
inline constexpr std::int32_t ADVANCE_TIMED = 728;
inline constexpr std::int32_t ADVANCE_MANUAL = 729;

inline constexpr std::int32_t SOUND_KEEP = 0;
inline constexpr std::int32_t SOUND_STOP = 1;
inline constexpr std::int32_t SOUND_CD_TRACK = 2;
inline constexpr std::int32_t SOUND_FILE = 3;

struct FilmItem {
  std::string m_strMediaPath;
  std::string m_strMediaDir;
  std::string m_strPreviewPath;
  std::string m_strPosterPath;
  std::string m_strSoundPath;
  std::int32_t m_iWidth = 0;
  std::int32_t m_iHeight = 0;
  std::int32_t m_iDuration = 0;
  std::int32_t m_iTransitionId = 0;
  std::int32_t m_iTransitionSteps = 0;
  std::int32_t m_iIndex = -1;  // 1-based position; -1 in a copy that stands for a missing item
  std::int32_t m_iKind = 0;
  std::int32_t m_iSoundMode = 0;
  std::list<Caption> m_pCaptions;  // the item's own caption list, in display order

  bool operator==(const FilmItem&) const = default;
};
