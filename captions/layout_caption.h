#pragma once
// Laying a caption out: its text, lines separated by CR LF, turned into positioned characters in
// the caption's font, with the size of the block they fill.

#include <string_view>

#include "captions/glyph.h"
#include "film/caption_layout.h"

namespace platform {
class FontCache;
}

// Writes at most kMaxCaptionGlyphs glyphs (the first 256 bytes of the text are read) and returns
// their count; when sizeInto is given its block width and height are set (it may be the layout
// itself). The font comes from fonts when given, so the frames that draw the caption reuse its
// rasterised glyphs; otherwise the layout makes its own.
int LayoutCaption(const CaptionLayoutBlock& layout, std::string_view text, Glyph* glyphs,
                  CaptionLayoutBlock* sizeInto, platform::FontCache* fonts = nullptr);
