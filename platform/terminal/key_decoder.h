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

#include <cstdint>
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
// the codes of the main keys it stands for. Nothing else gives a code, and
// no key ever gives 0.
std::vector<int32_t> DecodeKeys(std::span<const RawKey> burst);

// The code of one function key read by curses, or 0 when the game has none.
int32_t FunctionKeyCode(uint32_t keyCode);

// Keys that curses knows only by the terminfo name of their sequence (codes
// above KEY_MAX, named by keyname()): a cursor or editing key with a
// modifier gives that key's KEY_ code (kUP5 is KEY_UP), else 0.
uint32_t NamedKeyBase(std::string_view name);
// The same for the keypad's extra keys (kpADD, ...): the character's code,
// else 0.
int32_t NamedKeypadCode(std::string_view name);

}  // namespace platform::terminal
