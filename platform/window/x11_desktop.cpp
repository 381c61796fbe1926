/*
 * Learns the desktop's scale and the size of the window manager's frame through direct Xlib calls.
 * ReadX11Desktop works on a short-lived connection, where AskFrame sends its request for a
 * throwaway window that is never mapped. ShownFrame instead reads from a window that SDL already
 * has, over SDL's connection. Both end in ReadFrame, which gives nothing unless the property has
 * the expected type and exactly four values.
 */
#include "platform/window/x11_desktop.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <string_view>

#include "platform/kit/text_renderer.h"

namespace platform::window {

namespace {

// Whether the window manager lists this atom in _NET_SUPPORTED.
bool Supports(Display* d, Atom what) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTED", False), 0, 4096,
                         False, XA_ATOM, &type, &format, &count, &after, &data) != Success ||
      data == nullptr) {
    return false;
  }
  bool found = false;
  // A property of another type still counts as Success and returns a buffer without items, so the
  // type is tested here and the buffer freed either way.
  if (type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == what;
  }
  XFree(data);
  return found;
}

std::optional<Frame> ReadFrame(Display* d, Window w, Atom extents) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::optional<Frame> frame;
  if (type == XA_CARDINAL && format == 32 && count == 4) {
    const long* v = reinterpret_cast<const long*>(data);  // format 32 is long in Xlib
    // A CARDINAL is 32 bits without a sign; one past the largest int is
    // taken as the largest.
    auto extent = [](long value) {
      // Xlib may sign-extend the value in a 64-bit long: 0xFFFFFFFF can arrive as -1, becomes
      // 4294967295 here and is then capped at 2147483647.
      uint32_t cardinal = static_cast<uint32_t>(value);
      return static_cast<int>(std::min<uint32_t>(cardinal, INT_MAX));
    };
    frame = Frame{extent(v[0]), extent(v[1]), extent(v[2]), extent(v[3])};
  }
  XFree(data);
  return frame;
}

// The frame the window manager estimates for a window not yet mapped.
std::optional<Frame> AskFrame(Display* d) {
  Atom request = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  if (!Supports(d, request)) return std::nullopt;
  Window root = DefaultRootWindow(d);
  XSetWindowAttributes attrs{};
  attrs.event_mask = PropertyChangeMask;
  // PropertyChangeMask is set at creation, before the request goes out, so the answer's
  // PropertyNotify cannot be missed.
  Window w = XCreateWindow(d, root, 0, 0, kit::kPictureWidth, kit::kPictureHeight, 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attrs);
  XEvent ask{};
  ask.xclient.type = ClientMessage;
  ask.xclient.window = w;
  ask.xclient.message_type = request;
  ask.xclient.format = 32;
  XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
  XFlush(d);
  std::optional<Frame> frame;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  for (bool answered = false; !answered;) {
    // Events Xlib has already read no longer make the socket readable, so its queue must be
    // emptied before poll sleeps.
    while (!answered && XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      answered = e.type == PropertyNotify && e.xproperty.window == w && e.xproperty.atom == extents;
    }
    if (answered) break;
    // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as time over.
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
  }
  // Read even after a timeout; an absent property simply gives no frame.
  frame = ReadFrame(d, w, extents);
  XDestroyWindow(d, w);
  return frame;
}

}  // namespace

std::optional<Frame> ShownFrame(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  Display* d = info.info.x11.display;
  return ReadFrame(d, info.info.x11.window, XInternAtom(d, "_NET_FRAME_EXTENTS", False));
}

X11Desktop ReadX11Desktop(int requestedScale, const char* gdkScale) {
  X11Desktop desktop;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return desktop;
  const char* resources = XResourceManagerString(d);
  // The resource string belongs to the connection, so it is used before XCloseDisplay and not
  // freed.
  desktop.scale = DesktopScale(gdkScale, resources ? XftDpi(resources) : 0);
  if (requestedScale > 1 || (requestedScale < 1 && desktop.scale > 1)) desktop.frame = AskFrame(d);
  XCloseDisplay(d);
  return desktop;
}

}  // namespace platform::window
