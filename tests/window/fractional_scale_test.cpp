// The window's own size at a compositor's fractional scale: at every scale
// the picture gets a whole scale of device pixels, no smaller than its size
// in logical pixels, in a window of whole device pixels.
#include "platform/window/fractional_scale.h"

#include <gtest/gtest.h>

#include "platform/kit/text_renderer.h"
#include "platform/window/scaled_picture.h"

namespace {

using platform::window::DevicePixels;
using platform::window::kScaleDenominator;
using platform::window::OwnWindowSize;
using platform::window::PlacePicture;
using platform::window::WindowSize;

TEST(FractionalScale, TheSizesOfTheCommonScales) {
  struct Case {
    int ownScale, scale120;
    WindowSize size;
  };
  const Case cases[] = {
      {1, 0, {640, 400}},     // no fractional scale known
      {2, 0, {1280, 800}},    // --scale 2
      {1, 120, {640, 400}},   // whole scales are the compositor's
      {1, 240, {640, 400}},   //
      {1, 150, {1024, 640}},  // 1.25: 1280 x 800 device pixels
      {1, 180, {854, 534}},   // 1.5: 1281 x 801, not 853 x 533 (1279.5 x 799.5)
      {2, 150, {1536, 960}},  // 1.25 with --scale 2: the picture at 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ownScale << " at " << c.scale120);
    EXPECT_EQ(OwnWindowSize(c.ownScale, c.scale120), c.size);
  }
}

TEST(FractionalScale, EveryScaleGivesThePictureTheNextWholeScaleUpInWholeDevicePixels) {
  for (int ownScale : {1, 2}) {
    for (int s = kScaleDenominator + 1; s < 4 * kScaleDenominator; ++s) {
      if (s % kScaleDenominator == 0) continue;
      SCOPED_TRACE(testing::Message() << ownScale << " at " << s);
      WindowSize size = OwnWindowSize(ownScale, s);
      EXPECT_EQ(size.width * s % kScaleDenominator, 0);
      EXPECT_EQ(size.height * s % kScaleDenominator, 0);
      EXPECT_GE(size.width, ownScale * kit::kPictureWidth);
      EXPECT_GE(size.height, ownScale * kit::kPictureHeight);
      int whole = (ownScale * s + kScaleDenominator - 1) / kScaleDenominator;
      EXPECT_EQ(PlacePicture(DevicePixels(size.width, s), DevicePixels(size.height, s)).scale,
                whole);
    }
  }
}

TEST(FractionalScale, DevicePixelsRoundHalfAwayFromZero) {
  EXPECT_EQ(DevicePixels(853, 180), 1280);  // 1279.5
  EXPECT_EQ(DevicePixels(854, 180), 1281);
  EXPECT_EQ(DevicePixels(641, 150), 801);  // 801.25
  EXPECT_EQ(DevicePixels(642, 150), 803);  // 802.5
}

}  // namespace
