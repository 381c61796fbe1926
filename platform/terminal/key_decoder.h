// Turns what curses reads from the terminal into the game's key codes.
//
// Curses hands over one item at a time: a character, or a function key that
// it recognised from the terminal's key table (KEY_UP and so on). Keys that
// it does not know arrive as their raw bytes, starting with Esc: control
// sequences (Esc [ ...) and Esc O sequences are read here, with any
// modifier (Shift, Ctrl or Alt with an arrow is that arrow); reports of the
// terminal's own (mouse, cursor position, strings) are dropped whole. An
// Esc before a character is Alt with that character, which gives the
// character's code; an Esc before a key or a sequence is Alt with that key;
// an Esc on its own is the Esc key.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace platform::terminal {

struct RawKey {
  bool function = false;  // a curses KEY_ code (read as KEY_CODE_YES)
  uint32_t code = 0;      // the KEY_ code, or the character read
};

// The game's codes for the keys in one burst of input, oldest first.
// Characters give their own code (Enter 13, Esc 27, printable ASCII as is,
// other characters their code page 437 code where they have one); arrows and
// the other cursor keys give 256 times their PC scan code; the keypad gives
// the codes of the main keys it stands for: with Num Lock its digits,
// without it the keys printed under them, in either keypad mode. Nothing else gives a code, and
// no key ever gives 0.
std::vector<int32_t> DecodeKeys(std::span<const RawKey> burst);

// The code of one function key read by curses, or 0 when the game has none.
int32_t FunctionKeyCode(uint32_t keyCode);

// Keys that curses knows only by the terminfo name of their sequence (codes
// above KEY_MAX, named by keyname()): a cursor or editing key with a
// modifier gives that key's KEY_ code (kUP5 is KEY_UP, and rxvt's bare kUP,
// Shift+Up, too), and so does a keypad key in application mode (ka2 is
// KEY_UP), else 0.
uint32_t NamedKeyBase(std::string_view name);
// The same for the keypad's operators (kpADD, ...): the character's code,
// else 0.
int32_t NamedKeypadCode(std::string_view name);

// Reads the terminal's input as it arrives, which a slow or jittery link
// may cut anywhere, and gives the same keys for any cut as for the whole
// when the pieces come within the wait:
// - A lone Esc, or the start of a sequence (with Alt's second Esc before
//   it, and the terminal's reports: strings up to their end, control
//   sequences up to their final byte), at the end of what has arrived is
//   held until the rest comes or the wait has passed since its Esc; then
//   it is taken as it stands (a lone Esc is the Esc key, a report cut short
//   is dropped).
// - The rest of a sequence that comes after it was taken, each piece
//   within a second of the one before, is dropped whole instead of being
//   read as keys.
// - Every sequence that came in pieces tells how far apart the link
//   delivers them: the wait grows to twice the longest span seen from an
//   Esc to the end of its sequence, up to a second (or ESCDELAY, where
//   that is longer).
// - Pasted text, from the terminal's start marker (Esc [ 200 ~) to its end
//   marker (Esc [ 201 ~), gives no keys, however long it is and however it
//   is cut.
// Times are the caller's, so the reader can be driven on a clock of a
// test's own.
class KeyReader {
 public:
  using Clock = std::chrono::steady_clock;
  // The longest the wait grows to by itself.
  static constexpr std::chrono::milliseconds kLongestWait{1000};
  // How long after a piece of a taken sequence the next is still its rest.
  static constexpr std::chrono::seconds kLateRest{1};

  explicit KeyReader(std::chrono::milliseconds wait) : wait_(wait), baseWait_(wait) {}

  // Items read at `now`; returns the codes of the keys they complete.
  std::vector<int32_t> Add(std::span<const RawKey> items, Clock::time_point now);
  // When the held start of a sequence is to be taken as it stands; none
  // while nothing is held, or in the middle of pasted text.
  std::optional<Clock::time_point> Deadline() const;
  // Takes what is held as it stands (at or after the deadline, or at the
  // end of the input) and returns its codes. Nothing is held after it.
  std::vector<int32_t> Expire();
  // The wait for the rest of a sequence, as far as it has grown.
  std::chrono::milliseconds Wait() const { return wait_; }
  // A sequence of the terminal's took this long from its Esc to its end
  // (the wait grows to cover it, as far as it may).
  void SawSpan(Clock::duration span);

 private:
  std::chrono::milliseconds wait_;
  std::chrono::milliseconds baseWait_;
  std::vector<RawKey> held_;  // a sequence's start
  Clock::time_point heldSince_{};
  std::vector<RawKey> taken_;  // the start of a sequence already taken
  Clock::time_point takenSince_{};
  Clock::time_point takenUntil_{};
  bool pasting_ = false;  // between the markers of pasted text
};

// How long to wait for the rest of a sequence after an Esc: ESCDELAY (in
// milliseconds, as curses reads it) when it is a number, else 100 ms.
std::chrono::milliseconds EscWait(const char* escDelay);

}  // namespace platform::terminal
