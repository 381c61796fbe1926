// The window version on a Wayland desktop: a direct Wayland client.
//
// The text screen is drawn by the kit's cell renderer into shared-memory
// buffers (wl_shm), two of them so that one can be drawn while the
// compositor still reads the other; only the areas that changed are drawn
// again and reported damaged. No OpenGL, no thread of its own.
//
// The window is an xdg-shell toplevel with the game's title and, as app id,
// the name of its installed desktop entry, by which the desktop finds its
// name and icon. Where the compositor draws frames (xdg-decoration) it is
// asked to; elsewhere (GNOME, weston) the window draws its own title bar
// (client_frame.h) into the same buffers, worked by the pointer: dragged, it
// moves the window; its edges resize it, a double click maximises it, a
// right click asks for the compositor's window menu.
//
// Sharp at every scale: where the compositor offers fractional scales and
// viewports, the buffer has the window's exact size in device pixels;
// otherwise it has the output's whole scale (wl_surface.set_buffer_scale,
// following the outputs the window is on). In either case the picture is
// drawn at the largest whole scale that fits the buffer, centred, black
// around it, and follows every later change of scale.
//
// Keys come from wl_keyboard with its XKB keymap (wayland_keys.h); a held
// key repeats at the compositor's rate, from the program's own clock. F11
// switches fullscreen. Either frame's close button, a close signal, Alt+F4 and
// Ctrl+Break are close requests. A lost connection ends the program at
// once with status 1 ("the display closed"), as on X.
//
// Waiting blocks in one poll() on the connection until input, a close
// signal, the next key repeat or the caller's deadline.
#pragma once

#include <memory>
#include <string>

#include "platform/command_line.h"
#include "platform/frontend.h"
#include "platform/window/window_frontend.h"

namespace platform::window {

// Opens the window on the Wayland display that WAYLAND_DISPLAY names. On
// failure returns null and says why in error: NoDisplay where no window can
// open there (no compositor, no shell, no seat), ScaleTooLarge for a
// --scale N that the outputs cannot hold.
std::unique_ptr<platform::FrontEnd> OpenWaylandWindow(const platform::WindowOptions& options,
                                                      OpenError& error);

}  // namespace platform::window
