#include "platform/window/fractional_scale.h"

#include "platform/kit/text_renderer.h"
#include "platform/window/client_frame.h"

namespace platform::window {

namespace {

// The least logical length that the scale makes a whole number of device
// pixels, at least `device` of them: the compositor then has no half pixel
// to round (at 1.5 an even length).
int LogicalLength(int device, int scale120) {
  const int least = (device * kScaleDenominator + scale120 - 1) / scale120;
  for (int logical = least; logical < least + kScaleDenominator; ++logical) {
    if (logical * scale120 % kScaleDenominator == 0) return logical;
  }
  return least;
}

}  // namespace

int DevicePixels(int logical, int scale120) {
  return (logical * scale120 + kScaleDenominator / 2) / kScaleDenominator;
}

WindowSize OwnWindowSize(int ownScale, int scale120, int titleUnits) {
  WindowSize size{ownScale * kit::kPictureWidth, ownScale * kit::kPictureHeight + titleUnits};
  if (scale120 <= 0 || scale120 % kScaleDenominator == 0) return size;
  const int whole = (ownScale * scale120 + kScaleDenominator - 1) / kScaleDenominator;
  const int title = titleUnits * FrameScale(scale120);
  return {LogicalLength(whole * kit::kPictureWidth, scale120),
          LogicalLength(whole * kit::kPictureHeight + title, scale120)};
}

}  // namespace platform::window
