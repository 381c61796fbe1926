// The message shown instead of the game while the terminal is too small.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::terminal {

// The largest terminal that the program hands to curses: every cell costs
// curses memory and time in every redraw, and its sizes are short
// integers (a terminal of 32768 rows or columns would overflow them). A
// larger one shows the too-large message.
constexpr int kMaxCursesRows = 1000;
constexpr int kMaxCursesCols = 1000;

// "ZAVRO Othello needs a terminal of at least 80 x 25; this one is C x R."
// and how to get there ("Make the window 1 row taller, or its font
// smaller."); or, above the largest, "ZAVRO Othello can use a terminal of at most
// 1000 x 1000; this one is C x R."
std::string SizeMessage(int cols, int rows);

// text broken at spaces into lines of at most width characters; a word
// longer than a line is cut.
std::vector<std::string> WrapWords(std::string_view text, int width);

}  // namespace platform::terminal
