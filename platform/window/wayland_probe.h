// A look at the Wayland display before SDL opens it: SDL 2.26 crashes in
// SDL_Init on a compositor that offers no seat (a headless one), so the
// program asks first and says so instead.
#pragma once

#include <SDL.h>

#include <string>

namespace window {

struct WaylandDisplay {
  std::string problem;  // empty when a window can open there, else why not
  int outputScale = 1;  // the largest scale of its outputs
};

// Connects to the display that WAYLAND_DISPLAY names (or the default one).
WaylandDisplay ProbeWaylandDisplay();

// Whether the window's Wayland connection has failed (the compositor ended):
// SDL then reports a quit, which is no close request of the user's.
bool WaylandConnectionLost(SDL_Window* window);

}  // namespace window
