// The key codes are a contract between every front end and the game: the
// names stand for these numbers. And the key state the window and the web
// page share: releases, close chords, the US keyboard's characters.
#include "platform/kit/keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/kit/key_translator.h"

namespace {

TEST(KeyCodes, AreTheNumbersTheGameReads) {
  // Keys without a character have codes that are multiples of 256, such as 72 * 256 = 18432 for
  // up, so they cannot collide with one-byte characters. F1 to F10 rise in steps of 256, but F11
  // jumps to 34048, so one formula does not fit all twelve.
  struct Case {
    const char* name;
    int32_t code, value;
  } cases[] = {
      {"Enter", keys::kEnter, 13},
      {"Esc", keys::kEsc, 27},
      {"Backspace", keys::kBackspace, 8},
      {"Tab", keys::kTab, 9},
      {"1", keys::kDigit1, 49},
      {"2", keys::kDigit2, 50},
      {"R", keys::kUpperR, 82},
      {"r", keys::kLowerR, 114},
      {"Z", keys::kUpperZ, 90},
      {"z", keys::kLowerZ, 122},
      {"up", keys::kUp, 18432},
      {"down", keys::kDown, 20480},
      {"left", keys::kLeft, 19200},
      {"right", keys::kRight, 19712},
      {"Home", keys::kHome, 18176},
      {"End", keys::kEnd, 20224},
      {"Page Up", keys::kPageUp, 18688},
      {"Page Down", keys::kPageDown, 20736},
      {"Insert", keys::kInsert, 20992},
      {"Delete", keys::kDelete, 21248},
      {"Shift+Tab", keys::kShiftTab, 3840},
      {"F1", keys::FunctionKey(1), 15104},
      {"F10", keys::FunctionKey(10), 17408},
      {"F11", keys::FunctionKey(11), 34048},
      {"F12", keys::FunctionKey(12), 34304},
      {"the first other key", keys::kOtherKeyBase, 100000},
  };
  // The name is printed on failure, since the numbers alone would not tell which key is wrong.
  for (const Case& c : cases) EXPECT_EQ(c.code, c.value) << c.name;
}

TEST(KeyCodes, KeypadDigitsWithAndWithoutNumLock) {
  EXPECT_EQ(keys::KeypadDigitCode('7', true), '7');
  EXPECT_EQ(keys::KeypadDigitCode('.', true), '.');
  struct Case {
    char key;
    std::optional<int32_t> code;
  } cases[] = {{'0', keys::kInsert},   {'1', keys::kEnd},    {'2', keys::kDown},
               {'3', keys::kPageDown}, {'4', keys::kLeft},   {'5', std::nullopt},
               {'6', keys::kRight},    {'7', keys::kHome},   {'8', keys::kUp},
               {'9', keys::kPageUp},   {'.', keys::kDelete}, {'x', std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(keys::KeypadDigitCode(c.key, false), c.code) << c.key;
}

using kit::KeyInput;
using kit::Modifiers;

constexpr Modifiers kNone{}, kShift{.shift = true}, kCtrl{.ctrl = true}, kAlt{.alt = true},
    kCaps{.capsLock = true}, kShiftCaps{.shift = true, .capsLock = true},
    kCtrlShift{.shift = true, .ctrl = true};

TEST(UsKeyboard, CharactersOfTheMainKeys) {
  struct Case {
    char key;
    Modifiers mods;
    int32_t code;
  } cases[] = {
      {'a', kNone, 'a'},   {'a', kShift, 'A'}, {'a', kCaps, 'A'},     {'a', kShiftCaps, 'a'},
      {'a', kCtrl, 1},     {'z', kCtrl, 26},   {'z', kCtrlShift, 26}, {'1', kNone, '1'},
      {'1', kShift, '!'},  {'1', kCaps, '1'},  {'0', kShift, ')'},    {'/', kShift, '?'},
      {'\\', kShift, '|'}, {'`', kShift, '~'}, {'\'', kShift, '"'},   {' ', kShift, ' '},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kit::UsKeyCode(c.key, c.mods), c.code)
        << c.key << " shift " << c.mods.shift << " ctrl " << c.mods.ctrl << " caps "
        << c.mods.capsLock;
  }
  EXPECT_EQ(kit::CtrlLetterCode(U'a'), 1);
  EXPECT_EQ(kit::CtrlLetterCode(U'Z'), 26);
  EXPECT_EQ(kit::CtrlLetterCode(U'1'), std::nullopt);
  EXPECT_EQ(kit::CtrlLetterCode(U'\u00E9'), std::nullopt);
}

// Every printable ASCII character is on one main key of a US keyboard,
// alone or with Shift, and that key types it back.
TEST(UsKeyboard, EveryCharacterHasItsKey) {
  for (char c = ' '; c < 0x7F; ++c) {
    int usage = kit::UsKeyOf(static_cast<char32_t>(c));
    ASSERT_GE(usage, 4) << c;
    char plain = kit::UsCharacterOf(usage);
    ASSERT_NE(plain, 0) << c;
    EXPECT_TRUE(kit::UsKeyCode(plain, kNone) == c || kit::UsKeyCode(plain, kShift) == c) << c;
  }
  EXPECT_EQ(kit::UsKeyOf(U'a'), 4);
  EXPECT_EQ(kit::UsKeyOf(U'Z'), 29);
  EXPECT_EQ(kit::UsKeyOf(U'1'), 30);
  EXPECT_EQ(kit::UsKeyOf(U')'), 39);
  EXPECT_EQ(kit::UsKeyOf(U'?'), 56);
  EXPECT_EQ(kit::UsKeyOf(U'\u00E9'), 0);
  EXPECT_EQ(kit::UsKeyOf(U'\t'), 0);
  EXPECT_EQ(kit::UsCharacterOf(40), 0);  // Enter types no character here
  EXPECT_EQ(kit::UsCharacterOf(0), 0);
}

TEST(UsKeyboard, CloseChords) {
  EXPECT_TRUE(kit::IsCloseChord(kit::kUsageF4, kAlt));
  EXPECT_FALSE(kit::IsCloseChord(kit::kUsageF4, kNone));
  EXPECT_FALSE(kit::IsCloseChord(kit::kUsageF4, kCtrl));
  EXPECT_TRUE(kit::IsCloseChord(kit::kUsagePause, kCtrl));
  EXPECT_FALSE(kit::IsCloseChord(kit::kUsagePause, kAlt));
  EXPECT_TRUE(kit::IsCloseChord(kit::kUsageCancel, kNone));
  EXPECT_FALSE(kit::IsCloseChord(41, kAlt));  // Alt+Esc
}

TEST(KeyTranslator, ReleasesAnswerTheirPressesAndChordsAskOnce) {
  constexpr int kA = 4, kShiftKey = 225, kUp = 82;
  kit::KeyTranslator t;
  std::vector<KeyInput> out;
  t.Press(kShiftKey, 100225, out);
  t.Press(kA, 'A', out);
  t.Release(kShiftKey, out);
  t.Release(kA, out);  // after Shift: still the press's code
  t.Release(kA, out);  // a second release: nothing
  t.Release(5, out);   // never pressed: nothing
  EXPECT_EQ(
      out, (std::vector<KeyInput>{{false, 100225}, {false, 'A'}, {false, -100225}, {false, -'A'}}));

  out.clear();
  t.Press(kA, 'a', out);
  t.Press(kA, 'A', out);  // pressed again (a repeat with Shift by now)
  t.Release(kA, out);     // the latest press's code
  t.Press(0, 'x', out);   // a key with no name: its release is never known
  t.Release(0, out);
  t.Press(kit::kUsageCount, 'y', out);
  t.Release(kit::kUsageCount, out);
  EXPECT_EQ(out, (std::vector<KeyInput>{
                     {false, 'a'}, {false, 'A'}, {false, -'A'}, {false, 'x'}, {false, 'y'}}));

  out.clear();
  t.Press(kUp, keys::kUp, out);
  t.Forget();
  t.Release(kUp, out);
  t.CloseChord(false, out);
  t.CloseChord(true, out);  // held: asks once
  t.Typed(130, out);
  EXPECT_EQ(out,
            (std::vector<KeyInput>{{false, keys::kUp}, {true, 0}, {false, 130}, {false, -130}}));
}

}  // namespace
