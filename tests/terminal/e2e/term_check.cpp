// The terminal end-to-end tests' screen oracle: whether a tmux capture of
// zavro-othello-term (capture-pane -p -e, on standard input) shows the
// screen that zavro-screen-expect prints for the same keys, which is what
// the game drew on the scripted front end.
//
//   zavro_term_check EXPECTED CURSOR_X CURSOR_Y [--board]
//
// CURSOR_X and CURSOR_Y are tmux's cursor_x and cursor_y (0-based). Every
// cell of the 80 x 25 screen must hold the expected character, and every
// cell that is not blank its colours (a 16-colour terminal's numbers, as
// tmux-256color has them). Where the game shows its block cursor, the
// terminal's cursor is parked on that cell, and the block's on phase may
// hide the cell's character and swap its colours. With --board only the
// 64 squares' characters are compared. Exit status 0 when the screen is
// shown; otherwise 1, and the first difference on standard output.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/frontend.h"
#include "platform/kit/cp437.h"
#include "tests/oracle/screen_dump.h"
#include "tests/oracle/tmux_capture.h"

namespace {

// ANSI colour order to the text palette's, as in zavro-render-capture.
constexpr int kAnsiToPalette[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int PaletteOf(const capture::Colour& c, int byDefault) {
  if (c.kind != capture::Colour::Kind::Indexed || c.index >= 16) return byDefault;
  return kAnsiToPalette[c.index & 7] + (c.index >= 8 ? 8 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s EXPECTED CURSOR_X CURSOR_Y [--board]\n", argv[0]);
    return 2;
  }
  platform::TextScreen want;
  if (!screen_dump::Read(argv[1], want)) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 2;
  }
  const int cursorX = std::atoi(argv[2]), cursorY = std::atoi(argv[3]);
  const bool boardOnly = argc > 4 && std::string(argv[4]) == "--board";
  std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  capture::Screen got = capture::Parse(text);

  const bool block = want.cursorVisible && want.CursorOnScreen();
  if (!boardOnly && block && (cursorX != want.col - 1 || cursorY != want.row - 1)) {
    std::printf("the terminal's cursor is at row %d, column %d, the game's at row %d, column %d\n",
                cursorY + 1, cursorX + 1, want.row, want.col);
    return 1;
  }
  for (int r = 1; r <= platform::kRows; ++r) {
    for (int c = 1; c <= platform::kCols; ++c) {
      bool square = r >= 6 && r <= 20 && r % 2 == 0 && c >= 15 && c <= 43 && (c - 15) % 4 == 0;
      if (boardOnly && !square) continue;
      const platform::Cell& w = want.At(r, c);
      uint8_t ch = ' ';
      capture::Style style;
      if (r - 1 < static_cast<int>(got.size()) && c - 1 < static_cast<int>(got[r - 1].size())) {
        const capture::Cell& g = got[r - 1][c - 1];
        std::vector<uint8_t> codes = kit::Cp437FromUtf8(g.ch);
        ch = codes.empty() ? '?' : codes[0];
        style = g.style;
      }
      const bool atCursor = block && r == want.row && c == want.col;
      if (ch != w.ch && !(atCursor && !boardOnly && ch == ' ')) {
        std::printf("row %d, column %d shows code %d, expected %d\n", r, c, ch, w.ch);
        return 1;
      }
      if (boardOnly || atCursor || w.ch == ' ') continue;
      int fg = PaletteOf(style.fg, 7), bg = PaletteOf(style.bg, 0);
      if (style.Has('b') && fg < 8) fg += 8;
      if (style.Has('r')) std::swap(fg, bg);
      if (fg != w.fg || bg != w.bg) {
        std::printf("row %d, column %d is in colours %d on %d, expected %d on %d\n", r, c, fg, bg,
                    w.fg, w.bg);
        return 1;
      }
    }
  }
  return 0;
}
