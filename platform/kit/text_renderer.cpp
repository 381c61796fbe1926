/*
 * Draws the text screen into a picture that holds one palette index per pixel. RenderScreen draws
 * all cells, while DrawChanged draws only the listed ones and returns the rectangles that cover
 * them. Both work out the cursor once with CursorOf and pass it to RenderCell for its own cell
 * alone. DrawChanged relies on the picture still holding the earlier drawing of the other cells.
 */
#include "platform/kit/text_renderer.h"

#include <algorithm>

namespace kit {

// Halving maps the 0..31 scale to the 16 glyph rows: 28 to 31 covers rows 14 and 15. A start row
// below the end row covers nothing.
bool CursorCoversRow(int start, int end, int y) { return start / 2 <= y && y <= end / 2; }

std::optional<DrawnCursor> CursorOf(const platform::TextScreen& screen, bool blinkOn) {
  if (!blinkOn || !screen.cursorVisible || !screen.CursorOnScreen()) return std::nullopt;
  return DrawnCursor{screen.row - 1, screen.col - 1, screen.cursorStart, screen.cursorEnd};
}

void RenderCell(const GlyphBits& font, const platform::Cell& cell, int row, int col,
                const DrawnCursor* cursor, Picture& picture) {
  const uint8_t* glyph = &font[cell.ch * kGlyphHeight];
  uint8_t fg = cell.fg & 15, bg = cell.bg & 15;
  for (int y = 0; y < kGlyphHeight; ++y) {
    uint8_t bits = glyph[y];
    // A full row of set bits draws the cursor in the cell's own foreground colour.
    if (cursor && CursorCoversRow(cursor->start, cursor->end, y)) bits = 0xFF;
    uint8_t* out = &picture.pixels[(row * kGlyphHeight + y) * kPictureWidth + col * kGlyphWidth];
    for (int x = 0; x < kGlyphWidth; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
  }
}

void RenderScreen(const GlyphBits& font, const platform::TextScreen& screen, bool blinkOn,
                  Picture& picture) {
  std::optional<DrawnCursor> cursor = CursorOf(screen, blinkOn);
  for (int r = 0; r < platform::kRows; ++r) {
    for (int c = 0; c < platform::kCols; ++c) {
      bool here = cursor && cursor->row == r && cursor->col == c;
      RenderCell(font, screen.cells[r][c], r, c, here ? &*cursor : nullptr, picture);
    }
  }
}

std::vector<PictureArea> DrawChanged(const GlyphBits& font, const platform::TextScreen& screen,
                                     std::span<const platform::CellPos> changed, bool blinkOn,
                                     int maxAreas, Picture& picture) {
  std::optional<DrawnCursor> cursor = CursorOf(screen, blinkOn);
  // Each row's span of changed cells.
  std::array<int, platform::kRows> first, last;
  // An untouched row keeps -1 as its last column and gives no area.
  first.fill(platform::kCols), last.fill(-1);
  for (const platform::CellPos& p : changed) {
    bool here = cursor && cursor->row == p.row && cursor->col == p.col;
    RenderCell(font, screen.cells[p.row][p.col], p.row, p.col, here ? &*cursor : nullptr, picture);
    first[p.row] = std::min(first[p.row], p.col), last[p.row] = std::max(last[p.row], p.col);
  }
  std::vector<PictureArea> areas;
  for (int r = 0; r < platform::kRows; ++r) {
    if (last[r] < 0) continue;
    // One area per row, gaps included: changes in columns 3 and 10 give an area eight cells wide.
    areas.push_back({first[r] * kGlyphWidth, r * kGlyphHeight,
                     (last[r] - first[r] + 1) * kGlyphWidth, kGlyphHeight});
  }
  if (static_cast<int>(areas.size()) > maxAreas) {
    int x0 = kPictureWidth, x1 = 0;
    for (const PictureArea& a : areas) x0 = std::min(x0, a.x), x1 = std::max(x1, a.x + a.w);
    // Areas were added from top to bottom, so the first and last give the vertical extent.
    int y0 = areas.front().y, y1 = areas.back().y + areas.back().h;
    areas.assign(1, PictureArea{x0, y0, x1 - x0, y1 - y0});
  }
  return areas;
}

}  // namespace kit
