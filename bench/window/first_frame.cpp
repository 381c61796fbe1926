// When a window's first full frame reaches the screen, seen from outside:
// the X server reports every change of the screen's pixels as a DAMAGE
// event of the root window, and the moment the changes so far cover a
// rectangle of WIDTH x HEIGHT pixels is the first full frame of the window
// that the program under test opens (a large image may arrive in bands). Works for any X client, so
// the program and the bare SDL2 window beside it are measured the same way; the X server must have
// nothing else on it.
//
//   first_frame WIDTH HEIGHT      (DISPLAY names the server)
//
// Prints "ready" once it watches (start the program after that), then the
// moment of that change as nanoseconds of CLOCK_REALTIME, and exits. Exits 1
// when no such change came within 30 seconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
    std::fprintf(stderr, "%s: no DAMAGE on this server\n", argv[0]);
    return 1;
  }
  Damage damage = XDamageCreate(d, DefaultRootWindow(d), XDamageReportRawRectangles);
  // What was on the screen before counts for nothing.
  XSync(d, False);
  XDamageSubtract(d, damage, None, None);
  XSync(d, True);
  std::printf("ready\n");
  std::fflush(stdout);

  Region changed = XCreateRegion();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != damageEvent + XDamageNotify) continue;
      XRectangle area = reinterpret_cast<const XDamageNotifyEvent&>(e).area;
      XUnionRectWithRegion(&area, changed, changed);
      XRectangle box;
      XClipBox(changed, &box);
      if (box.width < width || box.height < height ||
          XRectInRegion(changed, box.x, box.y, static_cast<unsigned>(width),
                        static_cast<unsigned>(height)) != RectangleIn)
        continue;
      // Nanoseconds since the epoch, as `date +%s%N` prints them.
      auto now = std::chrono::system_clock::now().time_since_epoch();
      std::printf("%lld\n", static_cast<long long>(
                                std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
      XDamageDestroy(d, damage);
      XCloseDisplay(d);
      return 0;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
  std::fprintf(stderr, "%s: no change of %d x %d pixels came\n", argv[0], width, height);
  return 1;
}
