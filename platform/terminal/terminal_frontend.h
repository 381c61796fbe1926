// The terminal version's front end: the 80 x 25 text screen drawn with
// curses in any terminal, keys read from it, and close requests from
// signals.
#pragma once

#include <memory>
#include <stdexcept>

#include "platform/frontend.h"

namespace platform::terminal {

// The terminal cannot be used (not a terminal, unknown TERM, ...). The
// message is one line, for the user.
struct TerminalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TerminalFrontEnd final : public FrontEnd {
 public:
  // Takes over the terminal on standard input and output. Throws
  // TerminalError, leaving the terminal untouched, when it cannot.
  TerminalFrontEnd();
  // Gives the terminal back.
  ~TerminalFrontEnd() override;

  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  // The game's clock: it stands still while the terminal is too small to
  // show the game, and keys typed then are dropped (close requests are
  // not), so nothing happens that the player cannot see.
  Clock::time_point Now() override;
  void SetTitle(std::string_view title) override;
  void Present(const TextScreen& screen, std::span<const CellPos> changed, bool blinkOn) override;
  void WaitInput(std::optional<Clock::time_point> deadline, bool idle, InputSink& sink) override;

  // Puts the terminal back as it was: normal screen, modes, cursor, colours.
  // Safe to call more than once; nothing is drawn afterwards.
  void Restore();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::terminal
