#include "platform/window/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace window {

namespace {

XErrorHandler previous = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous ? previous(display, error) : 0;
}

}  // namespace

void IgnoreLateWakeupErrors() {
  if (!previous) previous = XSetErrorHandler(OnXError);
}

}  // namespace window
