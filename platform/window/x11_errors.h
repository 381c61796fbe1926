// How the window version meets the X server's errors.
//
// A harmless one must not end the program. SDL's X11 driver wakes its own
// wait for events by sending an event to the window over a second
// connection to the X server. When the window is closed right after such a
// wake-up, the server may handle the window's destruction first and answer
// the send with a BadWindow error, which reaches the program when SDL closes
// that connection; Xlib's default handler would print "X Error of failed
// request" and exit with status 1.
//
// A lost connection (the server ended, or the client was killed from it)
// ends the program at once with status 1, in its own words: "zavro-othello:
// the display closed", not Xlib's "fatal IO error".
#pragma once

namespace platform::window {

// Ignores BadWindow errors of sent events; every other X error goes to the
// handler that was there before. Call before SDL_Init, so that SDL's own
// handler passes errors on to this one and puts this one back when SDL quits.
void IgnoreLateWakeupErrors();

// Makes a lost connection to the X server end the program as above.
void EndWhenTheDisplayCloses();

}  // namespace platform::window
