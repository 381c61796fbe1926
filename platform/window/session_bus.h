// SDL opens the D-Bus session bus when it starts (for input methods and the
// screen saver). Where no
// session bus is named, libdbus (and GLib) would have dbus-launch start one
// for the X display: a dbus-daemon that outlives the game and writes ~/.dbus
// into HOME (Xvfb, ssh -X, CI). Where there is no session bus, the game says
// there is none before either starts; a bus that is named
// (DBUS_SESSION_BUS_ADDRESS) or the user's own (the socket bus in
// XDG_RUNTIME_DIR) is used as ever.
#pragma once

namespace platform::window {

void StartNoSessionBus();

}  // namespace platform::window
