// The key codes are a contract between every front end and the game: the
// names stand for these numbers.
#include "platform/kit/keys.h"

#include <gtest/gtest.h>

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
  // With the second argument true, the key gives its own character.
  EXPECT_EQ(keys::KeypadDigitCode('7', true), '7');
  EXPECT_EQ(keys::KeypadDigitCode('.', true), '.');
  struct Case {
    char key;
    std::optional<int32_t> code;
  } cases[] = {{'0', keys::kInsert},   {'1', keys::kEnd},    {'2', keys::kDown},
               {'3', keys::kPageDown}, {'4', keys::kLeft},   {'5', std::nullopt},
               {'6', keys::kRight},    {'7', keys::kHome},   {'8', keys::kUp},
               {'9', keys::kPageUp},   {'.', keys::kDelete}, {'x', std::nullopt}};
  // With it false, the same keys move or edit. The 5 has no such role and x is not on the keypad,
  // so both give no code.
  for (const Case& c : cases) EXPECT_EQ(keys::KeypadDigitCode(c.key, false), c.code) << c.key;
  EXPECT_EQ(keys::ShiftedUs('1'), '!');
  EXPECT_EQ(keys::ShiftedUs('/'), '?');
  EXPECT_EQ(keys::ShiftedUs('a'), 'a');  // letters are shifted by case, not here
}

}  // namespace
