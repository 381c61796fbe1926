/*
 * Picks the byte sequences for setting, saving and restoring the title from the terminal type's
 * name, or failing that from its status-line strings.
 */
#include "platform/terminal/title.h"

namespace platform::terminal {

namespace {

// Terminal types, by the first part of their name, that take the standard
// title sequence Esc ] 2 ; text BEL.
constexpr std::string_view kXtermLike[] = {
    "xterm", "rxvt",   "urxvt",   "alacritty", "foot",   "kitty",  "wezterm",
    "st",    "vte",    "gnome",   "konsole",   "putty",  "mintty", "iterm",
    "iTerm", "iTerm2", "contour", "ghostty",   "mlterm", "tmux",   "screen"};

}  // namespace

bool IsXtermLike(std::string_view term) {
  for (std::string_view family : kXtermLike) {
    if (!term.starts_with(family)) continue;
    if (term.size() == family.size()) return true;
    // The family name must end at a separator: "xterm-256color" matches "xterm", but "stterm" does
    // not match "st", and the search goes on with the other families.
    char next = term[family.size()];
    if (next == '-' || next == '.' || next == '+') return true;
  }
  return false;
}

TitleSequences ChooseTitleSequences(std::string_view term, std::string_view toStatusLine,
                                    std::string_view fromStatusLine) {
  if (IsXtermLike(term)) return {"\x1b]2;", "\x07", "\x1b[22;0t", "\x1b[23;0t"};
  // Text sent without a closing sequence would have no end, so both are required. There is no
  // title stack here, hence the empty push and pop.
  if (!toStatusLine.empty() && !fromStatusLine.empty())
    return {std::string(toStatusLine), std::string(fromStatusLine), "", ""};
  return {};
}

}  // namespace platform::terminal
