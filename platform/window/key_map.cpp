/*
 * Turns SDL key and text events into key codes, a positive one for a press and its negative for
 * the release. Down does not send a press at once but keeps it in pending_, because a text event
 * may follow with the character the layout really typed. Text, the next Down or an Up sends it
 * through Press, which notes the code in down_ by scancode for the release. Events must come in
 * the order SDL gave them, and a caller with no more events at hand needs Flush to get the last
 * press out.
 */
#include "platform/window/key_map.h"

#include <string>

#include "platform/kit/cp437.h"

namespace window {

namespace {

using keys::kBackspace, keys::kDelete, keys::kDown, keys::kEnd, keys::kEnter, keys::kEsc,
    keys::kHome, keys::kInsert, keys::kLeft, keys::kPageDown, keys::kPageUp, keys::kRight,
    keys::kTab, keys::kUp, keys::ShiftedUs;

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
  // In SDL's numbering 0 comes after 9, so it lies outside the range above.
  if (sc == SDL_SCANCODE_KP_0) return keys::KeypadDigitCode('0', numLock);
  if (sc == SDL_SCANCODE_KP_PERIOD) return keys::KeypadDigitCode('.', numLock);
  return std::nullopt;
}

bool IsKeypad(SDL_Scancode sc) {
  // The range ends at the period, so the keypad's equals key is not in it and gets kOtherKeyBase
  // plus its scancode.
  return (sc >= SDL_SCANCODE_KP_DIVIDE && sc <= SDL_SCANCODE_KP_PERIOD);
}

// A key whose SDL keycode is the character it types unshifted.
bool IsCharacterKey(SDL_Keycode sym) {
  // SDL sets the mask bit in the keycodes of keys that have no character, such as the arrows and
  // F1.
  return (sym & SDLK_SCANCODE_MASK) == 0 && sym >= ' ' && sym != SDLK_DELETE;
}

}  // namespace

std::optional<int32_t> PressCode(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod) {
  // The keypad goes by scancode and is settled here, before the switch, since its digits depend on
  // Num Lock.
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
    bool shift = (mod & KMOD_SHIFT) != 0;
    if (sym >= 'a' && sym <= 'z') {
      // Ctrl comes before Shift and Caps Lock, so Ctrl+C is 3 with or without them.
      if (mod & KMOD_CTRL) return sym - 'a' + 1;
      bool upper = shift != ((mod & KMOD_CAPS) != 0);
      return upper ? sym - 'a' + 'A' : sym;
    }
    // For Shift this is the US layout's character. It stands only if no text follows; otherwise
    // Text puts the typed character in its place.
    if (sym < 127) return shift ? ShiftedUs(static_cast<char>(sym)) : sym;
    // Keycodes above ASCII are Unicode values: é is 233 and becomes 130. One that has no code
    // falls through to its scancode.
    if (auto code = kit::Cp437FromUnicode(static_cast<char32_t>(sym))) return *code;
  }
  if (sc == SDL_SCANCODE_UNKNOWN) return std::nullopt;
  return kOtherKeyBase + sc;
}

bool TextDecides(SDL_Scancode sc, SDL_Keycode sym, uint16_t /*mod*/) {
  return !IsKeypad(sc) && IsCharacterKey(sym);
}

bool IsCloseChord(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod) {
  if (sym == SDLK_F4 && (mod & KMOD_ALT)) return true;
  if ((sym == SDLK_PAUSE || sc == SDL_SCANCODE_PAUSE) && (mod & KMOD_CTRL)) return true;
  return sym == SDLK_CANCEL || sc == SDL_SCANCODE_CANCEL;
}

void KeyTranslator::Press(SDL_Scancode sc, int32_t code, std::vector<kit::KeyInput>& out) {
  // The check keeps the index inside down_. A key outside the range still sends its press, but Up
  // will send no release for it.
  if (sc > SDL_SCANCODE_UNKNOWN && sc < SDL_NUM_SCANCODES) down_[sc] = code;
  out.push_back({false, code});
}

void KeyTranslator::Flush(std::vector<kit::KeyInput>& out) {
  if (!pending_) return;
  Pending p = *pending_;
  pending_.reset();
  Press(p.scancode, p.code, out);
}

void KeyTranslator::Down(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod, bool repeat,
                         std::vector<kit::KeyInput>& out) {
  // The key before may have brought no text. Its press goes out first, so presses keep their
  // order.
  Flush(out);
  if (IsCloseChord(sc, sym, mod)) {
    // A held chord repeats; it asks once.
    if (!repeat) out.push_back({true, 0});
    // Nothing is left pending for a chord, so text that follows it is not joined to this key.
    return;
  }
  std::optional<int32_t> code = PressCode(sc, sym, mod);
  if (!code) return;
  pending_ = Pending{sc, *code, TextDecides(sc, sym, mod)};
}

void KeyTranslator::Text(std::string_view utf8, std::vector<kit::KeyInput>& out) {
  std::vector<uint8_t> chars = kit::Cp437FromUtf8(utf8);
  if (pending_) {
    // One key has one press code, so only the first character of the text is used. With no usable
    // character the code from PressCode stays.
    Pending p = *pending_;
    pending_.reset();
    // The text of a key that has its own code (the keypad) adds nothing.
    if (p.textDecides && !chars.empty()) p.code = chars.front();
    Press(p.scancode, p.code, out);
    return;
  }
  // Text that no key press brought (an input method): each character is
  // pressed and released at once.
  for (uint8_t c : chars) {
    out.push_back({false, c});
    out.push_back({false, -static_cast<int32_t>(c)});
  }
}

void KeyTranslator::Up(SDL_Scancode sc, std::vector<kit::KeyInput>& out) {
  // A press still pending must go out before its own release, and only Press puts the code into
  // down_ for the lines below.
  Flush(out);
  if (sc <= SDL_SCANCODE_UNKNOWN || sc >= SDL_NUM_SCANCODES) return;
  // Zero marks a key that is not held, so a release without a press, or a second one, sends
  // nothing.
  if (down_[sc] != 0) out.push_back({false, -down_[sc]});
  down_[sc] = 0;
}

}  // namespace window
