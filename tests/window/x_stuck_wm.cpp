// A window manager that never maps a window, as one that is still starting
// or has stopped answering: it takes the requests to map the root's
// children (SubstructureRedirect) and answers none of them.
//
//   zavro-x-stuck-wm READY_FILE     (DISPLAY names the server)
//
// Creates READY_FILE once it holds the requests, then waits until it is
// killed.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s READY_FILE\n", argv[0]);
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  // With another window manager in charge the server refuses, and Xlib's
  // default handler ends the program with the error.
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask);
  XSync(dpy, False);
  std::FILE* ready = std::fopen(argv[1], "w");
  if (!ready) {
    std::perror(argv[1]);
    return 1;
  }
  std::fclose(ready);
  for (;;) pause();
}
