// How the terminal version sets the terminal's title, by terminal type.
#pragma once

#include <string>
#include <string_view>

namespace platform::terminal {

// Whether a terminal type, by the first part of its name, is of the xterm
// family (or tmux or GNU screen), which take xterm's requests.
bool IsXtermLike(std::string_view term);

struct TitleSequences {
  std::string begin;  // then the title's text
  std::string end;
  std::string push;  // saves the terminal's title (sent once, before ours)
  std::string pop;   // puts the saved title back
  bool CanSet() const { return !begin.empty(); }
};

// Terminals of the xterm family (and tmux and GNU screen, which take the
// same sequence) get the standard title sequence, and the title stack that
// xterm keeps: where a terminal has no stack it ignores those requests.
// Other terminals get their terminfo status-line strings (tsl, fsl) when
// they have both, else nothing.
TitleSequences ChooseTitleSequences(std::string_view term, std::string_view toStatusLine,
                                    std::string_view fromStatusLine);

}  // namespace platform::terminal
