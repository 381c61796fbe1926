// Code page 437 on terminals that cannot show Unicode: a plain stand-in
// built from ASCII and the terminal's own line-drawing set.
#pragma once

#include <cstdint>

namespace platform::terminal {

// The line-drawing characters that every curses terminal has (ACS_*).
// Double lines fall back on single ones.
enum class Line : uint8_t {
  None,  // not a line: use the ASCII stand-in
  Vertical,
  Horizontal,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
  Cross,
  TeeRight,  // a vertical line with a branch to the right (├)
  TeeLeft,   // ┤
  TeeDown,   // ┬
  TeeUp,     // ┴
  Block,
  Board,  // a shaded block (░ ▒ ▓)
  Bullet,
};

struct Fallback {
  Line line;   // the line-drawing character to use, if any
  char ascii;  // otherwise (and where the terminal has no line set) this
};

// The stand-in for a code on a terminal without Unicode.
Fallback Cp437Fallback(uint8_t code);

}  // namespace platform::terminal
