// A window manager that never maps a window, as one that is still starting
// or has stopped answering: it takes the requests to map the root's
// children (SubstructureRedirect) and answers none of them.
//
//   zavro-x-stuck-wm        (DISPLAY names the server)
//
// Prints "ready" once it holds the requests, then waits until it is killed.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

int main(int, char** argv) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  // With another window manager in charge the server refuses, and Xlib's
  // default handler ends the program with the error.
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask);
  XSync(dpy, False);
  std::puts("ready");
  std::fflush(stdout);
  for (;;) pause();
}
