// How the web page turns the browser's key events into the game's key
// codes: the same codes as the window version (see platform/kit/keys.h).
//
// A press gives one code, the matching release its negative:
//   - a key that types a character (the event's key is one character): that
//     character's code page 437 code, so the keyboard layout, Shift and Caps
//     Lock count; with Ctrl a letter gives 1..26. A character key whose key
//     is no character (a dead key) gives the character it types on a US
//     keyboard.
//   - Enter, Esc, Backspace, Tab, the arrows and the keys above them: their
//     codes.
//   - the numeric keypad: the codes of the matching main keys; with Num Lock
//     off its digits are the arrow and Home/End/... keys.
//   - every other key: kOtherKeyBase + its USB HID usage (SDL's scancode, so
//     the same number as in the window), for example left Shift 100225.
// Ctrl+Break (Pause with Ctrl, or the Cancel key) and Alt+F4, when the
// browser lets the page see them, are close requests. The key state (which
// press each release answers, the close chords, the US keyboard's
// characters) is the kit's (platform/kit/key_translator.h); this file only
// reads the browser's events.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/kit/key_input.h"
#include "platform/kit/key_translator.h"

namespace platform::web {

// One keydown or keyup as the page saw it: KeyboardEvent.code and .key,
// and the modifier state.
struct DomKey {
  std::string_view code;
  std::string_view key;
  bool shift = false, ctrl = false, alt = false, meta = false;
  bool capsLock = false, numLock = false;
  bool repeat = false;
};

// The USB HID usage of a KeyboardEvent.code, or nothing for a code that
// names no key of a PC keyboard.
std::optional<int> HidUsage(std::string_view code);

// The code a press gives, or nothing for a key that gives none.
std::optional<int32_t> PressCode(const DomKey& key);
bool IsCloseChord(const DomKey& key);

// Turns the page's key events, in the order they arrive, into key codes and
// close requests.
class DomKeyReader {
 public:
  void Down(const DomKey& key, std::vector<kit::KeyInput>& out);
  void Up(const DomKey& key, std::vector<kit::KeyInput>& out);
  // The page lost the keyboard: the keys held now are released without
  // their release ever being seen; forget them.
  void Blur() { keys_.Forget(); }

 private:
  kit::KeyTranslator keys_;
};

}  // namespace platform::web
