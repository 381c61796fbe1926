// Whether a terminal really shows colours that a program redefines.
//
// Many terminals claim in their description (TERM=xterm-256color) that
// their palette can be changed, but ignore the request and show their own
// 256-colour cube instead. So the program sets its 16 entries, asks for
// them back (OSC 4 with "?") and then for the device attributes (DA1),
// which every terminal answers: the answer to DA1 ends the wait at once,
// with or without the colours before it. Only a terminal that has given
// every colour back as it was set gets drawn in them.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kit/palette.h"

namespace platform::terminal {

// The palette entries the program redefines: kFirstOwnColor + 0..15.
// What sets them to the 16 colours of the text palette.
std::string SetOwnColorsBytes();
// What asks for them back, then for the device attributes.
std::string QueryOwnColorsBytes();
// What puts back exactly those entries (never the whole palette).
std::string ResetOwnColorsBytes();

// Reads the terminal's answers out of whatever arrives while waiting for
// them: anything that is no answer (keys typed meanwhile) is kept, in
// order, for the key reader.
class ProbeReplies {
 public:
  // Bytes as they arrive, cut anywhere.
  void Add(std::string_view bytes);
  // The device attributes have come: the terminal has answered all it
  // will (the answers come in the order of the questions).
  bool Done() const { return done_; }
  // Every own entry was answered with the colour it was set to.
  bool Honoured() const;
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
};

// "rgb:R/G/B" with 1 to 4 hex digits a channel, as a colour of 8 bits a
// channel; nothing for any other form.
std::optional<palette::Rgb> ParseColorSpec(std::string_view spec);

struct PaletteProbe {
  bool honoured = false;
  std::string kept;  // keys typed during the probe, as bytes
};

// Sets the own colours on the terminal (in, out: its file descriptors,
// already without echo or line editing) and finds out whether they are
// shown: waits for the answers until the device attributes come, `limit`
// has passed, or wakeFd becomes readable (a signal: the probe gives up, and
// leaves the wake-up to be read). Where they are not shown they are put
// back at once.
PaletteProbe ProbePalette(int in, int out, int wakeFd, std::chrono::milliseconds limit);

}  // namespace platform::terminal
