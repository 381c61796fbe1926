/*
 * Checks how a text screen becomes pixels, in two steps. RenderScreen turns cells into a 640 by
 * 400 picture of colour indices; FillBorder and CopyScaled then put that picture into a pixel
 * buffer at the scale and offset PlacePicture chose. Expected glyph pixels come from the same font
 * table the renderer is handed, so the tests cover placing, colouring and cursor drawing, not the
 * shapes of the letters. Buffers start filled with a marker value, which shows where a copy wrote.
 */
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

TEST(Placement, LargestWholeScaleCentred) {
  using kit::Placement;
  // The scale is the smaller of width / 640 and height / 400 in whole numbers, but at least 1, and
  // the rest is split evenly. For 3840 by 2160 that is min(6, 5) = 5, with offsets (3840 - 3200) /
  // 2 = 320 and (2160 - 2000) / 2 = 80. A target smaller than the picture gets negative offsets:
  // (600 - 640) / 2 = -20.
  EXPECT_EQ(kit::PlacePicture(640, 400), (Placement{1, 0, 0}));
  EXPECT_EQ(kit::PlacePicture(1279, 799), (Placement{1, 319, 199}));
  EXPECT_EQ(kit::PlacePicture(1280, 800), (Placement{2, 0, 0}));
  EXPECT_EQ(kit::PlacePicture(1300, 820), (Placement{2, 10, 10}));
  EXPECT_EQ(kit::PlacePicture(1920, 1080), (Placement{2, 320, 140}));
  EXPECT_EQ(kit::PlacePicture(3840, 2160), (Placement{5, 320, 80}));
  EXPECT_EQ(kit::PlacePicture(600, 300), (Placement{1, -20, -50}));
}

uint32_t Packed(int i) {
  const palette::Rgb& c = palette::kRgb[i];
  return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// The target points into buf, so the vector must outlive it and must not be resized meanwhile.
// Rows are w * 4 bytes apart, without padding.
kit::PixelTarget Target(std::vector<uint32_t>& buf, int w, int h) {
  kit::PixelTarget t{reinterpret_cast<uint8_t*>(buf.data()), w, h, w * 4, 4, {}};
  for (int i = 0; i < 16; ++i) t.colours[i] = Packed(i);
  return t;
}

TEST(CopyScaled, BlocksOfPaletteColoursWithABlackBorder) {
  TextScreen s;
  s.cells[0][0] = {'A', 14, 1};
  s.cells[24][79] = {219, 12, 0};
  auto pic = Render(s, false);
  const int w = 1300, h = 820;  // scale 2, 10 pixels of border all round
  std::vector<uint32_t> buf(w * h, 0xDEADBEEF);
  kit::PixelTarget t = Target(buf, w, h);
  kit::Placement place = kit::PlacePicture(w, h);
  kit::FillBorder(place, t);
  kit::CopyScaled(*pic, 0, 0, kit::kPictureWidth, kit::kPictureHeight, place, t);
  auto at = [&](int x, int y) { return buf[y * w + x]; };
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint32_t want = Packed(FontBit('A', x, y) ? 14 : 1);
      // At scale 2 a picture pixel fills a 2 by 2 block; d counts through it, d % 2 across and d /
      // 2 down.
      for (int d = 0; d < 4; ++d) {
        ASSERT_EQ(at(10 + 2 * x + d % 2, 10 + 2 * y + d / 2), want) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(at(10 + 1279, 10 + 799), Packed(12));  // the full block, bottom right
  EXPECT_EQ(at(10 + 1278, 10 + 768), Packed(12));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(at(i, 400), 0u);
    EXPECT_EQ(at(w - 1 - i, 400), 0u);
    EXPECT_EQ(at(640, i), 0u);
    EXPECT_EQ(at(640, h - 1 - i), 0u);
  }
}

TEST(CopyScaled, PartOfThePictureOnlyWhereItWasAsked) {
  TextScreen s;
  s.cells[2][3] = {219, 15, 0};
  s.cells[2][4] = {219, 15, 0};
  auto pic = Render(s, false);
  std::vector<uint32_t> buf(640 * 400, 0x123456);
  kit::PixelTarget t = Target(buf, 640, 400);
  kit::CopyScaled(*pic, 3 * 8, 2 * 16, 8, 16, kit::PlacePicture(640, 400), t);
  EXPECT_EQ(buf[(2 * 16) * 640 + 3 * 8], Packed(15));
  EXPECT_EQ(buf[(2 * 16 + 15) * 640 + 3 * 8 + 7], Packed(15));
  // This neighbour is also a white full block, so a copy that ran too wide would show here.
  EXPECT_EQ(buf[(2 * 16) * 640 + 4 * 8], 0x123456u);  // the next cell was not asked for
  EXPECT_EQ(buf[(2 * 16 - 1) * 640 + 3 * 8], 0x123456u);
}

TEST(CopyScaled, ClipsToASmallTargetAndWritesThreeBytePixels) {
  TextScreen s;
  s.cells[0][0] = {219, 4, 0};
  s.cells[12][40] = {219, 9, 0};
  auto pic = Render(s, false);
  const int w = 600, h = 300;  // the picture hangs over every edge
  std::vector<uint8_t> buf(w * 3 * h + 1, 0xAA);
  kit::PixelTarget t{buf.data(), w, h, w * 3, 3, {}};
  for (int i = 0; i < 16; ++i) t.colours[i] = Packed(i);
  kit::Placement place = kit::PlacePicture(w, h);
  kit::FillBorder(place, t);
  kit::CopyScaled(*pic, 0, 0, kit::kPictureWidth, kit::kPictureHeight, place, t);
  EXPECT_EQ(buf.back(), 0xAA);  // nothing past the end
  // Picture pixel (320, 192), in cell row 12 column 40, lands at (300, 142).
  const uint8_t* p = &buf[(142 * w + 300) * 3];
  // In three-byte pixels the lowest byte of the packed colour, blue, comes first.
  uint32_t got = p[0] | (p[1] << 8) | (p[2] << 16);
  EXPECT_EQ(got, Packed(9));
  // The top-left cell is off the target: its corner pixel shows picture (20, 50).
  EXPECT_EQ(buf[0] | (buf[1] << 8) | (buf[2] << 16), 0u);
}

}  // namespace
