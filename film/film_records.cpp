/*
 * Copies fields between the in-memory structures and fixed offsets in a stored record, with
 * strings bounded by their field size. The writers clear the record first and stop at the first
 * string that does not fit, so a record is complete only after a return of 1. Captions are records
 * of their own, and neither item function touches the item's caption list.
 */
#include "film/film_records.h"

#include <cstring>

#include "film/record_layout.h"

using namespace film_record;

FilmItem ItemFromRecord(const unsigned char* record) {
  FilmItem item;
  item.m_strMediaPath = ReadString(record + kMediaPath, kMediaPathSize);
  item.m_strMediaDir = ReadString(record + kMediaDir, kPathFieldSize);
  item.m_strPreviewPath = ReadString(record + kPreviewPath, kPathFieldSize);
  item.m_strPosterPath = ReadString(record + kPosterPath, kPathFieldSize);
  item.m_strSoundPath = ReadString(record + kSoundPath, kPathFieldSize);
  item.m_iWidth = ReadInt32(record + kWidth);
  item.m_iHeight = ReadInt32(record + kHeight);
  item.m_iDuration = ReadInt32(record + kDuration);
  item.m_iTransitionId = ReadInt32(record + kTransitionId);
  item.m_iTransitionSteps = ReadInt32(record + kTransitionSteps);
  item.m_iIndex = ReadInt32(record + kIndex);
  item.m_iKind = ReadInt32(record + kKind);
  item.m_iSoundMode = ReadInt32(record + kSoundMode);
  return item;
}

int ItemToRecord(const FilmItem& item, unsigned char* record) {
  // The numbers are written only after all the strings fit, so after a refusal the fields not
  // reached hold zeros instead of data from an earlier use of the buffer.
  std::memset(record, 0, kItemSize);
  // The media path has a smaller field than the others: a name of 257 characters fits the 260-byte
  // fields but is refused here.
  if (!WriteString(record + kMediaPath, kMediaPathSize, item.m_strMediaPath) ||
      !WriteString(record + kMediaDir, kPathFieldSize, item.m_strMediaDir) ||
      !WriteString(record + kPreviewPath, kPathFieldSize, item.m_strPreviewPath) ||
      !WriteString(record + kPosterPath, kPathFieldSize, item.m_strPosterPath) ||
      !WriteString(record + kSoundPath, kPathFieldSize, item.m_strSoundPath)) {
    return 0;
  }
  WriteInt32(record + kWidth, item.m_iWidth);
  WriteInt32(record + kHeight, item.m_iHeight);
  WriteInt32(record + kDuration, item.m_iDuration);
  WriteInt32(record + kTransitionId, item.m_iTransitionId);
  WriteInt32(record + kTransitionSteps, item.m_iTransitionSteps);
  WriteInt32(record + kIndex, item.m_iIndex);
  WriteInt32(record + kKind, item.m_iKind);
  WriteInt32(record + kSoundMode, item.m_iSoundMode);
  return 1;
}

Caption CaptionFromRecord(const unsigned char* record) {
  Caption caption;
  // The number in the record is not read; the caption keeps 0 until AddCaption gives it one.
  caption.m_iEffectId = ReadInt32(record + kCaptionEffectId);
  caption.m_strText = ReadString(record + kCaptionText, kCaptionTextSize);
  std::memcpy(caption.m_Layout.data(), record + kCaptionLayout, kCaptionLayoutSize);
  return caption;
}

int CaptionToRecord(const Caption& caption, unsigned char* record) {
  std::memset(record, 0, kCaptionSize);
  // At most 255 bytes of text fit beside the terminator, and each CR LF between lines uses two of
  // them.
  if (!WriteString(record + kCaptionText, kCaptionTextSize, caption.m_strText)) return 0;
  WriteInt32(record + kCaptionNumber, caption.m_iCaptionNumber);
  WriteInt32(record + kCaptionEffectId, caption.m_iEffectId);
  std::memcpy(record + kCaptionLayout, caption.m_Layout.data(), kCaptionLayoutSize);
  return 1;
}
