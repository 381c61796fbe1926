// The window's SDL key events to key codes: the code of each press, the
// close chords, and sequences of presses, texts and releases.
#include "platform/window/key_map.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using kit::KeyInput;
using platform::window::KeyReader;
using platform::window::PressCode;

// One key press and the code it must give. The scancode is the place of the key, the keycode is
// what the layout has there, and the modifiers are those held or locked at the time. No code at
// all is nullopt, which differs from a code of 0.
struct PressCase {
  const char* name;
  SDL_Scancode sc;
  SDL_Keycode sym;
  uint16_t mod;
  std::optional<int32_t> code;
};

// The code of a key that has no character or named code: its scancode on top of the base. Left
// Shift is scancode 225, so its code is 100225.
constexpr int32_t Other(SDL_Scancode sc) { return keys::kOtherKeyBase + sc; }

// Shift and Caps Lock cancel out on letters, and Caps Lock leaves digits alone. Ctrl with a letter
// gives its control code, so z, the 26th letter, gives 26. Characters beyond ASCII take their
// place in code page 437: 0xE4 becomes 132. The keypad gives digits with Num Lock on and movement
// keys with it off, except 5, which has no movement and falls back to its scancode.
const PressCase kPressCases[] = {
    {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 97},
    {"Shift+a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, 65},
    {"Caps Lock a", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, 65},
    {"Shift+a with Caps Lock", SDL_SCANCODE_A, SDLK_a, KMOD_RSHIFT | KMOD_CAPS, 97},
    {"z", SDL_SCANCODE_Z, SDLK_z, KMOD_NONE, 122},
    {"Shift+z", SDL_SCANCODE_Z, SDLK_z, KMOD_LSHIFT, 90},
    {"Ctrl+z", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL, 26},
    {"r", SDL_SCANCODE_R, SDLK_r, KMOD_NUM, 114},
    {"1", SDL_SCANCODE_1, SDLK_1, KMOD_NONE, 49},
    {"2", SDL_SCANCODE_2, SDLK_2, KMOD_NONE, 50},
    {"Shift+1", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, 33},
    {"Caps Lock leaves 1", SDL_SCANCODE_1, SDLK_1, KMOD_CAPS, 49},
    {"Shift+/", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_LSHIFT, '?'},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, 32},
    {"a German umlaut key", SDL_SCANCODE_APOSTROPHE, 0xE4, KMOD_NONE, 132},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, keys::kEnter},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, keys::kEsc},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, keys::kBackspace},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, keys::kTab},
    {"up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, keys::kUp},
    {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, keys::kDown},
    {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, keys::kLeft},
    {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LSHIFT, keys::kRight},
    {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, keys::kDelete},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, keys::kEnter},
    {"keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, 56},
    {"keypad 0, Num Lock on", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, 48},
    {"keypad 1, Num Lock on", SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM, 49},
    {"keypad 2, Num Lock on", SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NUM, 50},
    {"keypad ., Num Lock on", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, 46},
    {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, keys::kUp},
    {"keypad 2, Num Lock off", SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NONE, keys::kDown},
    {"keypad 4, Num Lock off", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NONE, keys::kLeft},
    {"keypad 6, Num Lock off", SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NONE, keys::kRight},
    {"keypad 7, Num Lock off", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, keys::kHome},
    {"keypad 5, Num Lock off", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, Other(SDL_SCANCODE_KP_5)},
    {"keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, '+'},
    {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE, 100225},
    {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_LSHIFT, 100229},
    {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE, 100224},
    {"left Alt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, 100226},
    {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, 100057},
    {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_NONE, 100083},
    {"Scroll Lock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_NONE, 100071},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, 100058},
    {"F4 without Alt", SDL_SCANCODE_F4, SDLK_F4, KMOD_NONE, 100061},
    {"a key SDL cannot name", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, KMOD_NONE, std::nullopt},
};

TEST(KeyMap, PressCodes) {
  for (const PressCase& c : kPressCases) {
    // Both sides are optionals, so a missing code equals only another missing code.
    EXPECT_EQ(PressCode(c.sc, c.sym, c.mod), c.code) << c.name;
  }
}

// Codes from the base up cannot be mistaken for characters, which lie far below it.
TEST(KeyMap, ModifierAndLockCodesAreAtLeast100000) {
  for (SDL_Scancode sc :
       {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL,
        SDL_SCANCODE_LALT, SDL_SCANCODE_RALT, SDL_SCANCODE_LGUI, SDL_SCANCODE_CAPSLOCK,
        SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_MODE}) {
    auto code = PressCode(sc, SDL_GetKeyFromScancode(sc), KMOD_NONE);
    // The assertion has to come before the code is read, as reading an empty optional is
    // undefined.
    ASSERT_TRUE(code.has_value()) << sc;
    EXPECT_GE(*code, keys::kOtherKeyBase) << sc;
  }
}

// Either Alt with F4 closes, and either Ctrl with Pause or Cancel, since Ctrl+Break can arrive as
// either key. The modifier has to be the right one: Ctrl+F4 and Alt+Esc do not close.
TEST(KeyMap, CloseChords) {
  EXPECT_TRUE(platform::window::IsCloseChord(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT));
  EXPECT_TRUE(platform::window::IsCloseChord(SDL_SCANCODE_F4, SDLK_F4, KMOD_RALT));
  EXPECT_FALSE(platform::window::IsCloseChord(SDL_SCANCODE_F4, SDLK_F4, KMOD_NONE));
  EXPECT_FALSE(platform::window::IsCloseChord(SDL_SCANCODE_F4, SDLK_F4, KMOD_LCTRL));
  EXPECT_TRUE(platform::window::IsCloseChord(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL));
  EXPECT_TRUE(platform::window::IsCloseChord(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_RCTRL));
  EXPECT_FALSE(platform::window::IsCloseChord(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE));
  EXPECT_TRUE(platform::window::IsCloseChord(SDL_SCANCODE_CANCEL, SDLK_CANCEL, KMOD_LCTRL));
  EXPECT_FALSE(platform::window::IsCloseChord(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LALT));
}

// One SDL key event, as the translator sees it.
struct Ev {
  // Flush is no SDL event: it stands for a call to the reader's Flush in the middle of a sequence.
  enum Kind { Down, Repeat, Up, Text, Flush } kind;
  // The defaults let a case give only what its kind uses: a release is passed on with its scancode
  // alone, a text with its string alone.
  SDL_Scancode sc = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode sym = SDLK_UNKNOWN;
  uint16_t mod = KMOD_NONE;
  std::string text = {};
};

Ev TextEv(std::string text) {
  return {Ev::Text, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, KMOD_NONE, text};
}

// Plays the events through a new KeyReader, so no held key is carried over from one case to the
// next. All calls append to the same vector, which keeps the codes in the order of the events.
std::vector<kit::KeyInput> Translate(const std::vector<Ev>& events) {
  KeyReader t;
  std::vector<kit::KeyInput> out;
  for (const Ev& e : events) {
    switch (e.kind) {
      case Ev::Down: t.Down(e.sc, e.sym, e.mod, false, out); break;
      case Ev::Repeat: t.Down(e.sc, e.sym, e.mod, true, out); break;
      case Ev::Up: t.Up(e.sc, out); break;
      case Ev::Text: t.Text(e.text, out); break;
      case Ev::Flush: t.Flush(out); break;
    }
  }
  // A press may still be waiting to see whether a text follows, and this brings it out. With
  // nothing waiting it adds nothing: the case that ends in its own Flush still gives just 97 and
  // 98.
  t.Flush(out);
  return out;
}

// Key inputs that are not close requests, in order. A positive code is a press, and the same code
// negated is its release.
std::vector<kit::KeyInput> Codes(std::initializer_list<int32_t> codes) {
  std::vector<kit::KeyInput> v;
  for (int32_t c : codes) v.push_back({false, c});
  return v;
}

// A request to close: the flag is set and the code is 0.
constexpr kit::KeyInput kClose{true, 0};

struct SequenceCase {
  const char* name;
  std::vector<Ev> events;
  std::vector<kit::KeyInput> want;
};

TEST(KeyReader, Sequences) {
  const Ev shiftDown{Ev::Down, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT};
  // A release names no character and no modifiers, so the reader has to remember which code the
  // press of that scancode gave.
  const Ev shiftUp{Ev::Up, SDL_SCANCODE_LSHIFT};
  const Ev altDown{Ev::Down, SDL_SCANCODE_LALT, SDLK_LALT};
  const Ev altUp{Ev::Up, SDL_SCANCODE_LALT};
  // A text replaces the code of the press before it: e after a dead key gives 130, not 101 and
  // then 130. A release repeats the code of its press, so an A let go after Shift gives -65, not
  // -97. Repeats add presses but no releases. For a close chord neither the repeats nor the
  // release of its key give anything, while the modifier's own press and release still come
  // through. A release with no known press is dropped, but a text with no press gives both halves,
  // so that no key seems to stay down.
  const SequenceCase cases[] = {
      {"a key and its text",
       {{Ev::Down, SDL_SCANCODE_Z, SDLK_z}, TextEv("z"), {Ev::Up, SDL_SCANCODE_Z}},
       Codes({122, -122})},
      {"the text decides the character: a dead key, then e",
       {{Ev::Down, SDL_SCANCODE_LEFTBRACKET, SDLK_UNKNOWN},
        {Ev::Down, SDL_SCANCODE_E, SDLK_e},
        TextEv("\xC3\xA9"),
        {Ev::Up, SDL_SCANCODE_E}},
       Codes({100047, 130, -130})},
      {"the text decides the character: Shift+2 on a German layout",
       {{Ev::Down, SDL_SCANCODE_2, SDLK_2, KMOD_LSHIFT}, TextEv("\""), {Ev::Up, SDL_SCANCODE_2}},
       Codes({34, -34})},
      {"Shift+1 types !",
       {shiftDown,
        {Ev::Down, SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT},
        TextEv("!"),
        {Ev::Up, SDL_SCANCODE_1},
        shiftUp},
       Codes({100225, 33, -33, -100225})},
      {"a release gives its press's code after Shift is let go",
       {shiftDown,
        {Ev::Down, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT},
        TextEv("A"),
        shiftUp,
        {Ev::Up, SDL_SCANCODE_A}},
       Codes({100225, 65, -100225, -65})},
      {"a press with no text takes the key's own code",
       {{Ev::Down, SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL}, {Ev::Up, SDL_SCANCODE_Z}},
       Codes({26, -26})},
      {"two presses in a row without text",
       {{Ev::Down, SDL_SCANCODE_A, SDLK_a}, {Ev::Down, SDL_SCANCODE_B, SDLK_b}, {Ev::Flush}},
       Codes({97, 98})},
      {"a held key repeats, each repeat a press, one release",
       {{Ev::Down, SDL_SCANCODE_RIGHT, SDLK_RIGHT},
        {Ev::Repeat, SDL_SCANCODE_RIGHT, SDLK_RIGHT},
        {Ev::Repeat, SDL_SCANCODE_RIGHT, SDLK_RIGHT},
        {Ev::Up, SDL_SCANCODE_RIGHT}},
       Codes({keys::kRight, keys::kRight, keys::kRight, -keys::kRight})},
      {"repeats of a character key",
       {{Ev::Down, SDL_SCANCODE_Z, SDLK_z},
        TextEv("z"),
        {Ev::Repeat, SDL_SCANCODE_Z, SDLK_z},
        TextEv("z"),
        {Ev::Up, SDL_SCANCODE_Z}},
       Codes({122, 122, -122})},
      {"the keypad's text adds nothing to its code",
       {{Ev::Down, SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM},
        TextEv("8"),
        {Ev::Up, SDL_SCANCODE_KP_8}},
       Codes({56, -56})},
      {"the keypad with Num Lock off moves",
       {{Ev::Down, SDL_SCANCODE_KP_4, SDLK_KP_4}, {Ev::Up, SDL_SCANCODE_KP_4}},
       Codes({keys::kLeft, -keys::kLeft})},
      {"Enter, Esc",
       {{Ev::Down, SDL_SCANCODE_RETURN, SDLK_RETURN},
        {Ev::Up, SDL_SCANCODE_RETURN},
        {Ev::Down, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
        {Ev::Up, SDL_SCANCODE_ESCAPE}},
       Codes({keys::kEnter, -keys::kEnter, keys::kEsc, -keys::kEsc})},
      {"Alt+F4 asks to close once, however long it is held",
       {altDown,
        {Ev::Down, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT},
        {Ev::Repeat, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT},
        {Ev::Up, SDL_SCANCODE_F4},
        altUp},
       {{false, 100226}, kClose, {false, -100226}}},
      {"Ctrl+Break asks to close",
       {{Ev::Down, SDL_SCANCODE_LCTRL, SDLK_LCTRL},
        {Ev::Down, SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL},
        {Ev::Up, SDL_SCANCODE_PAUSE},
        {Ev::Up, SDL_SCANCODE_LCTRL}},
       {{false, 100224}, kClose, {false, -100224}}},
      {"a release whose press came before the window had the keyboard",
       {{Ev::Up, SDL_SCANCODE_A}, {Ev::Up, SDL_SCANCODE_UNKNOWN}},
       {}},
      {"text with no press before it is a press and a release",
       {TextEv("\xC3\xA9")},
       Codes({130, -130})},
      {"a key SDL cannot name gives nothing",
       {{Ev::Down, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN}, {Ev::Up, SDL_SCANCODE_UNKNOWN}},
       {}},
  };
  // Whole vectors are compared, so a code too many, one missing or two in the wrong order fails
  // the case.
  for (const SequenceCase& c : cases) EXPECT_EQ(Translate(c.events), c.want) << c.name;
}

}  // namespace
