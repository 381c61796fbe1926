// Which window the window version opens: in a Wayland session (a
// WAYLAND_DISPLAY that answers) a native Wayland window, even where DISPLAY
// names Xwayland as well, since the compositor would scale an X window with
// blur; an SDL window on X elsewhere, and where Wayland cannot show one.
#pragma once

#include <memory>

#include "platform/command_line.h"
#include "platform/frontend.h"
#include "platform/window/window_frontend.h"

namespace platform::window {

std::unique_ptr<platform::FrontEnd> OpenWindow(const platform::WindowOptions& options,
                                               OpenError& error);

}  // namespace platform::window
