/*
 * Works out the window frame's scale, tells which part a pointer is over, and paints the title
 * bar. Hit testing and drawing take the bar's height and the close button's left edge from the
 * same FrameLayout, so what is painted and what reacts agree. Painting goes through palette
 * indexes that the target maps to its own colours.
 */
#include "platform/window/client_frame.h"

#include <algorithm>
#include <cstddef>

#include "platform/kit/vga_font.h"
#include "platform/palette.h"
#include "platform/window/fractional_scale.h"

namespace platform::window {

int FrameScale(int scale120) {
  // Adding 119 before dividing by 120 rounds up: 120 gives 1 and 150 gives 2. The lower bound
  // keeps a scale of 0 from making the frame vanish.
  return std::max(1, (scale120 + kScaleDenominator - 1) / kScaleDenominator);
}

FramePart FrameLayout::Hit(int x, int y) const {
  // Without this, a negative x would pass the left edge test below.
  if (x < 0 || y < 0 || x >= width || y >= height) return FramePart::Picture;
  const bool inTitle = y < TitleHeight();
  // The close button comes before the resizing band, which would otherwise take its outer pixels.
  if (inTitle && x >= CloseLeft()) return FramePart::Close;
  if (resizable) {
    const int edge = kEdgeUnits * scale, corner = kCornerUnits * scale;
    bool left = x < edge, right = x >= width - edge;
    bool top = y < edge, bottom = y >= height - edge;
    // Being in the band along one side widens the test for the corners. At scale 1, x 10, y 3 is
    // TopLeft because 10 < 16; x 10, y 10 is in no band and stays Title.
    if (top || bottom) {
      left = x < corner, right = x >= width - corner;
    } else if (left || right) {
      top = y < corner, bottom = y >= height - corner;
    }
    if (top && left) return FramePart::TopLeft;
    if (top && right) return FramePart::TopRight;
    if (bottom && left) return FramePart::BottomLeft;
    if (bottom && right) return FramePart::BottomRight;
    if (top) return FramePart::Top;
    if (bottom) return FramePart::Bottom;
    if (left) return FramePart::Left;
    if (right) return FramePart::Right;
  }
  return inTitle ? FramePart::Title : FramePart::Picture;
}

namespace {

void Fill(const PixelTarget& t, int x0, int y0, int x1, int y1, uint8_t colour) {
  FillRect(t, x0, y0, x1, y1, t.colours[colour]);
}

// The glyph's set pixels, each a square of scale device pixels, with its
// top left corner at x, y.
void Glyph(const PixelTarget& t, unsigned char code, int x, int y, int scale, uint8_t colour) {
  for (int gy = 0; gy < kit::kGlyphHeight; ++gy) {
    const uint8_t bits = kit::kVgaGlyphs[code * kit::kGlyphHeight + gy];
    for (int gx = 0; gx < kit::kGlyphWidth; ++gx) {
      // Each glyph row is one byte with its leftmost pixel in the highest bit.
      if (bits & (0x80 >> gx)) {
        Fill(t, x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, colour);
      }
    }
  }
}

}  // namespace

void DrawTitleBar(const FrameLayout& layout, std::string_view title, FrameLook look,
                  const PixelTarget& target) {
  const int s = layout.scale, h = layout.TitleHeight(), closeLeft = layout.CloseLeft();
  const uint8_t back = look.focused ? palette::kLightGrey : palette::kDarkGrey;
  const uint8_t ink = look.focused ? palette::kBlack : palette::kLightGrey;
  const int glyphWidth = kit::kGlyphWidth * s;
  const int glyphTop = (h - kit::kGlyphHeight * s) / 2;

  Fill(target, 0, 0, closeLeft, h, back);
  // The title, centred, at least a glyph's width from either end.
  const int room = std::max(0, closeLeft - 2 * glyphWidth);
  // With closeLeft 100 and glyphs 8 wide, room is 84 and 10 characters fit, starting at x 10. In a
  // very narrow window room is 0, so no title is drawn.
  const size_t fits = std::min(title.size(), static_cast<size_t>(room / glyphWidth));
  int x = (closeLeft - static_cast<int>(fits) * glyphWidth) / 2;
  for (size_t i = 0; i < fits; ++i, x += glyphWidth) {
    Glyph(target, static_cast<unsigned char>(title[i]), x, glyphTop, s, ink);
  }

  Fill(target, closeLeft, 0, layout.width, h, look.closeHovered ? palette::kRed : back);
  // The button is a square of side h, so its height also centres the x sideways: (24 - 8) / 2 = 8
  // at scale 1.
  Glyph(target, 'x', closeLeft + (h - glyphWidth) / 2, glyphTop, s,
        look.closeHovered ? palette::kWhite : ink);
}

}  // namespace platform::window
