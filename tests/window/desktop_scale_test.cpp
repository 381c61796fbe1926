// The window's scale: the desktop's setting, what fits, and --scale.
#include "platform/window/desktop_scale.h"

#include <gtest/gtest.h>

namespace {

using platform::window::ChooseScale;
using platform::window::DesktopScale;
using platform::window::Frame;
using platform::window::XftDpi;

TEST(DesktopScale, ReadsXftDpiFromTheResourceString) {
  EXPECT_EQ(XftDpi("Xft.dpi:\t192\n"), 192);
  EXPECT_EQ(XftDpi("*background:\tblack\nXft.dpi: 144\nXft.antialias:\t1\n"), 144);
  EXPECT_EQ(XftDpi("Xft.dpi:\t96.5\n"), 96);
  EXPECT_EQ(XftDpi("Xft.dpi:\t120\nXft.dpi:\t192"), 192);  // the last one counts
  for (const char* none : {"", "Xft.antialias: 1\n", "Xft.dpi:\n", "Xft.dpi: big\n", "xft.dpi: 192",
                           "XTerm*Xft.dpi: 192\n"})
    EXPECT_EQ(XftDpi(none), 0) << none;
}

TEST(DesktopScale, GdkScaleWinsThenXftDpiOver96) {
  EXPECT_EQ(DesktopScale(nullptr, 0), 1);
  EXPECT_EQ(DesktopScale(nullptr, 96), 1);
  EXPECT_EQ(DesktopScale(nullptr, 144), 1);  // whole scales only
  EXPECT_EQ(DesktopScale(nullptr, 192), 2);
  EXPECT_EQ(DesktopScale(nullptr, 288), 3);
  EXPECT_EQ(DesktopScale("2", 96), 2);
  EXPECT_EQ(DesktopScale("1", 192), 1);
  EXPECT_EQ(DesktopScale("", 192), 2);  // not a number: Xft.dpi
  EXPECT_EQ(DesktopScale("1.5", 192), 2);
  EXPECT_EQ(DesktopScale("0", 0), 1);
}

TEST(DesktopScale, TheDesktopsScaleIsCappedByWhatFitsAndScaleNWins) {
  const Frame none;
  const Frame openbox{1, 1, 21, 5};
  struct Case {
    const char* what;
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
    EXPECT_EQ(!got.error.empty(), c.error) << c.what << ": " << got.error;
  }
  EXPECT_EQ(ChooseScale(2, 1, 1280, 1024, openbox).error,
            "--scale 2 does not fit the screen's usable area of 1280 x 1024 with the window's "
            "frame; the largest scale that fits is 1");
  EXPECT_EQ(ChooseScale(3, 1, 1920, 1080, none).error,
            "--scale 3 does not fit the screen's usable area of 1920 x 1080; the largest scale "
            "that fits is 2");
}

}  // namespace
