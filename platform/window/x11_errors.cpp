#include "platform/window/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "platform/window/display_closed.h"

namespace platform::window {

namespace {

XErrorHandler previous = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous ? previous(display, error) : 0;
}

// Xlib must not be called again once the connection is gone, nor may this
// return: the program ends here, without a word from Xlib.
int OnDisplayClosed(Display*) { EndBecauseTheDisplayClosed(); }

}  // namespace

void IgnoreLateWakeupErrors() {
  if (!previous) previous = XSetErrorHandler(OnXError);
}

void EndWhenTheDisplayCloses() { XSetIOErrorHandler(OnDisplayClosed); }

}  // namespace platform::window
