#include "platform/terminal/key_decoder.h"

#include <curses.h>

#include <string>

#include "platform/terminal/cp437.h"

namespace platform::terminal {

namespace {

constexpr int32_t Scan(int scanCode) { return scanCode * 256; }

constexpr int32_t kHome = Scan(71), kUp = Scan(72), kPageUp = Scan(73), kLeft = Scan(75),
                  kRight = Scan(77), kEnd = Scan(79), kDown = Scan(80), kPageDown = Scan(81),
                  kInsert = Scan(82), kDelete = Scan(83), kShiftTab = Scan(15);

constexpr uint32_t kEsc = 27;

// A character typed on its own, or 0 when it gives no code.
int32_t CharacterCode(uint32_t ch) {
  if (ch == '\r' || ch == '\n') return 13;
  if (ch == 127) return 8;                        // the Backspace key of most terminals
  if (ch < 128) return static_cast<int32_t>(ch);  // 0 stays 0: no code
  if (auto code = UnicodeToCp437High(static_cast<char32_t>(ch))) return *code;
  return 0;
}

// The cursor keys by the final letter of Esc [ or Esc O, or 0.
int32_t CursorLetterCode(uint32_t ch) {
  switch (ch) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    default: return 0;
  }
}

// Esc O and a letter that curses did not recognise: the cursor keys in the
// other cursor mode, or the keypad in application mode. Returns 0 for
// anything else.
int32_t Ss3Code(uint32_t ch) {
  if (int32_t code = CursorLetterCode(ch)) return code;
  if (ch >= 'p' && ch <= 'y') return static_cast<int32_t>('0' + (ch - 'p'));
  switch (ch) {
    case 'M': return 13;
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: return 0;
  }
}

// Esc [ parameters final that curses did not recognise: the cursor keys in
// the other cursor mode and the editing keys of the VT220 layout, without
// modifiers. Returns 0 for anything else.
int32_t CsiCode(const std::string& params, uint32_t final) {
  if (final == '~') {
    if (params == "1" || params == "7") return kHome;
    if (params == "4" || params == "8") return kEnd;
    if (params == "2") return kInsert;
    if (params == "3") return kDelete;
    if (params == "5") return kPageUp;
    if (params == "6") return kPageDown;
    return 0;
  }
  if (params.empty() || params == "1") return CursorLetterCode(final);
  return 0;  // a modifier (Shift, Ctrl, Alt) or a report
}

bool IsChar(const RawKey& k, uint32_t ch) { return !k.function && k.code == ch; }
bool InRange(const RawKey& k, uint32_t lo, uint32_t hi) {
  return !k.function && k.code >= lo && k.code <= hi;
}

}  // namespace

int32_t FunctionKeyCode(uint32_t keyCode) {
  switch (keyCode) {
    case KEY_UP: return kUp;
    case KEY_DOWN: return kDown;
    case KEY_LEFT: return kLeft;
    case KEY_RIGHT: return kRight;
    case KEY_HOME: return kHome;
    case KEY_END: return kEnd;
    case KEY_PPAGE: return kPageUp;
    case KEY_NPAGE: return kPageDown;
    case KEY_IC: return kInsert;
    case KEY_DC: return kDelete;
    case KEY_BTAB: return kShiftTab;
    case KEY_BACKSPACE: return 8;
    case KEY_ENTER:
      return 13;  // the keypad's Enter
    // The keypad's corner and centre keys in application mode are its
    // digits, like the rest of the keypad.
    case KEY_A1: return '7';
    case KEY_A3: return '9';
    case KEY_B2: return '5';
    case KEY_C1: return '1';
    case KEY_C3: return '3';
    default: break;
  }
  if (keyCode >= static_cast<uint32_t>(KEY_F(1)) && keyCode <= static_cast<uint32_t>(KEY_F(10)))
    return Scan(59 + static_cast<int>(keyCode - KEY_F(1)));
  if (keyCode == static_cast<uint32_t>(KEY_F(11))) return Scan(133);
  if (keyCode == static_cast<uint32_t>(KEY_F(12))) return Scan(134);
  return 0;
}

std::vector<int32_t> DecodeKeys(std::span<const RawKey> burst) {
  std::vector<int32_t> codes;
  size_t i = 0;
  auto emit = [&codes](int32_t code) {
    if (code != 0) codes.push_back(code);
  };
  while (i < burst.size()) {
    const RawKey& k = burst[i++];
    if (k.function) {
      emit(FunctionKeyCode(k.code));
      continue;
    }
    if (k.code != kEsc) {
      emit(CharacterCode(k.code));
      continue;
    }
    // An Esc: on its own, or followed by another Esc, it is the Esc key.
    if (i == burst.size() || IsChar(burst[i], kEsc)) {
      emit(27);
      continue;
    }
    const RawKey& next = burst[i++];
    if (IsChar(next, '[')) {
      // A control sequence: parameters and intermediates, then one final
      // byte. Anything else ends it early and is read on its own.
      std::string params;
      while (i < burst.size() && InRange(burst[i], 0x20, 0x3F))
        params += static_cast<char>(burst[i++].code);
      if (i < burst.size() && InRange(burst[i], 0x40, 0x7E)) emit(CsiCode(params, burst[i++].code));
    } else if (IsChar(next, 'O')) {
      if (i < burst.size() && InRange(burst[i], 0x20, 0x7E)) emit(Ss3Code(burst[i++].code));
    } else if (IsChar(next, ']') || IsChar(next, 'P') || IsChar(next, '_') || IsChar(next, '^')) {
      // A string (a terminal's report): up to BEL or Esc backslash.
      while (i < burst.size()) {
        const RawKey& s = burst[i++];
        if (IsChar(s, 7)) break;
        if (IsChar(s, kEsc) && i < burst.size() && IsChar(burst[i], '\\')) {
          ++i;
          break;
        }
      }
    }
    // Otherwise Alt with a key: the game has no such keys.
  }
  return codes;
}

}  // namespace platform::terminal
