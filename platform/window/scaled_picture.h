// The window's picture on its pixels: the 640 x 400 picture of the kit's
// renderer, scaled by the largest whole factor that fits and centred, with a
// black border around it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/kit/text_renderer.h"

namespace platform::window {

// Where the picture goes in a target of w x h pixels: the largest whole
// scale that fits (at least 1), centred. x and y are negative when the
// target is smaller than the picture.
struct Placement {
  int scale, x, y;
  friend bool operator==(const Placement&, const Placement&) = default;
};
Placement PlacePicture(int w, int h);

// A pixel buffer to draw into: bytesPerPixel 1..4, each pixel the low bytes
// of a 32-bit value in the machine's byte order, as SDL surfaces keep them.
struct PixelTarget {
  uint8_t* pixels;
  int width, height, pitch, bytesPerPixel;
  std::array<uint32_t, 16> colours;  // the palette as pixel values
};

// Copies the picture's area (x, y, w, h in picture pixels) scaled and placed
// into the target, clipped to the target.
void CopyScaled(const kit::Picture& picture, int x, int y, int w, int h, Placement place,
                const PixelTarget& target);

// Fills the target's pixels from x0, y0 up to x1, y1 (cut to the target)
// with value.
void FillRect(const PixelTarget& target, int x0, int y0, int x1, int y1, uint32_t value);

// Fills everything of the target outside the placed picture with colour 0.
void FillBorder(Placement place, const PixelTarget& target);

}  // namespace platform::window
