// The key codes that KeyHit returns, one set for every front end and the
// game. A press gives one code, its release the negative:
//   - a key that types a character: the character's code page 437 code
//     (printable ASCII as is, Ctrl+letter 1..26);
//   - Enter, Esc, Backspace and Tab: their ASCII control codes;
//   - the arrows, the keys above them and the function keys: 256 x their PC
//     scan code;
//   - the numeric keypad: the codes of the matching main keys;
//   - in the window and the web page, every other key (Shift, Ctrl, Alt, the
//     lock keys, the function keys, ...) kOtherKeyBase + its USB HID usage,
//     which is also SDL's scancode.
#pragma once

#include <cstdint>
#include <optional>

namespace keys {

constexpr int32_t Scan(int pcScanCode) { return 256 * pcScanCode; }

constexpr int32_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;

constexpr int32_t kUp = Scan(72), kDown = Scan(80), kLeft = Scan(75), kRight = Scan(77);
constexpr int32_t kHome = Scan(71), kEnd = Scan(79), kPageUp = Scan(73), kPageDown = Scan(81);
constexpr int32_t kInsert = Scan(82), kDelete = Scan(83);
constexpr int32_t kShiftTab = Scan(15);
// Function key Fn, n 1..12 (the terminal gives them; in the window and the
// web page they are other keys): F1 to F10 are scan codes 59 to 68, F11 and
// F12 133 and 134.
constexpr int32_t FunctionKey(int n) { return n <= 10 ? Scan(58 + n) : Scan(122 + n); }

// The character keys the game reads.
constexpr int32_t kDigit1 = '1', kDigit2 = '2';
constexpr int32_t kUpperR = 'R', kLowerR = 'r', kUpperZ = 'Z', kLowerZ = 'z';

constexpr int32_t kOtherKeyBase = 100000;

// A keypad digit (0..9) or its decimal point ('.'): with Num Lock on the
// main key's character, with it off the arrow and Home/End/... key printed
// on it. The 5 without Num Lock moves nowhere: nothing here.
inline std::optional<int32_t> KeypadDigitCode(char key, bool numLock) {
  if (numLock) return key;
  if (key == '0') return kInsert;
  if (key == '.') return kDelete;
  constexpr int32_t kMoves[9] = {kEnd, kDown, kPageDown, kLeft, 0, kRight, kHome, kUp, kPageUp};
  int32_t code = (key >= '1' && key <= '9') ? kMoves[key - '1'] : 0;
  if (code == 0) return std::nullopt;
  return code;
}

}  // namespace keys
