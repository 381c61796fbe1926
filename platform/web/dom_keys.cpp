/*
 * Turns a browser key event into the number the game reads, through tables and a fixed order of
 * fallbacks. HidUsage finds the physical key from the event's code alone; PressCode also weighs
 * the typed key and the modifiers. DomKeyReader tests a press for a close chord first, then hands
 * usage and code to the kit's translator, while a release needs the usage only. That translator
 * holds all the state kept between events, so events must reach it in the order they happened.
 */
#include "platform/web/dom_keys.h"

#include <array>
#include <utility>

#include "platform/kit/cp437.h"
#include "platform/kit/keys.h"
#include "platform/kit/utf8.h"

namespace platform::web {

namespace {

// The usages that run in order: A to Z, 1 to 9 then 0, keypad 1 to 9, F1 to
// F12, F13 to F24.
constexpr int kHidA = 4, kHidDigit1 = 30, kHidDigit0 = 39, kHidKeypad1 = 89, kHidF1 = 58,
              kHidF13 = 104;

// KeyboardEvent.code values and their USB HID usages (keyboard page).
constexpr std::pair<std::string_view, int> kHid[] = {
    {"Enter", 40},          {"Escape", 41},
    {"Backspace", 42},      {"Tab", 43},
    {"Space", 44},          {"Minus", 45},
    {"Equal", 46},          {"BracketLeft", 47},
    {"BracketRight", 48},   {"Backslash", 49},
    {"IntlHash", 50},       {"Semicolon", 51},
    {"Quote", 52},          {"Backquote", 53},
    {"Comma", 54},          {"Period", 55},
    {"Slash", 56},          {"CapsLock", 57},
    {"PrintScreen", 70},    {"ScrollLock", 71},
    {"Pause", 72},          {"Insert", 73},
    {"Home", 74},           {"PageUp", 75},
    {"Delete", 76},         {"End", 77},
    {"PageDown", 78},       {"ArrowRight", 79},
    {"ArrowLeft", 80},      {"ArrowDown", 81},
    {"ArrowUp", 82},        {"NumLock", 83},
    {"NumpadDivide", 84},   {"NumpadMultiply", 85},
    {"NumpadSubtract", 86}, {"NumpadAdd", 87},
    {"NumpadEnter", 88},    {"Numpad0", 98},
    {"NumpadDecimal", 99},  {"IntlBackslash", 100},
    {"ContextMenu", 101},   {"Power", 102},
    {"NumpadEqual", 103},   {"IntlRo", 135},
    {"IntlYen", 137},       {"ControlLeft", 224},
    {"ShiftLeft", 225},     {"AltLeft", 226},
    {"MetaLeft", 227},      {"ControlRight", 228},
    {"ShiftRight", 229},    {"AltRight", 230},
    {"MetaRight", 231},
};

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The number n of a code such as "F12" or "Digit7" (prefix "F", "Digit").
std::optional<int> Numbered(std::string_view code, std::string_view prefix) {
  // One or two characters must follow the prefix, so n stays at 99 or below and cannot overflow.
  // "F" alone and "F123" both give nothing.
  if (!StartsWith(code, prefix) || code.size() == prefix.size() || code.size() > prefix.size() + 2)
    return std::nullopt;
  int n = 0;
  for (char c : code.substr(prefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The one code point of a key that types a character, or nothing when the
// key's value is a name ("Enter", "Dead") or several characters.
std::optional<char32_t> OneCharacter(std::string_view s) {
  if (s.empty()) return std::nullopt;
  size_t used = 0;
  // used receives the number of bytes the first code point took. "é" takes 2 of 2 bytes and
  // passes; "Enter" stops at 1 of 5 and is taken for a name.
  std::optional<char32_t> cp = kit::NextCodePoint(s, used);
  if (used != s.size()) return std::nullopt;
  return cp;
}

std::optional<int32_t> KeypadCode(const DomKey& k) {
  // The caller must have checked the prefix: substr throws when the code is shorter than six
  // characters.
  std::string_view rest = k.code.substr(6);  // after "Numpad"
  if (rest == "Enter") return keys::kEnter;
  if (rest == "Divide") return '/';
  if (rest == "Multiply") return '*';
  if (rest == "Subtract") return '-';
  if (rest == "Add") return '+';
  char key = rest == "Decimal"                                        ? '.'
             : (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') ? rest[0]
                                                                      : 0;
  // "NumpadEqual" ends here. PressCode then skips its US character step for keypad codes and falls
  // back to the usage, 100000 + 103 = 100103.
  if (key == 0) return std::nullopt;
  // What the key typed tells whether Num Lock was on: a character, or the
  // name of a move.
  bool numLock = k.key.size() == 1;
  // The key's length decides, not the event's numLock flag: "7" is one character, "Home" is four.
  // A decimal key that types a comma also counts as Num Lock on, and is still passed as '.'.
  return keys::KeypadDigitCode(key, numLock);
}

std::optional<int32_t> NamedKeyCode(std::string_view code) {
  constexpr std::pair<std::string_view, int32_t> kNamed[] = {
      {"Enter", keys::kEnter},    {"Escape", keys::kEsc},       {"Backspace", keys::kBackspace},
      {"Tab", keys::kTab},        {"ArrowUp", keys::kUp},       {"ArrowDown", keys::kDown},
      {"ArrowLeft", keys::kLeft}, {"ArrowRight", keys::kRight}, {"Home", keys::kHome},
      {"End", keys::kEnd},        {"PageUp", keys::kPageUp},    {"PageDown", keys::kPageDown},
      {"Insert", keys::kInsert},  {"Delete", keys::kDelete},
  };
  for (const auto& [name, value] : kNamed) {
    if (name == code) return value;
  }
  return std::nullopt;
}

kit::Modifiers Modifiers(const DomKey& k) {
  return {.shift = k.shift, .ctrl = k.ctrl, .alt = k.alt, .capsLock = k.capsLock};
}

// The character a main key types on a US keyboard with these modifiers.
std::optional<int32_t> UsCharacter(const DomKey& k) {
  std::optional<int> usage = HidUsage(k.code);
  // A usage of its own is needed before the US layout can be asked; 0 stands for a key that types
  // no character there.
  char unshifted = usage ? kit::UsCharacterOf(*usage) : 0;
  if (unshifted == 0) return std::nullopt;
  return kit::UsKeyCode(unshifted, Modifiers(k));
}

}  // namespace

std::optional<int> HidUsage(std::string_view code) {
  // The length test keeps longer codes that start with "Key" out of the letter range. "KeyA" gives
  // 4 and "KeyZ" gives 29.
  if (code.size() == 4 && StartsWith(code, "Key") && code[3] >= 'A' && code[3] <= 'Z')
    return kHidA + (code[3] - 'A');
  // Zero comes after nine in the usages, so it needs its own case: "Digit1" gives 30, "Digit9" 38
  // and "Digit0" 39.
  if (auto d = Numbered(code, "Digit"); d && *d <= 9)
    return *d == 0 ? kHidDigit0 : kHidDigit1 + (*d - 1);
  // "Numpad7" gives 89 + 6 = 95. "Numpad0" fails the lower bound and is found in the table below
  // as 98.
  if (auto d = Numbered(code, "Numpad"); d && *d >= 1 && *d <= 9) return kHidKeypad1 + (*d - 1);
  // The function keys lie in two separate runs: F12 is 58 + 11 = 69, but F13 starts again at 104
  // and F24 ends at 115.
  if (auto f = Numbered(code, "F"); f && *f >= 1 && *f <= 24)
    return *f <= 12 ? kHidF1 + (*f - 1) : kHidF13 + (*f - 13);
  for (const auto& [name, usage] : kHid) {
    if (name == code) return usage;
  }
  return std::nullopt;
}

// The first step that yields a code wins. Keypad and named keys go by position, so they come
// before the typed character; a keypad key skips both the typed and the US character, or its
// digits would lose their Num Lock meaning.
std::optional<int32_t> PressCode(const DomKey& k) {
  if (StartsWith(k.code, "Numpad")) {
    if (auto code = KeypadCode(k)) return *code;
  } else if (auto named = NamedKeyCode(k.code)) {
    return *named;
  } else if (auto cp = OneCharacter(k.key); cp && *cp >= 0x20 && *cp != 0x7F) {
    // Ctrl with a letter must be tried before the plain character, which would otherwise return
    // the letter itself.
    if (auto ctrlCode = kit::CtrlLetterCode(*cp); k.ctrl && ctrlCode) return *ctrlCode;
    if (*cp < 0x7F) return static_cast<int32_t>(*cp);
    // A typed character outside code page 437, such as a Cyrillic letter, does not end the search:
    // the key's US character is tried next.
    if (auto code = kit::Cp437FromUnicode(*cp)) return *code;
  }
  if (auto us = UsCharacter(k); us && !StartsWith(k.code, "Numpad")) return *us;
  if (auto usage = HidUsage(k.code)) return keys::kOtherKeyBase + *usage;
  return std::nullopt;
}

bool IsCloseChord(const DomKey& k) {
  // Ctrl+Pause types Cancel, whatever the browser calls its code.
  if (k.key == "Cancel" || k.code == "Cancel") return true;
  std::optional<int> usage = HidUsage(k.code);
  return usage && kit::IsCloseChord(*usage, Modifiers(k));
}

void DomKeyReader::Down(const DomKey& k, std::vector<kit::KeyInput>& out) {
  // The chord is tested before any code is worked out, since Alt+F4 would otherwise also count as
  // an ordinary key press.
  if (IsCloseChord(k)) {
    keys_.CloseChord(k.repeat, out);
    return;
  }
  std::optional<int32_t> code = PressCode(k);
  if (!code) return;
  // A key can type a character though its code has no usage; it is then pressed under 0, which no
  // key in the tables has.
  keys_.Press(HidUsage(k.code).value_or(0), *code, out);
}

void DomKeyReader::Up(const DomKey& k, std::vector<kit::KeyInput>& out) {
  // Only the physical key counts here, so letting go of Shift before the letter does not change
  // which press the release answers.
  if (auto usage = HidUsage(k.code)) keys_.Release(*usage, out);
}

}  // namespace platform::web
