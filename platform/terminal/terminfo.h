// The few terminfo look-ups that need <term.h>, kept apart because that
// header defines a macro for every capability name.
#pragma once

#include <string>

namespace platform::terminal {

// Why the terminal on fd (as TERM names it) cannot run a full-screen
// program, in one line; empty when it can.
std::string ProbeTerminal(int fd);

// The bytes a parameterless string capability of the current terminal
// sends, padding expanded; empty when the terminal has none.
std::string CapabilityBytes(const char* name);

}  // namespace platform::terminal
