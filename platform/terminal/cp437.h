// Code page 437 as the terminal shows it: every code as its Unicode
// character, and, for terminals that cannot show Unicode, a plain stand-in
// built from ASCII and the terminal's own line-drawing set.
#pragma once

#include <cstdint>
#include <optional>

namespace platform::terminal {

// The Unicode character of each code page 437 code. Code 0 is shown blank,
// as a space; the control codes 1-31 and 127 are their glyphs (1 is U+263A).
char32_t Cp437ToUnicode(uint8_t code);

// The code page 437 code of a Unicode character in the upper half of the
// code page (128-255), if it has one.
std::optional<uint8_t> UnicodeToCp437High(char32_t ch);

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
