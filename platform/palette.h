// The standard 16-colour text palette: the names of its indices, which the
// game's colours are, and the RGB colour each index is shown in.
#pragma once

#include <array>
#include <cstdint>

namespace palette {

constexpr uint8_t kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
                  kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11,
                  kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;

struct Rgb {
  uint8_t r, g, b;
};
constexpr std::array<Rgb, 16> kRgb = {{{0, 0, 0},
                                       {0, 0, 170},
                                       {0, 170, 0},
                                       {0, 170, 170},
                                       {170, 0, 0},
                                       {170, 0, 170},
                                       {170, 85, 0},
                                       {170, 170, 170},
                                       {85, 85, 85},
                                       {85, 85, 255},
                                       {85, 255, 85},
                                       {85, 255, 255},
                                       {255, 85, 85},
                                       {255, 85, 255},
                                       {255, 255, 85},
                                       {255, 255, 255}}};

}  // namespace palette
