// Drawing into an X window whose pixels SDL cannot lay out itself.
//
// SDL 2's window surface knows only a few X visuals (depths 15, 16 and 24
// with the common channel orders); on a depth of 30 (10 bits a channel) or
// 8 (3-3-2 or a colour map) it has no surface to give. There the picture is
// drawn the same way into a buffer of our own, in the window's own pixel
// layout, and sent with XPutImage over SDL's connection to the X server:
// the same software path, no renderer, no extra thread.
//
// TrueColor and DirectColor visuals (SDL fills a DirectColor window's map
// with a linear ramp) take the palette through their channel masks; visuals
// with a colour map (PseudoColor, StaticColor, the grey ones) take the
// nearest colours the map can give.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/scaled_picture.h"

namespace platform::window {

class X11Image {
 public:
  // For an X11 window of SDL's; null, with the reason in error, where it
  // cannot draw either.
  static std::unique_ptr<X11Image> Make(SDL_Window* window, std::string& error);
  ~X11Image();

  // A buffer as large as the window now is, in the window's pixel layout.
  bool Target(PixelTarget& target);
  // Sends these areas of the buffer (window pixels, clipped) to the window.
  void Update(const SDL_Rect* rects, int count);

 private:
  X11Image() = default;

  SDL_Window* window_ = nullptr;
  void* display_ = nullptr;  // Display*
  unsigned long xwindow_ = 0;
  void* visual_ = nullptr;       // Visual*
  void* gc_ = nullptr;           // GC
  unsigned long colourMap_ = 0;  // Colormap of our own, for DirectColor
  int depth_ = 0;
  int bytesPerPixel_ = 0;
  std::array<uint32_t, 16> colours_{};
  std::vector<uint8_t> pixels_;
  int width_ = 0, height_ = 0, pitch_ = 0;
};

}  // namespace platform::window
