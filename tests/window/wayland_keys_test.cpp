// The Wayland keyboard's keys, through real XKB keymaps, give the codes
// that SDL's key events give on X: the layout decides the characters, the
// modifiers come from the compositor's state, and a keymap that puts keys
// where no PC keyboard has them (a virtual keyboard's) still names them by
// their symbols.
#include "platform/window/wayland_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using kit::KeyInput;
using platform::window::WaylandKeys;

// Linux input key numbers.
constexpr uint32_t kEsc = 1, k1 = 2, k2 = 3, kY = 21, kA = 30, kApostrophe = 40, kLeftShift = 42,
                   kZ = 44, kLeftCtrl = 29, kLeftAlt = 56, kCapsLock = 58, kF4 = 62, kF5 = 63,
                   kNumLock = 69, kKp8 = 72, kEnter = 28, kUp = 103, kPause = 119;

constexpr int32_t Other(SDL_Scancode sc) { return keys::kOtherKeyBase + sc; }

// Sets the modifiers as the compositor would after these keys were pressed
// (held) and these lock keys pressed and released once.
void Hold(WaylandKeys& keys, std::initializer_list<uint32_t> held,
          std::initializer_list<uint32_t> locks = {}) {
  xkb_state* s = xkb_state_new(keys.Keymap());
  for (uint32_t k : locks) {
    xkb_state_update_key(s, k + 8, XKB_KEY_DOWN);
    xkb_state_update_key(s, k + 8, XKB_KEY_UP);
  }
  for (uint32_t k : held) xkb_state_update_key(s, k + 8, XKB_KEY_DOWN);
  keys.Modifiers(xkb_state_serialize_mods(s, XKB_STATE_MODS_DEPRESSED),
                 xkb_state_serialize_mods(s, XKB_STATE_MODS_LATCHED),
                 xkb_state_serialize_mods(s, XKB_STATE_MODS_LOCKED),
                 xkb_state_serialize_layout(s, XKB_STATE_LAYOUT_EFFECTIVE));
  xkb_state_unref(s);
}

struct Case {
  const char* name;
  const char* layout;
  std::initializer_list<uint32_t> held, locks;
  uint32_t key;
  std::vector<KeyInput> press, release;
};

std::vector<KeyInput> Key(int32_t code) { return {{false, code}}; }
const std::vector<KeyInput> kClose = {{true, 0}};

TEST(WaylandKeys, PressesAndReleasesGiveTheWindowsCodes) {
  const Case cases[] = {
      {"a", "us", {}, {}, kA, Key('a'), Key(-'a')},
      {"Shift+a", "us", {kLeftShift}, {}, kA, Key('A'), Key(-'A')},
      {"Caps Lock a", "us", {}, {kCapsLock}, kA, Key('A'), Key(-'A')},
      {"Ctrl+z", "us", {kLeftCtrl}, {}, kZ, Key(26), Key(-26)},
      {"Shift+1", "us", {kLeftShift}, {}, k1, Key('!'), Key(-'!')},
      {"Enter", "us", {}, {}, kEnter, Key(keys::kEnter), Key(-keys::kEnter)},
      {"Esc", "us", {}, {}, kEsc, Key(keys::kEsc), Key(-keys::kEsc)},
      {"up", "us", {}, {}, kUp, Key(keys::kUp), Key(-keys::kUp)},
      {"keypad 8, Num Lock on", "us", {}, {kNumLock}, kKp8, Key('8'), Key(-'8')},
      {"keypad 8, Num Lock off", "us", {}, {}, kKp8, Key(keys::kUp), Key(-keys::kUp)},
      {"left Shift",
       "us",
       {},
       {},
       kLeftShift,
       Key(Other(SDL_SCANCODE_LSHIFT)),
       Key(-Other(SDL_SCANCODE_LSHIFT))},
      {"F5", "us", {}, {}, kF5, Key(Other(SDL_SCANCODE_F5)), Key(-Other(SDL_SCANCODE_F5))},
      {"German z where US has y", "de", {}, {}, kY, Key('z'), Key(-'z')},
      {"German y where US has z", "de", {}, {}, kZ, Key('y'), Key(-'y')},
      {"German a umlaut", "de", {}, {}, kApostrophe, Key(132), Key(-132)},
      {"Alt+F4", "us", {kLeftAlt}, {}, kF4, kClose, {}},
      {"Ctrl+Pause", "us", {kLeftCtrl}, {}, kPause, kClose, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaylandKeys keys;
    ASSERT_TRUE(keys.SetLayout(c.layout));
    Hold(keys, c.held, c.locks);
    std::vector<KeyInput> out;
    keys.Press(c.key, false, out);
    EXPECT_EQ(out, c.press);
    out.clear();
    keys.Release(c.key, out);
    EXPECT_EQ(out, c.release);
  }
}

TEST(WaylandKeys, AReleaseUndoesItsPressWhateverTheModifiersAreBy) {
  WaylandKeys keys;
  ASSERT_TRUE(keys.SetLayout("us"));
  std::vector<KeyInput> out;
  Hold(keys, {kLeftShift});
  keys.Press(kA, false, out);
  Hold(keys, {});
  keys.Release(kA, out);
  EXPECT_EQ(out, (std::vector<KeyInput>{{false, 'A'}, {false, -'A'}}));
}

TEST(WaylandKeys, ARepeatIsAnotherPressAndTheFocusGoingReleasesHeldKeys) {
  WaylandKeys keys;
  ASSERT_TRUE(keys.SetLayout("us"));
  std::vector<KeyInput> out;
  keys.Press(kA, false, out);
  keys.Press(kA, true, out);
  keys.Press(kUp, false, out);
  keys.ReleaseAll(out);
  keys.ReleaseAll(out);  // nothing is held any more
  EXPECT_EQ(
      out,
      (std::vector<KeyInput>{
          {false, 'a'}, {false, 'a'}, {false, keys::kUp}, {false, -'a'}, {false, -keys::kUp}}));
  EXPECT_TRUE(keys.Repeats(kA));
  EXPECT_FALSE(keys.Repeats(kLeftShift));
}

// A virtual keyboard (wtype's) sends its own keymap, with the keys it types
// at the first key numbers: here 2 where PC keyboards have Esc, and Esc
// where they have 1.
TEST(WaylandKeys, KeysAreNamedByTheirSymbolsWhereverTheKeymapPutsThem) {
  constexpr const char kVirtual[] = R"(xkb_keymap {
    xkb_keycodes "virtual" { minimum = 8; maximum = 255; <K1> = 9; <K2> = 10; <K3> = 11; };
    xkb_types "virtual" { include "complete" };
    xkb_compatibility "virtual" { include "complete" };
    xkb_symbols "virtual" { key <K1> { [ 2 ] }; key <K2> { [ Escape ] }; key <K3> { [ Up ] }; };
  };)";
  WaylandKeys keys;
  ASSERT_TRUE(keys.SetKeymap(std::string_view(kVirtual, sizeof kVirtual)));  // with its NUL
  std::vector<KeyInput> out;
  for (uint32_t key : {kEsc, k1, k2}) {
    keys.Press(key, false, out);
    keys.Release(key, out);
  }
  EXPECT_EQ(out, (std::vector<KeyInput>{{false, '2'},
                                        {false, -'2'},
                                        {false, keys::kEsc},
                                        {false, -keys::kEsc},
                                        {false, keys::kUp},
                                        {false, -keys::kUp}}));
  EXPECT_EQ(keys.ScancodeOf(k1), SDL_SCANCODE_ESCAPE);
}

TEST(WaylandKeys, AKeymapThatCannotBeReadLeavesThePreviousOne) {
  WaylandKeys keys;
  ASSERT_TRUE(keys.SetLayout("us"));
  EXPECT_FALSE(keys.SetKeymap("xkb_keymap { this is no keymap"));
  std::vector<KeyInput> out;
  keys.Press(kA, false, out);
  EXPECT_EQ(out, Key('a'));
}

}  // namespace
