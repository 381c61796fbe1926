// Time from a key press sent to the X server to the window's pixels
// changing on the screen: the key goes in with XTEST, the change comes back
// as a DAMAGE event of the window (the server reports it once the drawing
// has reached the screen's pixels).
//
//   key_to_screen WINDOW_ID KEYSYM COUNT      (DISPLAY names the server)
//
// Presses the key COUNT times, each after the window has been quiet for a
// while, and prints every delay in milliseconds, one a line.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// Waits up to ms for a DAMAGE event of this window; false when none came.
bool WaitDamage(Display* d, int damageEvent, int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == damageEvent + XDamageNotify) return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
}

// Takes in every DAMAGE event there is until the window has been quiet for
// ms, and resets the damage so that the next change is reported.
void Settle(Display* d, Damage damage, int damageEvent, int ms) {
  do XDamageSubtract(d, damage, None, None);
  while (WaitDamage(d, damageEvent, ms));
  XDamageSubtract(d, damage, None, None);
  XSync(d, False);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s WINDOW_ID KEYSYM COUNT\n", argv[0]);
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  Window w = std::strtoul(argv[1], nullptr, 0);
  KeyCode key = XKeysymToKeycode(d, XStringToKeysym(argv[2]));
  int count = std::atoi(argv[3]);
  int damageEvent = 0, damageError = 0, major = 0, minor = 0, xtestEvent = 0, xtestError = 0;
  if (!key || count < 1 || !XDamageQueryExtension(d, &damageEvent, &damageError) ||
      !XTestQueryExtension(d, &xtestEvent, &xtestError, &major, &minor)) {
    std::fprintf(stderr, "%s: no such key, or no DAMAGE or XTEST on this server\n", argv[0]);
    return 1;
  }
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  Damage damage = XDamageCreate(d, w, XDamageReportNonEmpty);
  Settle(d, damage, damageEvent, 300);

  int missed = 0;
  for (int i = 0; i < count; ++i) {
    auto sent = Clock::now();
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XFlush(d);
    bool changed = WaitDamage(d, damageEvent, 2000);
    auto seen = Clock::now();
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    XFlush(d);
    if (changed) {
      std::printf("%.3f\n", std::chrono::duration<double, std::milli>(seen - sent).count());
    } else {
      ++missed;
    }
    Settle(d, damage, damageEvent, 40);
  }
  XDamageDestroy(d, damage);
  XCloseDisplay(d);
  if (missed) std::fprintf(stderr, "%s: %d presses changed nothing\n", argv[0], missed);
  return missed ? 1 : 0;
}
