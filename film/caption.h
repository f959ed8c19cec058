#pragma once
// One text over a picture item.

#include <cstdint>
#include <string>

#include "film/caption_layout.h"

struct Caption {
  std::int32_t m_iCaptionNumber = 0;  // 1-based position in the item's caption list
  std::int32_t m_iEffectId = 0;       // position in the caption effect table
  std::string m_strText;              // lines separated by CR LF
  CaptionLayoutBlock m_Layout{};      // exactly as stored

  bool operator==(const Caption&) const = default;
};
