/*
 * Turns SDL key events into the game's codes in two stages. PressCode picks a code from the key
 * alone: the keypad first, by scancode, then the named keys, then characters, and last a number
 * built from the scancode. KeyReader holds that press until the next call shows whether typed text
 * replaces the code. Down, Text and Up settle a held press before they do their own work, so codes
 * leave in the order of the events.
 */
#include "platform/window/key_map.h"

#include <string>

#include "platform/kit/cp437.h"

namespace platform::window {

namespace {

using keys::kBackspace, keys::kDelete, keys::kDown, keys::kEnd, keys::kEnter, keys::kEsc,
    keys::kHome, keys::kInsert, keys::kLeft, keys::kPageDown, keys::kPageUp, keys::kRight,
    keys::kTab, keys::kUp;

std::optional<int32_t> KeypadCode(SDL_Scancode sc, bool numLock) {
  switch (sc) {
    case SDL_SCANCODE_KP_ENTER: return kEnter;
    case SDL_SCANCODE_KP_DIVIDE: return '/';
    case SDL_SCANCODE_KP_MULTIPLY: return '*';
    case SDL_SCANCODE_KP_MINUS: return '-';
    case SDL_SCANCODE_KP_PLUS: return '+';
    default: break;
  }
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) {
    char digit = static_cast<char>('1' + (sc - SDL_SCANCODE_KP_1));
    if (auto code = keys::KeypadDigitCode(digit, numLock)) return *code;
    return kOtherKeyBase + sc;  // 5 moves nowhere
  }
  // SDL numbers keypad 0 after keypad 9, outside the run from 1 to 9 above, so it needs a line of
  // its own.
  if (sc == SDL_SCANCODE_KP_0) return keys::KeypadDigitCode('0', numLock);
  if (sc == SDL_SCANCODE_KP_PERIOD) return keys::KeypadDigitCode('.', numLock);
  return std::nullopt;
}

bool IsKeypad(SDL_Scancode sc) {
  // SDL numbers the keypad without gaps from divide (84) to period (99), with the operators, Enter
  // and the digits between them.
  return (sc >= SDL_SCANCODE_KP_DIVIDE && sc <= SDL_SCANCODE_KP_PERIOD);
}

kit::Modifiers Modifiers(uint16_t mod) {
  return {.shift = (mod & KMOD_SHIFT) != 0,
          .ctrl = (mod & KMOD_CTRL) != 0,
          .alt = (mod & KMOD_ALT) != 0,
          .capsLock = (mod & KMOD_CAPS) != 0};
}

// A key whose SDL keycode is the character it types unshifted.
bool IsCharacterKey(SDL_Keycode sym) {
  // SDL sets the mask bit in the keycode of a key that has no character. Delete is 127 without
  // that bit, so it has to be ruled out by name.
  return (sym & SDLK_SCANCODE_MASK) == 0 && sym >= ' ' && sym != SDLK_DELETE;
}

}  // namespace

std::optional<int32_t> PressCode(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod) {
  if (IsKeypad(sc)) return KeypadCode(sc, (mod & KMOD_NUM) != 0);
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return kEnter;
    case SDLK_ESCAPE: return kEsc;
    case SDLK_BACKSPACE: return kBackspace;
    case SDLK_TAB: return kTab;
    case SDLK_UP: return kUp;
    case SDLK_DOWN: return kDown;
    case SDLK_LEFT: return kLeft;
    case SDLK_RIGHT: return kRight;
    case SDLK_HOME: return kHome;
    case SDLK_END: return kEnd;
    case SDLK_PAGEUP: return kPageUp;
    case SDLK_PAGEDOWN: return kPageDown;
    case SDLK_INSERT: return kInsert;
    case SDLK_DELETE: return kDelete;
    default: break;
  }
  if (IsCharacterKey(sym)) {
    // Shift, Caps Lock and Ctrl count only for codes below 127. A higher one, such as 233 for é,
    // is looked up as it is, and without a match the key falls through to its scancode number.
    if (sym < 127) return kit::UsKeyCode(static_cast<char>(sym), Modifiers(mod));
    if (auto code = kit::Cp437FromUnicode(static_cast<char32_t>(sym))) return *code;
  }
  if (sc == SDL_SCANCODE_UNKNOWN) return std::nullopt;
  return kOtherKeyBase + sc;
}

bool TextDecides(SDL_Scancode sc, SDL_Keycode sym, uint16_t /*mod*/) {
  return !IsKeypad(sc) && IsCharacterKey(sym);
}

bool IsCloseChord(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod) {
  // The key as the layout names it (F4, Pause or Cancel wherever it is), or
  // where it is.
  int named = (sym & SDLK_SCANCODE_MASK) ? (sym & ~SDLK_SCANCODE_MASK) : 0;
  return kit::IsCloseChord(sc, Modifiers(mod)) ||
         (named != 0 && kit::IsCloseChord(named, Modifiers(mod)));
}

void KeyReader::Flush(std::vector<kit::KeyInput>& out) {
  if (!pending_) return;
  Pending p = *pending_;
  pending_.reset();
  keys_.Press(p.scancode, p.code, out);
}

void KeyReader::Down(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod, bool repeat,
                     std::vector<kit::KeyInput>& out) {
  // A press still held here was followed by no text, so it goes out with the code it already has.
  Flush(out);
  if (IsCloseChord(sc, sym, mod)) {
    keys_.CloseChord(repeat, out);
    return;
  }
  std::optional<int32_t> code = PressCode(sc, sym, mod);
  if (!code) return;
  pending_ = Pending{sc, *code, TextDecides(sc, sym, mod)};
}

void KeyReader::Text(std::string_view utf8, std::vector<kit::KeyInput>& out) {
  std::vector<uint8_t> chars = kit::Cp437FromUtf8(utf8);
  if (pending_) {
    Pending p = *pending_;
    pending_.reset();
    // The text of a key that has its own code (the keypad) adds nothing.
    if (p.textDecides && !chars.empty()) p.code = chars.front();
    // One press gives one code: of a longer text only the first character is used.
    keys_.Press(p.scancode, p.code, out);
    return;
  }
  // Text that no key press brought (an input method).
  for (uint8_t c : chars) keys_.Typed(c, out);
}

void KeyReader::Up(SDL_Scancode sc, std::vector<kit::KeyInput>& out) {
  // The press has to reach keys_ before its release does.
  Flush(out);
  keys_.Release(sc, out);
}

}  // namespace platform::window
