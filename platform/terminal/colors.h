// How the 16 palette colours are shown on a terminal, by what it can do.
#pragma once

#include <cstdint>

namespace platform::terminal {

enum class ColorMode {
  Direct,     // colours are 24-bit RGB values: every colour exact
  Redefined,  // our own colour numbers 16-31, set to the palette's RGB
  Sixteen,    // the terminal's own 16 colours
  Eight,      // the terminal's own 8 colours, bright ones by bold
  None,       // no colour: bright by bold
};

// What a terminal offers, as curses reports it.
struct ColorCaps {
  bool hasColors = false;
  bool canChange = false;  // can_change_color(), and the terminal showed it
  bool rgb = false;        // the terminal's colour numbers are RGB values
  int colors = 0;          // COLORS
  int pairs = 0;           // COLOR_PAIRS
};

ColorMode ChooseColorMode(const ColorCaps& caps);

// The first of the 16 colour numbers that Redefined mode sets; the
// terminal's own 16 colours below it stay as the user has them.
constexpr int kFirstOwnColor = 16;

struct CursesColor {
  int number = 0;     // the curses colour number
  bool bold = false;  // shown bright by bold (foreground only)
};

// The curses colour for a palette index (0-15) in a mode.
CursesColor MapColor(int paletteIndex, ColorMode mode);

}  // namespace platform::terminal
