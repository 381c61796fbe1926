#include "platform/terminal/colors.h"

#include "platform/frontend.h"

namespace platform::terminal {

namespace {

// The palette runs blue, green, cyan, red, magenta, brown, grey from 1; the
// terminal's colours (and COLOR_*) run red, green, yellow, blue, magenta,
// cyan, white.
constexpr int kTerminalOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

ColorMode ChooseColorMode(const ColorCaps& caps) {
  if (!caps.hasColors || caps.colors < 8 || caps.pairs < 2) return ColorMode::None;
  if (caps.rgb && caps.colors >= (1 << 24)) return ColorMode::Direct;
  if (caps.canChange && caps.colors >= kFirstOwnColor + 16) return ColorMode::Redefined;
  if (caps.colors >= 16) return ColorMode::Sixteen;
  return ColorMode::Eight;
}

CursesColor MapColor(int paletteIndex, ColorMode mode) {
  int i = paletteIndex & 15;
  switch (mode) {
    case ColorMode::Direct: {
      const palette::Rgb& c = palette::kRgb[static_cast<size_t>(i)];
      int value = (c.r << 16) | (c.g << 8) | c.b;
      // Terminal descriptions take numbers below 8, 16 or even 256 for the
      // indexed colours. Black and blue are the only palette colours down
      // there; a green level of 1 in 255 lifts them out and looks the same.
      return {value < 256 ? value | 0x100 : value, false};
    }
    case ColorMode::Redefined: return {kFirstOwnColor + i, false};
    case ColorMode::Sixteen: return {(i & 8) + kTerminalOrder[i & 7], false};
    case ColorMode::Eight:
    case ColorMode::None: return {kTerminalOrder[i & 7], (i & 8) != 0};
  }
  return {};
}

}  // namespace platform::terminal
