/*
 * Draws the picture into a pixel buffer at a whole scale. PlacePicture works out scale and offset,
 * and CopyScaled and FillBorder must be given the same Placement so that picture and border meet
 * without a gap. Both cut their work to the target, so a negative offset is allowed.
 */
#include "platform/window/scaled_picture.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace platform::window {

using kit::kPictureHeight;
using kit::kPictureWidth;

static_assert(std::endian::native == std::endian::little,
              "pixel values are written as little-endian bytes");

Placement PlacePicture(int w, int h) {
  // For 1500 x 900 the scale is min(2, 2) = 2, and the offsets are (1500 - 1280) / 2 = 110 and
  // (900 - 800) / 2 = 50. A target 600 wide keeps scale 1 and gets x = -20.
  int scale = std::max(1, std::min(w / kPictureWidth, h / kPictureHeight));
  return {scale, (w - kPictureWidth * scale) / 2, (h - kPictureHeight * scale) / 2};
}

namespace {

void Put(uint8_t* p, uint32_t value, int bytes) {
  // Copies the low bytes of value, which come first in memory only on a little-endian machine;
  // bytes may be at most 4.
  std::memcpy(p, &value, static_cast<size_t>(bytes));
}

}  // namespace

void FillRect(const PixelTarget& t, int x0, int y0, int x1, int y1, uint32_t value) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, t.width), y1 = std::min(y1, t.height);
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch;
    for (int x = x0; x < x1; ++x) Put(row + x * t.bytesPerPixel, value, t.bytesPerPixel);
  }
}

void CopyScaled(const kit::Picture& picture, int x, int y, int w, int h, Placement place,
                const PixelTarget& t) {
  const int s = place.scale;
  // The target pixels that the area covers, clipped.
  int tx0 = std::max(place.x + x * s, 0), ty0 = std::max(place.y + y * s, 0);
  int tx1 = std::min(place.x + (x + w) * s, t.width);
  int ty1 = std::min(place.y + (y + h) * s, t.height);
  for (int ty = ty0; ty < ty1; ++ty) {
    // Maps a target row back to its picture row: at scale 2 and offset 50, rows 50 and 51 both
    // read picture row 0.
    const uint8_t* src = &picture.pixels[((ty - place.y) / s) * kPictureWidth];
    uint8_t* row = t.pixels + static_cast<ptrdiff_t>(ty) * t.pitch;
    if (t.bytesPerPixel == 4) {
      auto* out = reinterpret_cast<uint32_t*>(row);
      for (int tx = tx0; tx < tx1; ++tx) out[tx] = t.colours[src[(tx - place.x) / s]];
    } else {
      for (int tx = tx0; tx < tx1; ++tx) {
        Put(row + tx * t.bytesPerPixel, t.colours[src[(tx - place.x) / s]], t.bytesPerPixel);
      }
    }
  }
}

void FillBorder(Placement place, const PixelTarget& t) {
  int px1 = place.x + kPictureWidth * place.scale, py1 = place.y + kPictureHeight * place.scale;
  uint32_t black = t.colours[0];
  // The strips above and below span the full width, so those at the sides cover only the picture's
  // rows. Where the picture overhangs the target, a strip is empty and draws nothing.
  FillRect(t, 0, 0, t.width, place.y, black);      // above
  FillRect(t, 0, py1, t.width, t.height, black);   // below
  FillRect(t, 0, place.y, place.x, py1, black);    // left
  FillRect(t, px1, place.y, t.width, py1, black);  // right
}

}  // namespace platform::window
