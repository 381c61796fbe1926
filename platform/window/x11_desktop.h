// What the X desktop tells a window before it opens: the Xft.dpi resource
// and the frame its window manager will put around it.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/window/desktop_scale.h"

namespace platform::window {

struct X11Desktop {
  int scale = 1;               // the desktop's (see DesktopScale)
  std::optional<Frame> frame;  // none: no window manager that says
};

// Reads the display that DISPLAY names over a connection of its own. Where
// the window will be larger than 640 x 400 (requestedScale, or else the
// desktop's scale, above 1), asks the window manager for the frame a new
// window gets (_NET_REQUEST_FRAME_EXTENTS) and waits up to half a second
// for the answer.
X11Desktop ReadX11Desktop(int requestedScale, const char* gdkScale);

// The frame around a window that is shown, as its window manager says
// (_NET_FRAME_EXTENTS), for managers that give no estimate beforehand.
std::optional<Frame> ShownFrame(SDL_Window* window);

}  // namespace platform::window
