/*
 * Turns a picture made of text characters, compiled in as one string, into a colour surface. The
 * text is first split into rows, which fix the size, and then each character is looked up in the
 * ink table.
 */
#include "app/player_icon.h"

#include <string_view>
#include <vector>

namespace {

// The picture: comment lines start with '#', then one row of characters a line.
constexpr std::string_view kArt =
#include "player_icon_art.inc"
    ;

struct Ink {
  char key;
  uint8_t r, g, b;
};
constexpr Ink kInks[] = {{'k', 48, 48, 52},
                         {'w', 240, 240, 240},
                         {'b', 70, 130, 200},
                         {'y', 255, 210, 60},
                         {'g', 60, 150, 70}};

}  // namespace

platform::Surface PlayerIcon() {
  std::vector<std::string_view> rows;
  std::size_t start = 0;
  // Empty lines are dropped along with the comments. A last line without a newline still counts,
  // because its end becomes the end of the text.
  while (start < kArt.size()) {
    std::size_t end = kArt.find('\n', start);
    if (end == std::string_view::npos) end = kArt.size();
    std::string_view line = kArt.substr(start, end - start);
    if (!line.empty() && line[0] != '#') rows.push_back(line);
    start = end + 1;
  }
  if (rows.empty()) return platform::Surface(1, 1);
  int height = static_cast<int>(rows.size());
  int width = static_cast<int>(rows[0].size());
  platform::Surface icon(width, height);
  for (int y = 0; y < height; ++y) {
    // Surface rows run from the bottom up: with 32 rows, the top text row 0 goes to Row(31).
    uint8_t* row = icon.Row(height - 1 - y);
    // The first row sets the width; longer rows are cut and shorter ones leave their remaining
    // pixels untouched, as does a character without an ink.
    for (int x = 0; x < width && x < static_cast<int>(rows[y].size()); ++x) {
      for (const Ink& ink : kInks) {
        if (ink.key != rows[y][x]) continue;
        // Pixels are three bytes in the order blue, green, red.
        row[x * 3] = ink.b;
        row[x * 3 + 1] = ink.g;
        row[x * 3 + 2] = ink.r;
      }
    }
  }
  return icon;
}
