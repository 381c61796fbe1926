// The cells of a tmux capture with colours (capture-pane -p -e), for the
// terminal end-to-end tests: reads the capture on standard input and prints
// one line per cell that holds a character,
//   ROW COL STYLE CHAR
// 1-based, where STYLE is FG:BG:ATTRS, FG and BG a colour number (0-255),
// #rrggbb or d for the default, ATTRS a selection of b (bold), u
// (underline), r (reverse) in the order they were set, then a for the
// line-drawing set.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "tests/oracle/tmux_capture.h"

namespace {

std::string Name(const capture::Colour& c) {
  char text[16];
  switch (c.kind) {
    case capture::Colour::Kind::Default: return "d";
    case capture::Colour::Kind::Indexed: return std::to_string(c.index);
    case capture::Colour::Kind::Rgb:
      std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  }
  return text;
}

}  // namespace

int main() {
  std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  capture::Screen screen = capture::Parse(text);
  for (size_t r = 0; r < screen.size(); ++r) {
    for (size_t c = 0; c < screen[r].size(); ++c) {
      const capture::Cell& cell = screen[r][c];
      std::printf("%zu %zu %s:%s:%s%s %s\n", r + 1, c + 1, Name(cell.style.fg).c_str(),
                  Name(cell.style.bg).c_str(), cell.style.attrs.c_str(),
                  cell.style.lineDrawing ? "a" : "", cell.ch.c_str());
    }
  }
  return 0;
}
