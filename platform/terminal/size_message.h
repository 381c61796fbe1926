// The message shown instead of the game while the terminal is too small.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::terminal {

// "ZAVRO Othello needs a terminal of at least 80 x 25; this one is C x R."
std::string SizeMessage(int cols, int rows);

// text broken at spaces into lines of at most width characters; a word
// longer than a line is cut.
std::vector<std::string> WrapWords(std::string_view text, int width);

}  // namespace platform::terminal
