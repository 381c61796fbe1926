// The key state that every front end with a keyboard of its own (the window,
// the web page) keeps, in one place; a front end only turns its events into
// a key, its modifiers and the code of its press.
//
//   - A release gives the negative of the code that the key's latest press
//     gave, whatever the modifiers are by then; a release whose press was
//     never seen gives nothing.
//   - Alt+F4 and Ctrl+Break (Pause with Ctrl, or the Cancel key) are close
//     requests, not keys; a held chord repeats, and asks once.
//   - A main key that types a character gives, where the front end cannot
//     tell what it types, the character of a US keyboard: Shift and Caps
//     Lock as there, Ctrl+letter 1..26.
//
// Keys are named by their USB HID usage on the keyboard page, which is also
// SDL's scancode: 4 is A, 61 is F4.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/kit/key_input.h"

namespace kit {

// The USB HID usages that the close chords are made of, and one past the
// largest usage a key can have here.
constexpr int kUsageF4 = 61, kUsagePause = 72, kUsageCancel = 155;
constexpr int kUsageCount = 512;

struct Modifiers {
  bool shift = false, ctrl = false, alt = false, capsLock = false;
};

// Alt+F4, Ctrl+Pause, Cancel.
bool IsCloseChord(int usage, const Modifiers& mods);

// The code of the character that a main key of a US keyboard types with
// these modifiers. unshifted: what it types alone (a letter in lower case,
// a digit, a punctuation mark).
int32_t UsKeyCode(char unshifted, const Modifiers& mods);

// The main key of a US keyboard that types this character, alone or with
// Shift (its usage), or 0 for a character no such key types.
int UsKeyOf(char32_t typed);
// What a main key of a US keyboard types alone (a letter in lower case), or
// 0 for a key that types no character.
char UsCharacterOf(int usage);

// Ctrl with a typed letter, either case: 1..26; nothing for another
// character.
std::optional<int32_t> CtrlLetterCode(char32_t typed);

class KeyTranslator {
 public:
  // The key went down and gives code. A key with no usage (0, or one out of
  // range) gives its press, but its release is never known.
  void Press(int usage, int32_t code, std::vector<KeyInput>& out);
  void Release(int usage, std::vector<KeyInput>& out);
  // A close chord went down (repeat: again, by the key's own repeat).
  void CloseChord(bool repeat, std::vector<KeyInput>& out);
  // A character that no key brought (an input method, a paste): pressed and
  // released at once.
  void Typed(int32_t code, std::vector<KeyInput>& out);
  // The keyboard went elsewhere: the keys held now are released unseen.
  void Forget() { held_ = {}; }

 private:
  std::array<int32_t, kUsageCount> held_{};  // the press code of each held key, 0 if up
};

}  // namespace kit
