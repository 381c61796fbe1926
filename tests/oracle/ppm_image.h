// Screenshots as the window tests read them: binary PPM files as
// ImageMagick's import writes them, and the palette as packed RGB.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/frontend.h"

namespace ppm_image {

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, row by row
  // The pixel as 0xRRGGBB.
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[3 * (static_cast<size_t>(y) * w + x)];
    return (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
  }
};

// A P6 file with 8- or 16-bit samples (16-bit ones are kept as their high
// byte, the 8-bit value).
inline bool ReadPpm(const std::string& path, Image& img) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  auto field = [&](int& v) {
    while (f >> std::ws, f.peek() == '#') f.ignore(1 << 20, '\n');
    return static_cast<bool>(f >> v);
  };
  if (!(f >> magic) || magic != "P6" || !field(img.w) || !field(img.h) || !field(maxval) ||
      (maxval != 255 && maxval != 65535) || img.w <= 0 || img.h <= 0) {
    return false;
  }
  f.get();
  // 16-bit samples are big-endian.
  size_t bytes = maxval == 255 ? 1 : 2;
  std::vector<uint8_t> raw(3 * bytes * static_cast<size_t>(img.w) * img.h);
  f.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  if (!f) return false;
  img.rgb.resize(raw.size() / bytes);
  for (size_t i = 0; i < img.rgb.size(); ++i) img.rgb[i] = raw[i * bytes];
  return true;
}

// Palette colour i as 0xRRGGBB.
inline uint32_t PaletteRgb(int i) {
  const palette::Rgb& c = palette::kRgb[i & 15];
  return (static_cast<uint32_t>(c.r) << 16) | (c.g << 8) | c.b;
}

// A display of fewer bits a channel than 8 (depth 8 is 3-3-2, depth 16 is
// 5-6-5) shows each palette colour as the nearest it has, up to 255 / 14
// off in a channel; depth 30 has more bits and shows them as they are. Each
// pixel within this of a palette colour is read as that colour; any other
// is kept as it is, so that it still shows up as wrong. The palette's
// levels are 85 apart, so no pixel is near two of them.
constexpr int kDisplayRounding = 24;

inline void SnapToPalette(Image& img) {
  for (size_t p = 0; p + 2 < img.rgb.size(); p += 3) {
    for (int i = 0; i < 16; ++i) {
      const palette::Rgb& c = palette::kRgb[i];
      auto near = [](int a, int b) {
        return a - b <= kDisplayRounding && b - a <= kDisplayRounding;
      };
      if (near(img.rgb[p], c.r) && near(img.rgb[p + 1], c.g) && near(img.rgb[p + 2], c.b)) {
        img.rgb[p] = c.r, img.rgb[p + 1] = c.g, img.rgb[p + 2] = c.b;
        break;
      }
    }
  }
}

// A screenshot of the window, its colours as the game drew them.
inline bool ReadScreenshot(const std::string& path, Image& img) {
  if (!ReadPpm(path, img)) return false;
  SnapToPalette(img);
  return true;
}

}  // namespace ppm_image
