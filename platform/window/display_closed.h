// The end of the program when its display goes away under it (the X server
// or the Wayland compositor ended, or dropped the client): at once, with
// status 1 and "zavro-othello: the display closed" on standard error. Safe
// where the display's library must not be called again (Xlib's I/O error
// handler): it only writes and exits.
#pragma once

namespace platform::window {

[[noreturn]] void EndBecauseTheDisplayClosed();

}  // namespace platform::window
