#include "platform/window/open_window.h"

#include <cstdlib>
#include <string_view>

#include "platform/window/session_bus.h"
#include "platform/window/wayland_window.h"

namespace platform::window {

namespace {

bool HasEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

std::unique_ptr<platform::FrontEnd> OpenWindow(const platform::WindowOptions& options,
                                               OpenError& error) {
  // Before SDL could look for a session bus.
  StartNoSessionBus();
  // SDL_VIDEODRIVER=wayland asks for Wayland, any other driver for SDL's.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  bool askedWayland = driver && std::string_view(driver) == "wayland";
  bool askedSdl = driver && *driver && !askedWayland;
  if (!askedSdl && (HasEnv("WAYLAND_DISPLAY") || askedWayland)) {
    std::unique_ptr<platform::FrontEnd> wayland = OpenWaylandWindow(options, error);
    if (wayland || error.kind == OpenError::Kind::ScaleTooLarge) return wayland;
    if (askedWayland || !HasEnv("DISPLAY")) return nullptr;
    // Xwayland, or an X server beside it, may still show the game.
  }
  return WindowFrontEnd::Open(options, error);
}

}  // namespace platform::window
