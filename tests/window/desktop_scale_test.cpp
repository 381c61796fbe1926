// The window's scale: the desktop's setting, what fits, and --scale.
#include "platform/window/desktop_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

using platform::window::ChooseScale;
using platform::window::DesktopScale;
using platform::window::Frame;
using platform::window::LargestScaleThatFits;
using platform::window::XftDpi;

// The number may follow a tab or a space, and a fraction is cut off, so 96.5 gives 96.
TEST(DesktopScale, ReadsXftDpiFromTheResourceString) {
  EXPECT_EQ(XftDpi("Xft.dpi:\t192\n"), 192);
  EXPECT_EQ(XftDpi("*background:\tblack\nXft.dpi: 144\nXft.antialias:\t1\n"), 144);
  EXPECT_EQ(XftDpi("Xft.dpi:\t96.5\n"), 96);
  EXPECT_EQ(XftDpi("Xft.dpi:\t120\nXft.dpi:\t192"), 192);  // the last one counts
  // 0 stands for no setting. The name has to match in full and in case from the start of a line,
  // so XTerm*Xft.dpi and xft.dpi do not count, and neither does a value that is not a number.
  for (const char* none : {"", "Xft.antialias: 1\n", "Xft.dpi:\n", "Xft.dpi: big\n", "xft.dpi: 192",
                           "XTerm*Xft.dpi: 192\n"})
    EXPECT_EQ(XftDpi(none), 0) << none;
}

// A whole number of 1 or more in the first argument decides, even when Xft.dpi asks for more.
// Otherwise the dpi is divided by 96 and rounded down, but not below 1: 144 / 96 = 1.5 gives 1,
// and so does a dpi of 0.
TEST(DesktopScale, GdkScaleWinsThenXftDpiOver96) {
  EXPECT_EQ(DesktopScale(nullptr, 0), 1);
  EXPECT_EQ(DesktopScale(nullptr, 96), 1);
  EXPECT_EQ(DesktopScale(nullptr, 144), 1);  // whole scales only
  EXPECT_EQ(DesktopScale(nullptr, 192), 2);
  EXPECT_EQ(DesktopScale(nullptr, 288), 3);
  EXPECT_EQ(DesktopScale("2", 96), 2);
  EXPECT_EQ(DesktopScale("1", 192), 1);
  EXPECT_EQ(DesktopScale("", 192), 2);  // not a number: Xft.dpi
  // The text is refused as a whole, not cut to 1, so 192 / 96 = 2 decides.
  EXPECT_EQ(DesktopScale("1.5", 192), 2);
  EXPECT_EQ(DesktopScale("0", 0), 1);
}

TEST(DesktopScale, TheDesktopsScaleIsCappedByWhatFitsAndScaleNWins) {
  const Frame none;
  // The first two sides add to the width, the last two to the height. At scale 2 the window takes
  // 1280 + 2 by 800 + 26 pixels, so an area of 1280 x 1024 is too narrow for it.
  const Frame openbox{1, 1, 21, 5};
  struct Case {
    const char* what;
    // A requested scale of 0 means that --scale was not given.
    int requested, desktop, width, height;
    Frame frame;
    int scale;
    bool error;
  } cases[] = {
      {"no setting at all", 0, 1, 3840, 2160, none, 1, false},
      {"a HiDPI desktop", 0, 2, 3840, 2160, none, 2, false},
      {"capped by the screen", 0, 4, 1920, 1080, none, 2, false},
      {"capped by the frame", 0, 2, 1280, 1024, openbox, 1, false},
      {"never below 1", 0, 2, 600, 300, none, 1, false},
      {"--scale wins over the desktop", 1, 2, 3840, 2160, none, 1, false},
      {"--scale 2 fits without a frame", 2, 1, 1280, 800, none, 2, false},
      {"--scale 2 with a frame does not", 2, 1, 1280, 1024, openbox, 1, true},
      {"--scale 3 on a large screen", 3, 1, 3840, 2160, openbox, 3, false},
  };
  for (const Case& c : cases) {
    platform::window::ScaleChoice got =
        ChooseScale(c.requested, c.desktop, c.width, c.height, c.frame);
    EXPECT_EQ(got.scale, c.scale) << c.what;
    // A desktop scale that is too large is lowered without an error. Only a --scale that does not
    // fit gives one, and the scale returned with it is still usable: the largest that fits.
    EXPECT_EQ(!got.error.empty(), c.error) << c.what << ": " << got.error;
  }
  EXPECT_EQ(ChooseScale(2, 1, 1280, 1024, openbox).error,
            "--scale 2 does not fit the screen's usable area of 1280 x 1024 with the window's "
            "frame; the largest scale that fits is 1");
  EXPECT_EQ(ChooseScale(3, 1, 1920, 1080, none).error,
            "--scale 3 does not fit the screen's usable area of 1920 x 1080; the largest scale "
            "that fits is 2");
}

// The frame as a window manager gives it, whatever it says: no sum of its
// sides overflows, and a side below 0 makes no window larger than the area.
TEST(DesktopScale, AnyFrameGivesAScaleThatFits) {
  // The largest int: adding two such sides as int would overflow.
  constexpr int kHuge = 0x7FFFFFFF;
  // The smaller whole quotient decides: 3840 / 640 = 6 but 2160 / 400 = 5.4, so 5. Sides below 0
  // count as 0; taken as they are, sides of -2000 would make 1280 x 800 look like 5280 x 4800 and
  // give 8.
  struct Case {
    const char* what;
    int width, height;
    Frame frame;
    int scale;
  } cases[] = {
      {"no frame", 3840, 2160, {}, 5},
      {"a plain frame", 1280, 826, {0, 0, 21, 5}, 2},
      {"a frame one pixel too tall", 1280, 825, {0, 0, 21, 5}, 1},
      {"every side the largest int", 3840, 2160, {kHuge, kHuge, kHuge, kHuge}, 1},
      {"one side the largest int", 3840, 2160, {0, kHuge, 0, 0}, 1},
      {"the smallest int", 3840, 2160, {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, 5},
      {"sides of -2000", 1280, 800, {-2000, -2000, -2000, -2000}, 2},
      {"a frame larger than the area", 640, 400, {1000, 1000, 1000, 1000}, 1},
      {"no area at all", 0, 0, {}, 1},
  };
  for (const Case& c : cases) {
    int scale = LargestScaleThatFits(c.width, c.height, c.frame);
    EXPECT_EQ(scale, c.scale) << c.what;
    // Frame and window inside the area, unless nothing fits (scale 1).
    if (scale > 1) {
      // The int64_t at the start makes the whole sum 64 bits wide, so the check does not overflow
      // on the largest sides.
      EXPECT_LE(int64_t{scale} * 640 + std::max(c.frame.left, 0) + std::max(c.frame.right, 0),
                c.width)
          << c.what;
      EXPECT_LE(int64_t{scale} * 400 + std::max(c.frame.top, 0) + std::max(c.frame.bottom, 0),
                c.height)
          << c.what;
    }
  }
  EXPECT_EQ(ChooseScale(0, 4, 1280, 800, {-2000, -2000, -2000, -2000}).scale, 2);
  EXPECT_EQ(ChooseScale(2, 1, 3840, 2160, {kHuge, kHuge, kHuge, kHuge}).scale, 1);
}

}  // namespace
