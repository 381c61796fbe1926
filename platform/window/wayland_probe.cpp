/*
 * Asks a Wayland display what it offers over a short connection of its own, and tells whether the
 * connection under an SDL window has failed. The probe makes two round trips: the first gathers
 * the globals and binds the outputs, the second brings the outputs' scales. The callbacks leave
 * what they learn in one Globals on the probe's stack, from which the result is then judged.
 */
#include "platform/window/wayland_probe.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace window {

namespace {

struct Globals {
  bool compositor = false;
  bool seat = false;
  bool shell = false;  // xdg_wm_base: a desktop shell that shows windows
  std::vector<wl_output*> outputs;
  int scale = 1;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
  auto* g = static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) g->compositor = true;
  if (std::strcmp(interface, wl_seat_interface.name) == 0) g->seat = true;
  if (std::strcmp(interface, "xdg_wm_base") == 0) g->shell = true;
  // The scale event came with version 2 of wl_output, and binding a higher version than the one
  // offered is a protocol error. Older outputs are therefore passed over and count as scale 1.
  if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
    g->outputs.push_back(
        static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2)));
  }
}

// libwayland aborts when an event arrives whose listener entry is null, so even ignored events
// need a handler.
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

void OnGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                const char*, int32_t) {}
void OnMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void OnDone(void*, wl_output*) {}
void OnScale(void* data, wl_output*, int32_t factor) {
  auto* g = static_cast<Globals*>(data);
  // Outputs of scale 1 and 2 give 2, in whichever order they report.
  g->scale = std::max(g->scale, static_cast<int>(factor));
}

// Bound at version 2, an output sends nothing beyond these four (newer
// headers list more events).
wl_output_listener OutputListener() {
  wl_output_listener l{};
  l.geometry = OnGeometry;
  l.mode = OnMode;
  l.done = OnDone;
  l.scale = OnScale;
  return l;
}

const wl_output_listener kOutput = OutputListener();

}  // namespace

bool WaylandConnectionLost(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo reads the version first and fails if it is not filled in.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
  return info.info.wl.display != nullptr && wl_display_get_error(info.info.wl.display) != 0;
}

WaylandDisplay ProbeWaylandDisplay() {
  WaylandDisplay result;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  std::string shown = name && *name ? name : "wayland-0";
  // Given null, libwayland picks the display from the environment itself; shown serves only the
  // messages.
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    result.problem = "cannot connect to the Wayland display " + shown;
    return result;
  }
  Globals g;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, &g);
  // A failure here still goes on to the cleanup below, and outputScale keeps its default of 1.
  if (wl_display_roundtrip(display) < 0) {
    result.problem = "the Wayland display " + shown + " closed the connection";
  } else {
    // The listeners must be in place before the round trip that dispatches the outputs' events, or
    // the scales would be missed.
    for (wl_output* o : g.outputs) wl_output_add_listener(o, &kOutput, &g);
    if (!g.outputs.empty()) wl_display_roundtrip(display);  // their scale events
    // A display lacking both a shell and a seat is reported as showing no windows, the more basic
    // lack.
    if (!g.compositor || !g.shell) {
      result.problem = "the Wayland display " + shown + " shows no windows";
    } else if (!g.seat) {
      result.problem = "the Wayland display " + shown + " has no seat, so no keyboard";
    }
    result.outputScale = g.scale;
  }
  // The proxies belong to the connection, so they go before it is closed.
  for (wl_output* o : g.outputs) wl_output_destroy(o);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return result;
}

}  // namespace window
