// The kit's renderer: each cell its glyph in its colours, the cursor's scan
// lines over it, and the changed cells drawn and turned into areas to send.
#include "platform/kit/text_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/kit/vga_font.h"

namespace {

using kit::Picture;
using platform::Cell;
using platform::TextScreen;

// A glyph is 16 bytes, one per pixel row, and the top bit is the leftmost pixel. For 'A' (65), row
// 3 is byte 65 * 16 + 3 = 1043, where x = 0 tests 0x80 and x = 7 tests 0x01.
bool FontBit(uint8_t ch, int x, int y) { return (kit::kVgaGlyphs[ch * 16 + y] & (0x80 >> x)) != 0; }

// Checks every pixel of a cell against the font, with the rows a cursor
// covers given as a mask (bit y set: row y is all foreground).
void ExpectCell(const Picture& pic, int row, int col, Cell cell, uint16_t cursorRows = 0) {
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool on = (cursorRows >> y) & 1 ? true : FontBit(cell.ch, x, y);
      ASSERT_EQ(int{pic.At(col * 8 + x, row * 16 + y)}, on ? cell.fg : cell.bg)
          << "cell " << row << "," << col << " pixel " << x << "," << y;
    }
  }
}

std::unique_ptr<Picture> Render(const TextScreen& s, bool blinkOn) {
  auto pic = std::make_unique<Picture>();
  kit::RenderScreen(kit::kVgaGlyphs, s, blinkOn, *pic);
  return pic;
}

TEST(TextRenderer, CellsAreGlyphsInTheirColours) {
  TextScreen s;
  s.cells[0][0] = {'A', 15, 1};
  s.cells[5][14] = {2, 15, 0};  // a white disc
  s.cells[11][54] = {249, 10, 0};
  s.cells[24][79] = {'Z', 14, 4};
  auto pic = Render(s, true);
  ExpectCell(*pic, 0, 0, s.cells[0][0]);
  ExpectCell(*pic, 5, 14, s.cells[5][14]);
  ExpectCell(*pic, 11, 54, s.cells[11][54]);
  ExpectCell(*pic, 24, 79, s.cells[24][79]);
  ExpectCell(*pic, 12, 40, Cell{});  // a space in 7 on 0
}

TEST(TextRenderer, CursorScanLines) {
  // Cursor lines run from 0 to 31 over 16 pixel rows, two lines to a row: 28 to 31 covers rows 28
  // / 2 = 14 and 31 / 2 = 15, and 7 to 7 still covers row 3. A start after the end covers no row.
  EXPECT_TRUE(kit::CursorCoversRow(0, 31, 0));
  EXPECT_TRUE(kit::CursorCoversRow(0, 31, 15));
  EXPECT_FALSE(kit::CursorCoversRow(28, 31, 13));
  EXPECT_TRUE(kit::CursorCoversRow(28, 31, 14));
  EXPECT_TRUE(kit::CursorCoversRow(0, 0, 0));
  EXPECT_FALSE(kit::CursorCoversRow(0, 0, 1));
  EXPECT_TRUE(kit::CursorCoversRow(7, 7, 3));
  EXPECT_FALSE(kit::CursorCoversRow(20, 10, 7));

  struct Case {
    const char* name;
    int start, end;
    uint16_t rows;
  } cases[] = {
      {"full block", 0, 31, 0xFFFF}, {"underline", 28, 31, 0xC000},  {"top line", 0, 1, 0x0001},
      {"middle", 12, 19, 0x03C0},    {"start after end", 20, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen s;
    s.cells[5][18] = {'x', 10, 0};
    s.cells[5][19] = {'y', 10, 0};
    s.cursorVisible = true;
    s.row = 6;
    s.col = 19;
    s.cursorStart = c.start;
    s.cursorEnd = c.end;
    auto on = Render(s, true);
    ExpectCell(*on, 5, 18, s.cells[5][18], c.rows);
    ExpectCell(*on, 5, 19, s.cells[5][19]);  // the next cell has no cursor
    auto off = Render(s, false);
    ExpectCell(*off, 5, 18, s.cells[5][18]);
  }
}

TEST(TextRenderer, CursorInTheForegroundOfItsCell) {
  TextScreen s;
  s.cells[9][30] = {' ', 2, 0};  // a space last printed in green
  s.cursorVisible = true;
  s.row = 10;
  s.col = 31;
  s.cursorStart = 0;
  s.cursorEnd = 31;
  auto pic = Render(s, true);
  // The cell holds a space on background 0, so colour 2 in its top-left and bottom-right corners
  // can only come from the cursor.
  EXPECT_EQ(pic->At(30 * 8, 9 * 16), 2);
  EXPECT_EQ(pic->At(30 * 8 + 7, 9 * 16 + 15), 2);
}

TEST(TextRenderer, OnlyAVisibleCursorOnTheScreenIsDrawn) {
  TextScreen s;
  s.cursorStart = 0;
  s.cursorEnd = 31;
  s.row = 3;
  s.col = 4;
  EXPECT_EQ(kit::CursorOf(s, true), std::nullopt);  // hidden
  s.cursorVisible = true;
  EXPECT_EQ(kit::CursorOf(s, true), (kit::DrawnCursor{2, 3, 0, 31}));
  EXPECT_EQ(kit::CursorOf(s, false), std::nullopt);  // off phase
  s.row = 26;
  EXPECT_EQ(kit::CursorOf(s, true), std::nullopt);  // below the last row
  auto pic = Render(s, true);
  ExpectCell(*pic, 24, 3, Cell{});
}

TEST(DrawChanged, DrawsOnlyTheChangedCellsAndSaysWhereByRow) {
  using kit::PictureArea;
  using platform::CellPos;
  TextScreen s;
  s.cells[1][2] = {'A', 14, 1};
  s.cells[1][9] = {'B', 14, 1};
  s.cells[3][40] = {'C', 14, 1};
  s.cells[3][41] = {'D', 14, 1};  // not among the changed cells
  s.cursorVisible = true, s.row = 4, s.col = 41, s.cursorStart = 28, s.cursorEnd = 31;
  const std::vector<CellPos> changed = {{3, 40}, {1, 9}, {1, 2}};
  struct Case {
    const char* name;
    int maxAreas;
    std::vector<PictureArea> want;
  } cases[] = {
      {"a row each", 8, {{2 * 8, 16, 8 * 8, 16}, {40 * 8, 3 * 16, 8, 16}}},
      {"as many rows as allowed", 2, {{2 * 8, 16, 8 * 8, 16}, {40 * 8, 3 * 16, 8, 16}}},
      {"one around them all", 1, {{2 * 8, 16, 39 * 8, 3 * 16}}},
  };
  for (const Case& c : cases) {
    auto pic = std::make_unique<Picture>();
    EXPECT_EQ(kit::DrawChanged(kit::kVgaGlyphs, s, changed, true, c.maxAreas, *pic), c.want)
        << c.name;
    ExpectCell(*pic, 1, 2, s.cells[1][2]);
    ExpectCell(*pic, 1, 9, s.cells[1][9]);
    ExpectCell(*pic, 3, 40, s.cells[3][40], 0xC000);  // the cursor's bottom two rows
    ExpectCell(*pic, 3, 41, Cell{0, 0, 0});           // left as it was
  }
  auto pic = std::make_unique<Picture>();
  EXPECT_TRUE(kit::DrawChanged(kit::kVgaGlyphs, s, {}, true, 8, *pic).empty());
}

}  // namespace
