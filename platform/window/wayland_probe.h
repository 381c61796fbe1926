// A look at the Wayland display before SDL opens it: SDL 2.26 crashes in
// SDL_Init on a compositor that offers no seat (a headless one), so the
// program asks first and says so instead.
#pragma once

#include <string>

namespace window {

struct WaylandDisplay {
  std::string problem;  // empty when a window can open there, else why not
  int outputScale = 1;  // the largest scale of its outputs
};

// Connects to the display that WAYLAND_DISPLAY names (or the default one).
WaylandDisplay ProbeWaylandDisplay();

}  // namespace window
