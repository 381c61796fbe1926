// Turns the text screen into pixels, independent of SDL: each cell is its
// 8 x 16 glyph in its foreground on its background colour, kept as palette
// indices in a 640 x 400 picture, which a front end then shows (the window
// scales it, platform/window/scaled_picture.h; the page sends it as RGBA).
//
// The cursor is drawn over the character of its cell, in the foreground
// colour stored in that cell, as the scan lines from its start to its end
// line. Start and end are on a 0..31 scale, two scale steps per pixel row:
// pixel row y (0..15) is covered when start / 2 <= y <= end / 2, so 0..31 is
// the full block and 28..31 the bottom two rows. A start after the end
// draws nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/frontend.h"
#include "platform/kit/vga_font.h"

namespace kit {

constexpr int kPictureWidth = platform::kCols * kGlyphWidth;    // 640
constexpr int kPictureHeight = platform::kRows * kGlyphHeight;  // 400

// The 640 x 400 picture as palette indices 0..15, row by row.
struct Picture {
  std::array<uint8_t, kPictureWidth * kPictureHeight> pixels{};
  uint8_t At(int x, int y) const { return pixels[y * kPictureWidth + x]; }
};

// The cursor as it is drawn in one frame. row and col are 0-based.
struct DrawnCursor {
  int row, col, start, end;
  friend bool operator==(const DrawnCursor&, const DrawnCursor&) = default;
};

bool CursorCoversRow(int start, int end, int y);

// The cursor of this frame: only a visible cursor on the screen, in the on
// phase of its blink, is drawn.
std::optional<DrawnCursor> CursorOf(const platform::TextScreen& screen, bool blinkOn);

// Draws one cell (0-based row and column), with the cursor over it when given.
void RenderCell(const GlyphBits& font, const platform::Cell& cell, int row, int col,
                const DrawnCursor* cursor, Picture& picture);

// Draws every cell.
void RenderScreen(const GlyphBits& font, const platform::TextScreen& screen, bool blinkOn,
                  Picture& picture);

// A rectangle of the picture, in its pixels.
struct PictureArea {
  int x, y, w, h;
  friend bool operator==(const PictureArea&, const PictureArea&) = default;
};

// Draws the changed cells (as FrontEnd::Present is given them) into the
// picture, the cursor of this blink phase over its cell, and says which
// areas of the picture they changed: one per row with changes, from its
// first changed cell to its last; past maxAreas such rows, one area around
// them all. Nothing changed: no areas.
std::vector<PictureArea> DrawChanged(const GlyphBits& font, const platform::TextScreen& screen,
                                     std::span<const platform::CellPos> changed, bool blinkOn,
                                     int maxAreas, Picture& picture);

}  // namespace kit
