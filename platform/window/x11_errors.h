// Keeps a harmless X error from ending the program.
//
// SDL's X11 driver wakes its own wait for events by sending an event to the
// window over a second connection to the X server. When the window is
// closed right after such a wake-up, the server may handle the window's
// destruction first and answer the send with a BadWindow error, which
// reaches the program when SDL closes that connection; Xlib's default
// handler would print "X Error of failed request" and exit with status 1.
#pragma once

namespace window {

// Ignores BadWindow errors of sent events; every other X error goes to the
// handler that was there before. Call before SDL_Init, so that SDL's own
// handler passes errors on to this one and puts this one back when SDL quits.
void IgnoreLateWakeupErrors();

}  // namespace window
