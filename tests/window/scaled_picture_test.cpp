// The window's picture on its pixels: placed at the largest whole scale
// that fits, centred, clipped, with a black border, in pixels of any size.
#include "platform/window/scaled_picture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/kit/vga_font.h"
#include "platform/palette.h"

namespace {

using kit::Picture;
using platform::TextScreen;

// The font holds 16 bytes for each character, one per row from the top, with bit 7 as the leftmost
// pixel. So x must stay in 0..7 and y in 0..15.
bool FontBit(uint8_t ch, int x, int y) { return (kit::kVgaGlyphs[ch * 16 + y] & (0x80 >> x)) != 0; }

std::unique_ptr<Picture> Render(const TextScreen& s) {
  auto pic = std::make_unique<Picture>();
  kit::RenderScreen(kit::kVgaGlyphs, s, false, *pic);
  return pic;
}

TEST(Placement, LargestWholeScaleCentred) {
  using platform::window::Placement;
  EXPECT_EQ(platform::window::PlacePicture(640, 400), (Placement{1, 0, 0}));
  // One pixel short of 1280 x 800 keeps scale 1. The 639 and 399 pixels left over are halved and
  // rounded down, giving 319 and 199.
  EXPECT_EQ(platform::window::PlacePicture(1279, 799), (Placement{1, 319, 199}));
  EXPECT_EQ(platform::window::PlacePicture(1280, 800), (Placement{2, 0, 0}));
  EXPECT_EQ(platform::window::PlacePicture(1300, 820), (Placement{2, 10, 10}));
  EXPECT_EQ(platform::window::PlacePicture(1920, 1080), (Placement{2, 320, 140}));
  // The tighter side decides: 3840 / 640 is 6, but 2160 / 400 only reaches 5.
  EXPECT_EQ(platform::window::PlacePicture(3840, 2160), (Placement{5, 320, 80}));
  // The scale stays at 1 even when the picture does not fit, so the offsets go negative: (600 -
  // 640) / 2 = -20.
  EXPECT_EQ(platform::window::PlacePicture(600, 300), (Placement{1, -20, -50}));
}

uint32_t Packed(int i) {
  const palette::Rgb& c = palette::kRgb[i];
  return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// The target points into buf, so buf must outlive it and not be resized meanwhile. Rows are w * 4
// bytes apart.
platform::window::PixelTarget Target(std::vector<uint32_t>& buf, int w, int h) {
  platform::window::PixelTarget t{reinterpret_cast<uint8_t*>(buf.data()), w, h, w * 4, 4, {}};
  for (int i = 0; i < 16; ++i) t.colours[i] = Packed(i);
  return t;
}

TEST(CopyScaled, BlocksOfPaletteColoursWithABlackBorder) {
  TextScreen s;
  s.cells[0][0] = {'A', 14, 1};
  s.cells[24][79] = {219, 12, 0};
  auto pic = Render(s);
  const int w = 1300, h = 820;  // scale 2, 10 pixels of border all round
  // The filler's top byte is set, which Packed never does, so a pixel left unwritten cannot match
  // an expected colour.
  std::vector<uint32_t> buf(w * h, 0xDEADBEEF);
  platform::window::PixelTarget t = Target(buf, w, h);
  platform::window::Placement place = platform::window::PlacePicture(w, h);
  platform::window::FillBorder(place, t);
  platform::window::CopyScaled(*pic, 0, 0, kit::kPictureWidth, kit::kPictureHeight, place, t);
  auto at = [&](int x, int y) { return buf[y * w + x]; };
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint32_t want = Packed(FontBit('A', x, y) ? 14 : 1);
      // d walks the 2 x 2 block of one glyph pixel: pixel (3, 5) covers x 16..17 and y 20..21 of
      // the target.
      for (int d = 0; d < 4; ++d) {
        ASSERT_EQ(at(10 + 2 * x + d % 2, 10 + 2 * y + d / 2), want) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(at(10 + 1279, 10 + 799), Packed(12));  // the full block, bottom right
  // 1278 is 2 * 639, the last picture column, and 768 is 2 * 24 * 16, the top of the last text
  // row.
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
  auto pic = Render(s);
  std::vector<uint32_t> buf(640 * 400, 0x123456);
  platform::window::PixelTarget t = Target(buf, 640, 400);
  // The rectangle is in picture pixels, here x 24..31 and y 32..47. FillBorder is not called, so
  // everything outside it must keep the filler.
  platform::window::CopyScaled(*pic, 3 * 8, 2 * 16, 8, 16, platform::window::PlacePicture(640, 400),
                               t);
  EXPECT_EQ(buf[(2 * 16) * 640 + 3 * 8], Packed(15));
  EXPECT_EQ(buf[(2 * 16 + 15) * 640 + 3 * 8 + 7], Packed(15));
  EXPECT_EQ(buf[(2 * 16) * 640 + 4 * 8], 0x123456u);  // the next cell was not asked for
  EXPECT_EQ(buf[(2 * 16 - 1) * 640 + 3 * 8], 0x123456u);
}

TEST(CopyScaled, ClipsToASmallTargetAndWritesThreeBytePixels) {
  TextScreen s;
  s.cells[0][0] = {219, 4, 0};
  s.cells[12][40] = {219, 9, 0};
  auto pic = Render(s);
  const int w = 600, h = 300;  // the picture hangs over every edge
  // The extra last byte is a guard that shows a write running past the final row.
  std::vector<uint8_t> buf(w * 3 * h + 1, 0xAA);
  platform::window::PixelTarget t{buf.data(), w, h, w * 3, 3, {}};
  for (int i = 0; i < 16; ++i) t.colours[i] = Packed(i);
  platform::window::Placement place = platform::window::PlacePicture(w, h);
  platform::window::FillBorder(place, t);
  platform::window::CopyScaled(*pic, 0, 0, kit::kPictureWidth, kit::kPictureHeight, place, t);
  EXPECT_EQ(buf.back(), 0xAA);  // nothing past the end
  // Picture pixel (320, 192), in cell row 12 column 40, lands at (300, 142).
  const uint8_t* p = &buf[(142 * w + 300) * 3];
  // Three-byte pixels are expected lowest byte first, so blue comes before green and red.
  uint32_t got = p[0] | (p[1] << 8) | (p[2] << 16);
  EXPECT_EQ(got, Packed(9));
  // The top-left cell is off the target: its corner pixel shows picture (20, 50).
  EXPECT_EQ(buf[0] | (buf[1] << 8) | (buf[2] << 16), 0u);
}

}  // namespace
