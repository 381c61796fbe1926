// The window's own frame: which part of it a pointer is over at whole and
// fractional scales, and how the title bar is drawn.
#include "platform/window/client_frame.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/palette.h"
#include "platform/window/fractional_scale.h"

namespace {

using platform::window::DrawTitleBar;
using platform::window::FrameLayout;
using platform::window::FramePart;
using platform::window::FrameScale;
using platform::window::OwnWindowSize;
using platform::window::PixelTarget;
using platform::window::WindowSize;

TEST(ClientFrame, TheFrameHasTheNextWholeScaleUp) {
  EXPECT_EQ(FrameScale(0), 1);
  EXPECT_EQ(FrameScale(120), 1);
  EXPECT_EQ(FrameScale(150), 2);  // 1.25
  EXPECT_EQ(FrameScale(180), 2);  // 1.5
  EXPECT_EQ(FrameScale(240), 2);
  EXPECT_EQ(FrameScale(300), 3);  // 2.5
}

TEST(ClientFrame, PartsUnderThePointer) {
  using enum FramePart;
  struct Case {
    FrameLayout layout;
    int x, y;
    FramePart part;
  };
  // 640 x 424 at scale 1; 1280 x 848 at 2; at 1.25, the window's own size
  // of 1024 x 680 is 1280 x 850 device pixels with a frame at 2.
  const FrameLayout one{640, 424, 1, true}, two{1280, 848, 2, true};
  const FrameLayout fractional{1280, 850, 2, true}, maximised{1280, 850, 2, false};
  const Case cases[] = {
      {one, 300, 12, Title},
      {one, 615, 12, Title},  // just left of the close button
      {one, 616, 0, Close},   // its corners: over the corner of the window too
      {one, 639, 23, Close},
      {one, 639, 24, Right},  // under it: the window's edge
      {one, 300, 24, Picture},
      {one, 300, 0, Top},
      {one, 300, 5, Top},
      {one, 300, 6, Title},
      {one, 0, 0, TopLeft},
      {one, 15, 2, TopLeft},  // along the top
      {one, 2, 15, TopLeft},  // along the left
      {one, 16, 2, Top},
      {one, 2, 16, Left},
      {one, 0, 200, Left},
      {one, 634, 200, Right},
      {one, 633, 200, Picture},
      {one, 300, 418, Bottom},
      {one, 300, 417, Picture},
      {one, 0, 423, BottomLeft},
      {one, 639, 423, BottomRight},
      {one, 624, 420, BottomRight},
      {one, -1, 10, Picture},  // outside: nothing
      {one, 640, 10, Picture},
      {two, 1232, 0, Close},  // every length twice
      {two, 1231, 47, Title},
      {two, 1279, 48, Right},
      {two, 1232, 48, Picture},
      {two, 600, 11, Top},
      {two, 600, 12, Title},
      {two, 11, 400, Left},
      {two, 12, 400, Picture},
      {fractional, 1232, 47, Close},
      {fractional, 600, 48, Picture},
      {fractional, 600, 838, Bottom},
      {fractional, 1279, 849, BottomRight},
      {maximised, 600, 0, Title},  // no edges to resize by
      {maximised, 0, 0, Title},
      {maximised, 0, 400, Picture},
      {maximised, 1279, 0, Close},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.layout.width << "x" << c.layout.height << " at " << c.layout.scale
                 << (c.layout.resizable ? "" : " maximised") << ": " << c.x << ", " << c.y);
    EXPECT_EQ(c.layout.Hit(c.x, c.y), c.part);
  }
}

TEST(ClientFrame, TheWindowsOwnSizeMakesRoomForTheTitleBar) {
  // The title bar's frame pixels are logical ones at whole scales; at 1.25
  // the bar is 48 device pixels over the picture's 800, in a window of whole
  // device pixels (680 x 1.25 = 850).
  EXPECT_EQ(OwnWindowSize(1, 0, 24), (WindowSize{640, 424}));
  EXPECT_EQ(OwnWindowSize(2, 240, 24), (WindowSize{1280, 824}));
  EXPECT_EQ(OwnWindowSize(1, 150, 24), (WindowSize{1024, 680}));
  EXPECT_EQ(OwnWindowSize(1, 180, 24), (WindowSize{854, 566}));  // 1281 x 849
}

struct Pixels {
  int width, height;
  std::vector<uint32_t> data;
  PixelTarget target;
  Pixels(int w, int h) : width(w), height(h), data(static_cast<size_t>(w) * h, 0xdeadbeef) {
    target = {reinterpret_cast<uint8_t*>(data.data()), w, h, w * 4, 4, {}};
    for (int i = 0; i < 16; ++i) target.colours[i] = static_cast<uint32_t>(i);
  }
  uint32_t At(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
  std::set<uint32_t> In(int x0, int y0, int x1, int y1) const {
    std::set<uint32_t> seen;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) seen.insert(At(x, y));
    return seen;
  }
};

TEST(ClientFrame, TheTitleBarIsDrawnInItsRowsOnlyInTwoColoursAndTheButtonsOwn) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const FrameLayout layout{640 * scale, 430 * scale, scale, true};
    const int h = layout.TitleHeight(), close = layout.CloseLeft();
    Pixels p(layout.width, layout.height);
    DrawTitleBar(layout, "ZAVRO Othello", {true, false}, p.target);
    EXPECT_EQ(p.In(0, 0, close, h), (std::set<uint32_t>{palette::kBlack, palette::kLightGrey}));
    EXPECT_EQ(p.In(close, 0, layout.width, h),
              (std::set<uint32_t>{palette::kBlack, palette::kLightGrey}));
    EXPECT_EQ(p.In(0, h, layout.width, layout.height), (std::set<uint32_t>{0xdeadbeef}));
    // The title, 13 glyphs centred left of the button, each pixel of the
    // font a square of scale pixels: Z's top row is a bar, its first pixel
    // at the title's left end (the font draws Z from its first column).
    const int left = (close - 13 * 8 * scale) / 2, top = 4 * scale;
    EXPECT_EQ(p.In(0, 0, left, h), (std::set<uint32_t>{palette::kLightGrey}));
    EXPECT_EQ(p.In(left + 13 * 8 * scale, 0, close, h), (std::set<uint32_t>{palette::kLightGrey}));
    std::set<uint32_t> glyphRows = p.In(left, top, left + 13 * 8 * scale, top + 16 * scale);
    EXPECT_TRUE(glyphRows.count(palette::kBlack));

    DrawTitleBar(layout, "ZAVRO Othello", {false, true}, p.target);
    EXPECT_EQ(p.In(0, 0, close, h), (std::set<uint32_t>{palette::kLightGrey, palette::kDarkGrey}));
    EXPECT_EQ(p.In(close, 0, layout.width, h),
              (std::set<uint32_t>{palette::kRed, palette::kWhite}));
  }
}

TEST(ClientFrame, ALongTitleStopsShortOfTheCloseButton) {
  const FrameLayout layout{640, 424, 1, true};
  Pixels p(640, 424);
  DrawTitleBar(layout, std::string(200, '#'), {true, false}, p.target);
  // 75 glyphs fit, a glyph's width from either end: none over the button.
  EXPECT_EQ(p.In(layout.CloseLeft() - 8, 0, 640, 24),
            (std::set<uint32_t>{palette::kBlack, palette::kLightGrey}));
  EXPECT_EQ(p.In(layout.CloseLeft() - 8, 0, layout.CloseLeft(), 24),
            (std::set<uint32_t>{palette::kLightGrey}));
  EXPECT_TRUE(p.In(8, 4, 16, 20).count(palette::kBlack));
}

}  // namespace
