// Turns the text screen into pixels, independent of SDL: each cell is its
// 8 x 16 glyph in its foreground on its background colour, kept as palette
// indices in a 640 x 400 picture; the picture is then scaled by a whole
// factor into a window's pixel buffer.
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

// Where the picture goes in a target of w x h pixels: the largest whole
// scale that fits (at least 1), centred. x and y are negative when the
// target is smaller than the picture.
struct Placement {
  int scale, x, y;
  friend bool operator==(const Placement&, const Placement&) = default;
};
Placement PlacePicture(int w, int h);

// A pixel buffer to draw into: bytesPerPixel 1..4, each pixel the low bytes
// of a 32-bit value in the machine's byte order, as SDL surfaces keep them.
struct PixelTarget {
  uint8_t* pixels;
  int width, height, pitch, bytesPerPixel;
  std::array<uint32_t, 16> colours;  // the palette as pixel values
};

// Copies the picture's area (x, y, w, h in picture pixels) scaled and placed
// into the target, clipped to the target.
void CopyScaled(const Picture& picture, int x, int y, int w, int h, Placement place,
                const PixelTarget& target);

// Fills everything of the target outside the placed picture with colour 0.
void FillBorder(Placement place, const PixelTarget& target);

}  // namespace kit
