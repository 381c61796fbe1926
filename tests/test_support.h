// Helpers for running the program on the scripted front end and reading
// back what it drew.
#pragma once

#include <string>

#include "flow/flow.h"
#include "platform/frontend.h"
#include "platform/scripted/scripted_frontend.h"

namespace testing_support {

constexpr int kUp = 18432, kDown = 20480, kLeft = 19200, kRight = 19712;
constexpr int kEnter = 13, kEsc = 27;

// Runs the whole program until it ends or until its script has run out and
// it waits for a key. Returns true when the program itself ended. The screen
// and records are left as the run left them.
inline bool RunScript(platform::ScriptedFrontEnd& fe) {
  try {
    RunProgram(fe);
    return true;
  } catch (const platform::ScriptExhausted&) {
    return false;
  }
}

// Screen text of one row (1-based), columns first..last, as code page 437 codes.
inline std::string Text(const platform::TextScreen& s, int row, int first = 1, int last = 80) {
  std::string out;
  for (int c = first; c <= last; ++c) out += static_cast<char>(s.At(row, c).ch);
  return out;
}

}  // namespace testing_support
