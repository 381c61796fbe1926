// Sizes at a compositor's fractional scale (wp_fractional_scale_v1), which
// counts in 120ths: 150 is 1.25, 180 is 1.5.
#pragma once

namespace platform::window {

constexpr int kScaleDenominator = 120;

struct WindowSize {
  int width, height;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// A logical length's device pixels at the scale: rounded half away from
// zero, as the protocol has it.
int DevicePixels(int logical, int scale120);

// The window's size in logical pixels where the compositor leaves it to the
// window: ownScale (--scale N, else 1) times the picture; at a fractional
// scale s (scale120 not a multiple of 120), the least size that makes a
// whole number of device pixels holding the picture at the whole scale
// ceil(ownScale s), so that the picture is never drawn smaller than
// ownScale times its size in logical pixels, and sharp. scale120 0: no
// fractional scale known. titleUnits: the height of the window's own title
// bar above the picture in frame pixels (client_frame.h), 0 for none; at a
// fractional scale it is that many times FrameScale device pixels.
WindowSize OwnWindowSize(int ownScale, int scale120, int titleUnits = 0);

}  // namespace platform::window
