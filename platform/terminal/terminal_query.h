// What the program asks the terminal at the start.
//
// The device attributes (DA1), which every terminal answers: how its answer
// arrives shows whether the link cuts what the terminal sends into pieces
// (and so its keys), before any key has come.
//
// And whether it really shows colours that a program redefines. Many
// terminals claim in their description (TERM=xterm-256color) that their
// palette can be changed, but ignore the request and show their own
// 256-colour cube instead. So the program sets its 16 entries and asks for
// them back (OSC 4 with "?") before DA1: the answer to DA1 ends the wait at
// once, with or without the colours before it. Only a terminal that has
// given every colour back as it was set gets drawn in them.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/palette.h"

namespace platform::terminal {

// The palette entries the program redefines: kFirstOwnColor + 0..15.
// What sets them to the 16 colours of the text palette.
std::string SetOwnColorsBytes();
// What asks for them back.
std::string QueryOwnColorsBytes();
// What puts back exactly those entries (never the whole palette).
std::string ResetOwnColorsBytes();

// Reads the terminal's answers out of whatever arrives while waiting for
// them: anything that is no answer (keys typed meanwhile) is kept, in
// order, for the key reader.
class ProbeReplies {
 public:
  using Clock = std::chrono::steady_clock;
  // Bytes as they arrive at `now`, cut anywhere.
  void Add(std::string_view bytes, Clock::time_point now = {});
  // The device attributes have come: the terminal has answered all it
  // will (the answers come in the order of the questions).
  bool Done() const { return done_; }
  // Every own entry was answered with the colour it was set to.
  bool Honoured() const;
  // From the arrival of the Esc of the device attributes to their end.
  Clock::duration AnswerSpan() const { return answerEnd_ - answerStart_; }
  // The bytes that were no answer. Call after the last Add: a sequence
  // left unfinished is kept as it stands.
  std::string TakeKept();

  // The colour given back for a palette entry, if any came.
  std::optional<palette::Rgb> Answer(int entry) const;

 private:
  void Finish(std::string_view sequence);
  void Byte(char c);

  std::string kept_;
  std::string pending_;  // a sequence from its Esc, not yet complete
  std::array<std::optional<palette::Rgb>, 16> answers_{};
  bool done_ = false;
  Clock::time_point now_{}, pendingSince_{}, answerStart_{}, answerEnd_{};
};

// "rgb:R/G/B" with 1 to 4 hex digits a channel, as a colour of 8 bits a
// channel; nothing for any other form.
std::optional<palette::Rgb> ParseColorValue(std::string_view value);

struct TerminalAnswers {
  bool colorsShown = false;  // the own colours, where they were asked about
  std::string kept;          // keys typed meanwhile, as bytes
  // How long the device attributes took from their first byte to their
  // last: more than nothing where the link cuts them into pieces.
  std::chrono::steady_clock::duration answerSpan{};
};

// Asks the terminal (in, out: its file descriptors, already without echo
// or line editing) for its device attributes, after setting the own colours
// and asking for them back when `colors`; waits for the answers until the
// device attributes have come, the terminal has sent nothing for `limit`
// (at most three times `limit` in all), or wakeFd becomes readable (a
// signal: the wait gives up, and leaves the wake-up to be read). Own
// colours that are not shown are put back at once.
TerminalAnswers QueryTerminal(int in, int out, int wakeFd, bool colors,
                              std::chrono::milliseconds limit);

}  // namespace platform::terminal
