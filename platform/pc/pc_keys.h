// The key codes of a PC keyboard as the game reads them, shared by every
// front end that turns real key events into codes (the window and the web
// page): the arrows and the keys above them as 256 x their PC scan code,
// the numeric keypad as the matching main keys, the characters that Shift
// types on a US keyboard, and the base above which every other key (Shift,
// Ctrl, Alt, the lock keys, the function keys, ...) is numbered by its USB
// HID usage, which is also SDL's scancode.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

constexpr int32_t kOtherKeyBase = 100000;

constexpr int32_t Scan(int pcScanCode) { return 256 * pcScanCode; }

constexpr int32_t kUp = Scan(72), kDown = Scan(80), kLeft = Scan(75), kRight = Scan(77);
constexpr int32_t kHome = Scan(71), kEnd = Scan(79), kPageUp = Scan(73), kPageDown = Scan(81);
constexpr int32_t kInsert = Scan(82), kDelete = Scan(83);

constexpr int32_t kEnter = 13, kEsc = 27, kBackspace = 8, kTab = 9;

// The character a shifted key types on a US keyboard.
inline char ShiftedUs(char c) {
  constexpr std::string_view kPlain = "1234567890-=[]\\;',./`";
  constexpr std::string_view kShifted = "!@#$%^&*()_+{}|:\"<>?~";
  size_t i = kPlain.find(c);
  return i == std::string_view::npos ? c : kShifted[i];
}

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

}  // namespace pc
