// The few terminfo look-ups that need <term.h>, kept apart because that
// header defines a macro for every capability name.
#pragma once

#include <string>

namespace platform::terminal {

// Whether what tigetstr returned is a string capability the terminal has
// (not null, nor -1 for a name that is no string capability).
bool HasString(const char* cap);

// Why the terminal on fd (as TERM names it) cannot run a full-screen
// program, in one line; empty when it can.
std::string ProbeTerminal(int fd);

// The bytes a parameterless string capability of the current terminal
// sends, padding expanded; empty when the terminal has none.
std::string CapabilityBytes(const char* name);

// Edits the current terminal's description so that curses leaves two
// modes alone: the keypad stays numeric (keypad_xmit without its "Esc =",
// which would make rxvt-unicode, mlterm and st send the same bytes for the
// keypad's arrows as for its digits), and Alt does not set the eighth bit
// (no meta_on: xterm's \e[?1034h would turn Alt+z into a letter of its own).
void KeepKeypadNumericAndAltAsEsc();

// Edits it so that curses never sends orig_colors (xterm's bare OSC 104),
// which puts back the terminal's whole palette, themes of the user's own
// included: curses sends it at every return from a stop once colours are
// on. The program puts back only what it changed itself.
void NeverResetWholePalette();

}  // namespace platform::terminal
