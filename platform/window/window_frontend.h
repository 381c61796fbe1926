// The window version's front end on X: a 640 x 400 SDL2 window that shows
// the text screen in the 8 x 16 VGA font, scaled by whole factors when the
// window is larger, and turns the keyboard and the window's close button
// into key codes and close requests. (On Wayland: wayland_window.h.)
//
// Drawing is all in software: SDL's window surface, no OpenGL, so the
// program stays small and single-threaded. Only cells that changed since
// the previous frame are drawn again. Waiting for input blocks in
// SDL_WaitEvent / SDL_WaitEventTimeout. With only SDL's video subsystem
// started (no joystick or sensor polling), SDL 2.26 on X11 waits in a single
// poll() on the X connection for the whole timeout, so the program sleeps:
// no system call at all in the menu, one wake-up per cursor blink in a game.
//
// The window opens at the desktop's scale (desktop_scale.h) or --scale N.
// High-DPI: the window asks for its full pixel resolution
// (SDL_WINDOW_ALLOW_HIGHDPI) and draws into the surface SDL gives it, taking
// the surface's own size as the drawable size (on X11 it is the window in
// pixels); the picture is scaled by whole factors, nearest-neighbour.
//
// Where SDL has no surface for the X display's pixel layout (a depth of 8
// or 30), the same picture goes into a buffer of the window's own layout
// (x11_image.h). F11 switches fullscreen (the desktop's mode, the picture
// at a whole scale, centred, black around) and never reaches the game.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/frontend.h"
#include "platform/kit/text_renderer.h"
#include "platform/window/key_map.h"
#include "platform/window/scaled_picture.h"

namespace platform::window {

class X11Image;

// --scale N turned out too large once the window manager framed the window
// (one that gives no estimate of its frame beforehand). The message is for
// the user; the exit status is 2, as for any --scale that does not fit.
struct ScaleDoesNotFit : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Why the window could not open: the line to print after the program's
// name, and the exit status.
struct OpenError {
  enum class Kind { NoDisplay, CannotDraw, ScaleTooLarge };
  Kind kind = Kind::NoDisplay;
  std::string message;
  int Status() const { return kind == Kind::ScaleTooLarge ? 2 : 1; }
};

class WindowFrontEnd final : public platform::FrontEnd {
 public:
  // Starts SDL and makes the window, which stays hidden until the first
  // frame is ready. On failure returns null and says why in error.
  static std::unique_ptr<WindowFrontEnd> Open(const platform::WindowOptions& options,
                                              OpenError& error);
  ~WindowFrontEnd() override;

  void SetTitle(std::string_view title) override;
  void Present(const platform::TextScreen& screen, std::span<const platform::CellPos> changed,
               bool blinkOn) override;
  void WaitInput(std::optional<platform::Clock::time_point> deadline, bool idle,
                 platform::InputSink& sink) override;

 private:
  WindowFrontEnd(SDL_Window* window, std::unique_ptr<X11Image> image);

  // Draws the whole picture and the black border into the window.
  void DrawAll();
  // Draws these areas of the picture (in picture pixels) into the window.
  void DrawAreas(const std::vector<kit::PictureArea>& areas);
  bool Target(PixelTarget& target, Placement& place);
  void Update(const SDL_Rect* rects, int count);
  void ToggleFullscreen();
  // Acts on one event; true when something went to the sink.
  bool Handle(const SDL_Event& event, platform::InputSink& sink);
  bool Deliver(platform::InputSink& sink);
  // Takes every event already queued; true when something went to the sink.
  bool Drain(platform::InputSink& sink);

  // Where the frame was not known before the window showed, what to check
  // once it is (X11).
  struct SizeCheck {
    int requested = 0, desktop = 1, scale = 1, usableWidth = 0, usableHeight = 0;
  };
  void CheckSizeWithFrame();

  SDL_Window* window_;
  std::optional<SizeCheck> sizeCheck_;
  std::unique_ptr<X11Image> image_;  // where SDL has no surface to draw in
  bool shown_ = false;
  kit::Picture picture_;
  KeyReader keys_;
  std::vector<kit::KeyInput> input_;
};

}  // namespace platform::window
