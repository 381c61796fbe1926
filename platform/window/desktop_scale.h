// The window's scale: how many screen pixels each of the picture's 640 x 400
// pixels takes, in whole numbers.
//
// Without --scale the window follows the desktop's own scale factor as X
// programs do (GDK_SCALE, else the Xft.dpi resource over 96 dots per inch),
// as far as the screen's usable area holds it, frame and all; on Wayland the
// compositor scales the window's pixels itself. --scale N is taken as asked,
// and is an error where it does not fit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::window {

// The window manager's frame around a window, in pixels.
struct Frame {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// The dots per inch of Xft.dpi in an X resource string (the root window's
// RESOURCE_MANAGER), or 0 when it names none.
int XftDpi(std::string_view resources);

// The desktop's whole scale factor: GDK_SCALE when it is a whole number of
// at least 1, else Xft.dpi / 96 rounded down, at least 1; 1 without either.
int DesktopScale(const char* gdkScale, int xftDpi);

// The largest scale at which the window and its frame fit an area of
// usableWidth x usableHeight pixels; at least 1. A side of the frame below
// 0 counts as 0, and any sides, however large, are added up whole.
int LargestScaleThatFits(int usableWidth, int usableHeight, const Frame& frame);

struct ScaleChoice {
  int scale = 1;
  std::string error;  // --scale N that does not fit, for the user
};

// requested: --scale N, or 0 without it.
ScaleChoice ChooseScale(int requested, int desktop, int usableWidth, int usableHeight,
                        const Frame& frame);

}  // namespace platform::window
