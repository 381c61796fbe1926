// How the window version turns SDL key events into the game's key codes
// (platform/kit/keys.h).
//
// A press gives one code, the matching release its negative:
//   - a character key: the code page 437 code of the character it types.
//     The character comes from the SDL_TEXTINPUT event that follows the
//     press when there is one (so the keyboard layout, Shift, Caps Lock and
//     dead keys all count); otherwise from the key itself, with Shift and
//     Caps Lock as on a US keyboard and Ctrl+letter giving 1..26.
//   - Enter, Esc, Backspace, Tab, the arrows and the keys above them: their
//     codes.
//   - the numeric keypad: the codes of the matching main keys; with Num Lock
//     off its digits are the arrow and Home/End/... keys.
//   - every other key (Shift, Ctrl, Alt, the lock keys, the function keys,
//     ...): kOtherKeyBase + its SDL scancode, for example left Shift 100225.
// Alt+F4 and Ctrl+Break (Pause with Ctrl, or the Cancel key) are close
// requests, not keys. The key state (which press each release answers, the
// close chords, the US keyboard's characters) is the kit's
// (platform/kit/key_translator.h); this file only reads SDL's events.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/kit/key_input.h"
#include "platform/kit/key_translator.h"
#include "platform/kit/keys.h"

namespace platform::window {

using keys::kOtherKeyBase;

// The code a press gives from the key alone, or nothing for a key SDL cannot
// name. mod is SDL's modifier state (SDL_Keymod bits).
std::optional<int32_t> PressCode(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod);

// Whether the character of an SDL_TEXTINPUT that follows this press is the
// code to give (a character key), rather than PressCode.
bool TextDecides(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod);

// Alt+F4, Ctrl+Break.
bool IsCloseChord(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod);

// Turns the key events of one window as SDL carries them (the Wayland
// window makes the same of its own, wayland_keys.h), in the order they
// arrive, into key codes and close requests. A press is held back until the next event
// shows whether a text event belongs to it; call Flush when the event queue
// is empty.
class KeyReader {
 public:
  void Down(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod, bool repeat,
            std::vector<kit::KeyInput>& out);
  void Up(SDL_Scancode scancode, std::vector<kit::KeyInput>& out);
  void Text(std::string_view utf8, std::vector<kit::KeyInput>& out);
  void Flush(std::vector<kit::KeyInput>& out);

 private:
  struct Pending {
    SDL_Scancode scancode;
    int32_t code;
    bool textDecides;
  };

  std::optional<Pending> pending_;
  kit::KeyTranslator keys_;
};

}  // namespace platform::window
