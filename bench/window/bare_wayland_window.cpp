// The yardstick for the window version's figures on Wayland: the least a
// shared-memory Wayland window of the same size costs. An xdg-shell
// toplevel of 640 x 400 titled "bare Wayland window", one wl_shm buffer
// filled once, then nothing but waiting for events until the compositor
// asks it to close or a signal ends it. No frame, no keyboard, no scale.
//
// Built by bench/parts/25-wayland.sh with the xdg-shell code that
// wayland-scanner makes.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "xdg-shell-client.h"

namespace {

// Main and the callbacks share these five variables: the registry callback fills the three
// pointers during the first roundtrip, and the configure and close callbacks set the flags that
// end main's two dispatch loops. The order is the one xdg-shell demands: bind the globals, give
// the surface its role, commit it without a buffer, wait for a configure, and only then attach the
// pixels.
wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
xdg_wm_base* wmBase = nullptr;
bool configured = false, closed = false;

// Called once for each global the compositor announces; those that match none of the three names
// are passed over. wl_compositor is bound at version 4 because wl_surface_damage_buffer needs it.
void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_compositor_interface.name) == 0)
    compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  if (std::strcmp(interface, wl_shm_interface.name) == 0)
    shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
    wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

// A client that leaves pings unanswered may be treated as hung, so this has to work all the time
// the window is up.
void OnPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBase = {OnPing};

void OnSurfaceConfigure(void*, xdg_surface* surface, uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  configured = true;
}
const xdg_surface_listener kXdgSurface = {OnSurfaceConfigure};

// The suggested size is ignored, so the buffer stays 640 x 400.
void OnToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void OnClose(void*, xdg_toplevel*) { closed = true; }
// The two null entries belong to events of later xdg-shell versions; wmBase is bound at version 1,
// so they are not sent.
const xdg_toplevel_listener kToplevel = {OnToplevelConfigure, OnClose, nullptr, nullptr};

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "bare_wayland_window: no Wayland display\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, nullptr);
  wl_display_roundtrip(display);
  if (!compositor || !shm || !wmBase) {
    std::fprintf(stderr, "bare_wayland_window: the display shows no windows\n");
    return 1;
  }
  xdg_wm_base_add_listener(wmBase, &kWmBase, nullptr);
  wl_surface* surface = wl_compositor_create_surface(compositor);
  xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(wmBase, surface);
  xdg_surface_add_listener(xdgSurface, &kXdgSurface, nullptr);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
  xdg_toplevel_add_listener(toplevel, &kToplevel, nullptr);
  xdg_toplevel_set_title(toplevel, "bare Wayland window");
  // This commit carries no buffer and asks for the first configure; attaching one before that is a
  // protocol error.
  wl_surface_commit(surface);
  while (!configured && wl_display_dispatch(display) >= 0) {
  }

  // A row takes 640 * 4 = 2560 bytes, the whole buffer 2560 * 400 = 1024000.
  constexpr int kWidth = 640, kHeight = 400, kStride = kWidth * 4;
  constexpr size_t kSize = size_t{kStride} * kHeight;
  int fd = memfd_create("bare", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, kSize) != 0) return 1;
  auto* pixels =
      static_cast<uint32_t*>(mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  if (pixels == MAP_FAILED) return 1;
  for (size_t i = 0; i < kSize / 4; ++i) pixels[i] = 0x0000aa;
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, kSize);
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, kStride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive on the compositor's side, so pool and descriptor can
  // go now.
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage_buffer(surface, 0, 0, kWidth, kHeight);
  wl_surface_commit(surface);
  while (!closed && wl_display_dispatch(display) >= 0) {
  }
  wl_display_disconnect(display);
  return 0;
}
