// The web version's pieces that need no browser, run natively: the browser
// key events to key codes, the front end on a stand-in page (what it draws,
// how it waits), and a second run of the program after the first ended.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "flow/flow.h"
#include "game/records.h"
#include "platform/kit/keys.h"
#include "platform/scripted/scripted_frontend.h"
#include "platform/web/describe.h"
#include "platform/web/dom_keys.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_frontend.h"
#include "tests/test_support.h"
#include "tests/web/stand_in_page.h"

namespace {

using kit::KeyInput;
using platform::web::DomKey;
using stand_in_page::Event;
using stand_in_page::page;

struct PressCase {
  const char* name;
  DomKey key;
  std::optional<int32_t> code;
};

DomKey K(const char* code, const char* key) {
  DomKey k;
  k.code = code, k.key = key;
  return k;
}
DomKey Shift(DomKey k) { return k.shift = true, k; }
DomKey Ctrl(DomKey k) { return k.ctrl = true, k; }
DomKey Caps(DomKey k) { return k.capsLock = true, k; }

const PressCase kPressCases[] = {
    {"z", K("KeyZ", "z"), 122},
    {"Shift+z", Shift(K("KeyZ", "Z")), 90},
    {"r with Caps Lock", Caps(K("KeyR", "R")), 82},
    {"Ctrl+z", Ctrl(K("KeyZ", "z")), 26},
    {"1", K("Digit1", "1"), 49},
    {"Shift+1", Shift(K("Digit1", "!")), 33},
    {"2 on a French keyboard", K("Digit2", "\xc3\xa9"), 130},  // é
    {"a German umlaut key", K("Quote", "\xc3\xa4"), 132},      // ä
    {"a dead key types its US character", Shift(K("Quote", "Dead")), '"'},
    {"space", K("Space", " "), 32},
    {"Enter", K("Enter", "Enter"), keys::kEnter},
    {"keypad Enter", K("NumpadEnter", "Enter"), keys::kEnter},
    {"Esc", K("Escape", "Escape"), keys::kEsc},
    {"Backspace", K("Backspace", "Backspace"), keys::kBackspace},
    {"Tab", K("Tab", "Tab"), keys::kTab},
    {"up", K("ArrowUp", "ArrowUp"), keys::kUp},
    {"down", K("ArrowDown", "ArrowDown"), keys::kDown},
    {"left", K("ArrowLeft", "ArrowLeft"), keys::kLeft},
    {"right", K("ArrowRight", "ArrowRight"), keys::kRight},
    {"Shift+right", Shift(K("ArrowRight", "ArrowRight")), keys::kRight},
    {"Home", K("Home", "Home"), keys::kHome},
    {"Delete", K("Delete", "Delete"), keys::kDelete},
    {"keypad 8 with Num Lock", K("Numpad8", "8"), 56},
    {"keypad 8 without Num Lock", K("Numpad8", "ArrowUp"), keys::kUp},
    {"keypad 2 without Num Lock", K("Numpad2", "ArrowDown"), keys::kDown},
    {"keypad 0 without Num Lock", K("Numpad0", "Insert"), keys::kInsert},
    {"keypad point with Num Lock", K("NumpadDecimal", ","), '.'},
    {"keypad 5 without Num Lock", K("Numpad5", "Clear"), 100093},
    {"keypad divide", K("NumpadDivide", "/"), '/'},
    {"left Shift", Shift(K("ShiftLeft", "Shift")), 100225},
    {"right Ctrl", Ctrl(K("ControlRight", "Control")), 100228},
    {"Caps Lock", K("CapsLock", "CapsLock"), 100057},
    {"F1", K("F1", "F1"), 100058},
    {"F12", K("F12", "F12"), 100069},
    {"F13", K("F13", "F13"), 100104},
    {"a code no PC key has", K("LaunchMail", "LaunchMail"), std::nullopt},
    {"a virtual keyboard with no code", K("", "z"), 122},
};

TEST(DomKeys, PressesGiveTheWindowVersionsCodes) {
  for (const auto& c : kPressCases) {
    EXPECT_EQ(platform::web::PressCode(c.key), c.code) << c.name;
  }
}

TEST(DomKeys, ReleasesCloseChordsAndLostFocus) {
  platform::web::DomKeyReader t;
  std::vector<kit::KeyInput> out;
  t.Down(Shift(K("KeyZ", "Z")), out);
  t.Up(K("KeyZ", "z"), out);  // released after Shift: still the press's code
  t.Up(K("KeyZ", "z"), out);  // a second release: nothing
  t.Up(K("KeyQ", "q"), out);  // never pressed here: nothing
  EXPECT_EQ(out, (std::vector<kit::KeyInput>{{false, 90}, {false, -90}}));

  out.clear();
  DomKey breakKey = Ctrl(K("Pause", "Cancel"));
  t.Down(breakKey, out);
  breakKey.repeat = true;
  t.Down(breakKey, out);  // held: asks once
  DomKey altF4 = K("F4", "F4");
  altF4.alt = true;
  t.Down(altF4, out);
  EXPECT_EQ(out, (std::vector<kit::KeyInput>{{true, 0}, {true, 0}}));

  out.clear();
  t.Down(K("ArrowUp", "ArrowUp"), out);
  t.Blur();
  t.Up(K("ArrowUp", "ArrowUp"), out);
  EXPECT_EQ(out, (std::vector<kit::KeyInput>{{false, keys::kUp}}));
}

Event Press(const char* code, const char* key) { return {platform::web::kEventDown, code, key}; }
Event Release(const char* code, const char* key) { return {0, code, key}; }

class WebFrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override { page() = {}; }
  void TearDown() override { page() = {}; }
  platform::web::WebFrontEnd fe;

  // Runs the program until the stand-in page has no more batches.
  void Run() {
    try {
      RunProgram(fe);
    } catch (const stand_in_page::PageDone&) {
    }
  }
};

TEST_F(WebFrontEndTest, DrawsTheWholeScreenOnceThenOnlyWhatChanged) {
  page().batches = {{Press("Digit1", "1"), Release("Digit1", "1")}};
  Run();
  EXPECT_EQ(page().title, "ZAVRO Othello");
  ASSERT_EQ(page().blits.size(), 2u);
  const auto& first = page().blits[0];
  EXPECT_EQ((std::vector<int>{first.x, first.y, first.w, first.h}),
            (std::vector<int>{0, 0, 640, 400}));
  // Player 1's label, MAN to CPU, and nothing around it.
  const auto& label = page().blits[1];
  EXPECT_EQ(label.h, 16);
  EXPECT_LE(label.w, 3 * 8);
  // The menu waits for a key with no timer at all.
  for (double ms : page().waits) EXPECT_LT(ms, 0);
}

TEST_F(WebFrontEndTest, ABlinkRedrawsOnlyTheCursorCell) {
  // Enter, then two blink phases pass with no key.
  page().batches = {{Press("Enter", "Enter")}, {}, {}};
  Run();
  ASSERT_GE(page().blits.size(), 3u);
  for (size_t i = page().blits.size() - 2; i < page().blits.size(); ++i) {
    const auto& b = page().blits[i];
    EXPECT_EQ((std::vector<int>{b.x, b.y, b.w, b.h}), (std::vector<int>{14 * 8, 5 * 16, 8, 16}));
  }
  // Each wait of the turn lasts at most until the next phase.
  for (size_t i = page().waits.size() - 3; i < page().waits.size(); ++i) {
    EXPECT_GT(page().waits[i], 0);
    EXPECT_LE(page().waits[i], 250);
  }
}

TEST_F(WebFrontEndTest, AfterTheEndOnlyEnterStartsAgain) {
  page().batches = {{Press("KeyA", "a"), Press("Escape", "Escape"), Release("Enter", "Enter")},
                    {Press("Enter", "Enter")}};
  fe.WaitForRestart();
  EXPECT_EQ(page().endedShown, 1);
  EXPECT_FALSE(page().ended);
  EXPECT_EQ(page().waits.size(), 2u);
}

TEST_F(WebFrontEndTest, ScreenReadersGetEachChangedRowAsUnicodeText) {
  // Enter, then a game's first screen: its rows as text, box drawing as
  // Unicode's (U+2554, U+2550, U+2564).
  page().batches = {{Press("Enter", "Enter")}};
  Run();
  EXPECT_NE(page().rows[1].find("ZAVRO Othello"), std::string::npos) << page().rows[1];
  EXPECT_NE(page().rows[4].find("\u2554\u2550\u2550\u2550\u2564"), std::string::npos)
      << page().rows[4];
  for (const std::string& row : page().rows) {
    size_t codePoints = 0;
    for (unsigned char b : row) codePoints += (b & 0xC0) != 0x80;
    EXPECT_EQ(codePoints, 80u) << row;
  }
  // The same run with blink phases after it: a blink sends no row again.
  int updates = page().rowUpdates;
  page() = {};
  platform::web::WebFrontEnd again;
  page().batches = {{Press("Enter", "Enter")}, {}, {}, {}};
  try {
    RunProgram(again);
  } catch (const stand_in_page::PageDone&) {
  }
  EXPECT_GE(page().blits.size(), 4u);  // the blinks were drawn
  EXPECT_EQ(page().rowUpdates, updates);
}

// A listener hears each change once, when the program next waits, in the
// screen's words: a toggle, the cursor's square, a move and its flips, the
// counts and whose turn it is; never a blink.
TEST_F(WebFrontEndTest, AListenerHearsTogglesTheCursorAndEachMove) {
  auto tap = [](const char* code, const char* key) {
    return std::vector<Event>{Press(code, key), Release(code, key)};
  };
  page().batches = {tap("Digit1", "1"),
                    tap("Digit1", "1"),
                    tap("Digit2", "2"),
                    tap("Enter", "Enter"),
                    tap("ArrowRight", "ArrowRight"),
                    tap("ArrowRight", "ArrowRight"),
                    tap("ArrowRight", "ArrowRight"),
                    tap("ArrowDown", "ArrowDown"),
                    tap("ArrowDown", "ArrowDown"),
                    {},
                    {},
                    tap("KeyZ", "z"),
                    {},
                    {},
                    {},
                    {},
                    {},
                    {},
                    {},
                    {}};
  Run();
  const std::vector<std::string> expected = {
      "Player 1 CPU",
      "Player 1 MAN",
      "Player 2 CPU",
      "BLACK 2, WHITE 2. Player 1 Turn. A1, empty",
      "B1, empty",
      "C1, empty",
      "D1, empty",
      "D2, empty",
      "D3, empty, a legal move",
      "BLACK plays D3, 1 disc turned. BLACK 4, WHITE 1. Player 2 Turn",
  };
  ASSERT_GE(page().said.size(), expected.size() + 1);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(page().said[i], expected[i]) << i;
    // Only the cursor's own moves may be replaced by the next.
    EXPECT_EQ(page().passing[i], i >= 4 && i <= 8) << i;
  }
  // The computer's move, after its second: one of white's three, then the
  // human's turn with the cursor on it. Nothing more: the blinks say nothing.
  ASSERT_EQ(page().said.size(), expected.size() + 1);
  const std::string& reply = page().said.back();
  ASSERT_EQ(reply.rfind("WHITE plays ", 0), 0u) << reply;
  std::string square = reply.substr(12, 2);
  EXPECT_TRUE(square == "C3" || square == "E3" || square == "C5") << reply;
  EXPECT_NE(reply.find(", 1 disc turned. BLACK 3, WHITE 3. Player 1 Turn. " + square + ", white"),
            std::string::npos)
      << reply;
  // The board and the panel in words, as they are now.
  EXPECT_EQ(page().squares[3 + 2 * 8], "D3 black");
  EXPECT_EQ(page().squares[0], "A1 empty");
  EXPECT_EQ(page().panel[0], "Player 1 BLACK MAN, Score 3");
  EXPECT_EQ(page().panel[1], "Player 2 WHITE CPU, Score 3");
  EXPECT_EQ(page().panel[2], "Player 1 Turn");
  EXPECT_EQ(page().panel[3], "Arrow: Cursor");
  EXPECT_EQ(page().panel[4], "Z: Set Piece");
  int legal = 0;
  for (const std::string& text : page().squares) legal += text.ends_with(" empty, a legal move");
  EXPECT_GT(legal, 0);
}

// The describer alone, on screens drawn as the game draws them.
struct Drawn {
  platform::TextScreen s;
  Drawn& Put(int row, int col, std::string_view text) {
    for (char ch : text) s.cells[row - 1][col++ - 1].ch = static_cast<uint8_t>(ch);
    return *this;
  }
  Drawn& Disc(const char* square, uint8_t ch) {
    return Put(2 * (square[1] - '1') + 6, 4 * (square[0] - 'A') + 15, std::string(1, ch));
  }
  Drawn& Cursor(int row, int col) {
    s.row = row, s.col = col, s.cursorVisible = true;
    return *this;
  }
};

TEST(Describer, SaysStatusLinesAndMovesAsTheScreenShowsThem) {
  auto playing = [] {
    Drawn d;
    d.Put(7, 55, "MAN").Put(10, 55, "CPU").Put(7, 67, " 2").Put(10, 67, " 2");
    d.Disc("D4", 2).Disc("E4", 1).Disc("D5", 1).Disc("E5", 2);
    return d.Put(12, 55, "Player 1 Turn ");
  };
  struct Case {
    const char* name;
    Drawn after;
    const char* said;
  };
  const Case cases[] = {
      {"nothing changed", playing(), ""},
      {"a human's pass", playing().Put(12, 55, "Player 1  PASS").Put(13, 55, "Press any key."),
       "Player 1 PASS, Press any key."},
      {"the end", playing().Put(12, 55, "  GAME  OVER  ").Put(13, 55, "  Draw  Game  "),
       "GAME OVER, Draw Game"},
      {"suspended", playing().Put(12, 55, "Game Suspended"), "Game Suspended"},
      {"aborted", playing().Put(12, 55, " Game Aborted."), "Game Aborted."},
      {"a toggle in the suspension", playing().Put(7, 55, "CPU"), "Player 1 CPU"},
      {"a move that turns two, with its counts",
       playing()
           .Disc("F4", 2)
           .Disc("E4", 2)
           .Disc("E5", 2)
           .Disc("D5", 1)
           .Put(7, 67, " 1")
           .Put(10, 67, " 5"),
       "WHITE plays F4, 1 disc turned. BLACK 1, WHITE 5"},
      // A new game's board takes discs off: no move (its counts tell it).
      {"a disc taken off is no move", playing().Disc("D4", ' ').Disc("A1", 2), ""},
      {"the cursor on a square", playing().Cursor(8, 23), "C2, empty"},
      {"the cursor on a disc", playing().Cursor(14, 27), "D5, black"},
      {"the cursor off the board (the status line's)", playing().Cursor(12, 68), ""},
      {"the cursor between squares", playing().Cursor(7, 15), ""},
      {"the cursor hidden",
       [&] {
         Drawn d = playing().Cursor(8, 23);
         d.s.cursorVisible = false;
         return d;
       }(),
       ""},
  };
  platform::web::ScreenWords before = platform::web::Describe(playing().s);
  for (const Case& c : cases) {
    platform::web::Told told =
        platform::web::Announcement(before, platform::web::Describe(c.after.s));
    EXPECT_EQ(told.text, c.said) << c.name;
    EXPECT_EQ(told.passing, std::string_view(c.name).starts_with("the cursor on")) << c.name;
  }
  // The hint dots are legal moves; a square reads its name first.
  platform::web::ScreenWords hints =
      platform::web::Describe(playing().Disc("H8", static_cast<char>(249)).s);
  EXPECT_EQ(platform::web::SquareText(hints, 63), "H8 empty, a legal move");
  EXPECT_EQ(platform::web::SquareText(hints, 27), "D4 white");
  EXPECT_EQ(platform::web::SquareText(hints, 28), "E4 black");
  // The key help's dots as a pause.
  Drawn menu;
  menu.Put(17, 53, "1 ...... 1P Toggle").Put(19, 53, "Enter ...... Start");
  platform::web::ScreenWords words = platform::web::Describe(menu.s);
  EXPECT_EQ(words.keyHelp[0], "1: 1P Toggle");
  EXPECT_EQ(words.keyHelp[1], "");
  EXPECT_EQ(words.keyHelp[2], "Enter: Start");
}

// The boundary of "a close request ends any wait at once": a wait with a
// deadline an hour away returns as soon as the page queues the event, and
// the page's clock has not moved.
TEST_F(WebFrontEndTest, AnEventEndsAWaitWithADeadlineAnHourAway) {
  struct Sink final : platform::InputSink {
    std::vector<int32_t> keys;
    int closes = 0;
    void Key(int32_t code) override { keys.push_back(code); }
    void Close() override { ++closes; }
    void InputGone() override {}
  };
  Event ctrlBreak{platform::web::kEventDown | platform::web::kEventCtrl, "Pause", "Cancel"};
  page().batches = {{ctrlBreak}, {Press("KeyZ", "z")}};
  for (int expectCloses : {1, 0}) {
    Sink sink;
    auto before = fe.Now();
    fe.WaitInput(before + std::chrono::hours(1), false, sink);
    EXPECT_EQ(sink.closes, expectCloses);
    EXPECT_EQ(sink.keys, expectCloses ? std::vector<int32_t>{} : std::vector<int32_t>{'z'});
    EXPECT_EQ(fe.Now(), before);
  }
  // Only a timer ends a wait with nothing queued: at its deadline.
  page().batches = {{}};
  Sink sink;
  auto before = fe.Now();
  fe.WaitInput(before + std::chrono::milliseconds(1500), false, sink);
  EXPECT_GE(fe.Now() - before, std::chrono::milliseconds(1500));
  EXPECT_LT(fe.Now() - before, std::chrono::milliseconds(1502));
  EXPECT_EQ(page().waits.back(), 1500);
}

// What a run leaves behind must not reach the next: the program entry
// starts every run from zeroed records.
TEST(Restart, ASecondRunStartsFromZeroedRecords) {
  using namespace testing_support;
  platform::scripted::ScriptedFrontEnd fresh;
  ASSERT_FALSE(RunScript(fresh));

  platform::scripted::ScriptedFrontEnd first;
  // Player 2 to CPU (player 1 there and back), a game, the cursor moved,
  // then Esc twice: the suspension menu quits from inside the game.
  first.Pass(0.1).Tap('1').Pass(0.1).Tap('2').Pass(0.1).Tap('1').Pass(0.1).Tap(kEnter);
  first.Pass(0.5).Tap(kDown).Pass(0.1).Tap(kRight).Pass(0.1).Tap(kEsc).Pass(0.1).Tap(kEsc);
  ASSERT_TRUE(RunScript(first));
  ASSERT_EQ(QuitRequested, -1);
  ASSERT_EQ(GameState.cursorRow, 1);

  platform::scripted::ScriptedFrontEnd second;
  ASSERT_FALSE(RunScript(second));  // waits in the menu, as a fresh run does
  EXPECT_EQ(QuitRequested, 0);
  EXPECT_EQ(GameState.cursorRow, 0);
  EXPECT_EQ(GameState.cursorCol, 0);
  EXPECT_EQ(GameState.mode, ModeIdle);
  EXPECT_EQ(Players[1].isComputer, 0);
  EXPECT_EQ(Players[2].isComputer, 0);
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(Text(second.lastPresented, r), Text(fresh.lastPresented, r));

  // And a game in the second run starts with the cursor on A1.
  platform::scripted::ScriptedFrontEnd third;
  third.Pass(0.1).Tap(kEnter).Pass(0.5);
  ASSERT_FALSE(RunScript(third));
  EXPECT_EQ(third.lastPresented.row, 6);
  EXPECT_EQ(third.lastPresented.col, 15);
}

}  // namespace
