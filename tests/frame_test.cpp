// The static screen frame, the MAN/CPU labels and the key-help panel, read
// back cell by cell.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/records.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "test_support.h"

using namespace testing_support;
using platform::Cell;
using platform::Screen;
using platform::TextScreen;
using std::nullopt;

namespace {

using Cells = std::array<std::array<Cell, platform::kCols>, platform::kRows>;

// The maker's address is any text of 21 characters; it is checked apart.
constexpr int kAddressFirst = 40, kAddressLast = 60;

// Row and column count from 1, as in the screen calls. Converting to code page 437 first makes
// each box glyph one byte, so one loop step fills one cell. The background is always 0, and
// nothing checks the bounds, so the text must fit on its row.
void Put(Cells& cells, int row, int col, uint8_t fg, std::string_view utf8) {
  for (char ch : Cp437(utf8)) cells[row - 1][col++ - 1] = Cell{static_cast<uint8_t>(ch), fg, 0};
}

// The finished frame, written out from its description: every cell not
// listed is a space in the colours the screen was cleared with, 15 on 0.
Cells ExpectedFrame() {
  Cells cells;
  for (auto& row : cells) row.fill(Cell{' ', 15, 0});

  Put(cells, 2, 34, 15, "ZAVRO Othello");
  // Squares lie 4 columns and 2 rows apart. For i = 7 the letter H lands in column 43 of rows 4
  // and 22, and the digit 8 in row 20 at columns 11 and 47.
  for (int i = 0; i < 8; ++i) {
    std::string letter(1, static_cast<char>('A' + i));
    std::string digit(1, static_cast<char>('1' + i));
    Put(cells, 4, 15 + 4 * i, 10, letter);
    Put(cells, 22, 15 + 4 * i, 10, letter);
    Put(cells, 6 + 2 * i, 11, 10, digit);
    Put(cells, 6 + 2 * i, 47, 10, digit);
  }

  const char* top = "╔═══╤═══╤═══╤═══╤═══╤═══╤═══╤═══╗";
  const char* square = "║   │   │   │   │   │   │   │   ║";
  const char* plain = "╟───┼───┼───┼───┼───┼───┼───┼───╢";
  const char* stars = "╟───┼───╬───┼───┼───┼───╬───┼───╢";
  const char* bottom = "╚═══╧═══╧═══╧═══╧═══╧═══╧═══╧═══╝";
  // Eight squares of 4 cells plus a closing border make 33, columns 13 to 45. The check has to be
  // EXPECT, since gtest's ASSERT macros need a function returning void.
  for (const char* line : {top, square, plain, stars, bottom}) EXPECT_EQ(Cp437(line).size(), 33u);
  for (int row = 5; row <= 21; ++row) {
    // The order of the tests matters: the borders at 5 and 21 come first, then even rows are
    // squares, and 9 and 17 must be picked out before the remaining odd rows, such as 11, fall
    // through to the plain line.
    const char* line = row == 5                ? top
                       : row == 21             ? bottom
                       : row % 2 == 0          ? square
                       : row == 9 || row == 17 ? stars
                                               : plain;
    Put(cells, row, 13, 2, line);
  }

  Put(cells, 5, 53, 2, "╔════════════════╗");
  // The panel is 18 cells wide, columns 53 to 70. This row is put in three pieces because the
  // colour changes: 53-63, then the name at 64-68, then 69-70.
  Put(cells, 6, 53, 2, "║ Player 1 ");
  Put(cells, 6, 64, 7, "BLACK");
  Put(cells, 6, 69, 2, " ║");
  for (int row : {7, 10}) {
    Put(cells, row, 53, 2, "║ ");
    Put(cells, row, 55, 14, "MAN");
    Put(cells, row, 58, 2, "   Score    ║");
  }
  // These are ASCII hyphens, while row 11 uses the box-drawing line; the two look alike but are
  // different codes.
  Put(cells, 8, 53, 2, "╟----------------╢");
  Put(cells, 9, 53, 2, "║ Player 2 ");
  Put(cells, 9, 64, 15, "WHITE");
  Put(cells, 9, 69, 2, " ║");
  Put(cells, 11, 53, 2, "╟────────────────╢");
  Put(cells, 12, 53, 2, "║                ║");
  Put(cells, 13, 53, 2, "║                ║");
  Put(cells, 14, 53, 2, "╚════════════════╝");

  Put(cells, 24, 21, 13, "Created by ZAVRO");
  return cells;
}

// Compares every cell but the maker's address; then checks the address
// fills its 21 cells in 11 on 0 with printable characters.
void ExpectScreen(const TextScreen& got, const Cells& want) {
  // Counts every differing cell, but the short-circuited test reports just the first ten, so a
  // shifted frame does not flood the log. The total is still checked at the end.
  int wrong = 0;
  for (int r = 1; r <= platform::kRows; ++r) {
    for (int c = 1; c <= platform::kCols; ++c) {
      if (r == 24 && c >= kAddressFirst && c <= kAddressLast) {
        const Cell& cell = got.At(r, c);
        EXPECT_TRUE(cell.ch >= 32 && cell.ch <= 126) << "address column " << c;
        EXPECT_EQ(cell.fg, 11) << "address column " << c;
        EXPECT_EQ(cell.bg, 0) << "address column " << c;
        continue;
      }
      const Cell& g = got.At(r, c);
      const Cell& w = want[r - 1][c - 1];
      if (g != w && ++wrong <= 10)
        ADD_FAILURE() << "row " << r << " col " << c << ": got " << int(g.ch) << " in " << int(g.fg)
                      << " on " << int(g.bg) << ", want " << int(w.ch) << " in " << int(w.fg)
                      << " on " << int(w.bg);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Key and description together must fill 18 cells, so that a panel row overwrites whatever was
// there before. "Enter" takes 5 and " ...... Start" the other 13.
struct KeyRowText {
  const char* key;  // empty for a blank row
  const char* description;
};
using Panel = std::array<KeyRowText, 5>;

const Panel kIdlePanel = {{{"1", " ...... 1P Toggle"},
                           {"2", " ...... 2P Toggle"},
                           {"Enter", " ...... Start"},
                           {"", "                  "},
                           {"ESC", " ......... Quit"}}};
const Panel kSuspendedPanel = {{{"1", " ...... 1P Toggle"},
                                {"2", " ...... 2P Toggle"},
                                {"Enter", " ... Continue"},
                                {"R", " ..... Game Reset"},
                                {"ESC", " ......... Quit"}}};
const Panel kPlayingPanel = {{{"Arrow", " ..... Cursor"},
                              {"Z", " ...... Set Piece"},
                              {"", "                  "},
                              {"", "                  "},
                              {"ESC", " ... Suspension"}}};

// Any mode other than idle or suspended gets the playing panel, so this is no guide to what an
// unknown mode should show.
const Panel& PanelFor(int8_t mode) {
  return mode == ModeIdle ? kIdlePanel : mode == ModeSuspended ? kSuspendedPanel : kPlayingPanel;
}

// Key names in 10 on 0, descriptions and blanks in 2 on 0, rows 17-21,
// columns 53-70.
void PutPanel(Cells& cells, const Panel& panel) {
  for (int i = 0; i < 5; ++i) {
    std::string key = panel[i].key, description = panel[i].description;
    EXPECT_EQ(key.size() + description.size(), 18u) << "row " << 17 + i;
    Put(cells, 17 + i, 53, 10, key);
    Put(cells, 17 + i, 53 + static_cast<int>(key.size()), 2, description);
  }
}

// Returns a copy, so a snapshot keeps its contents while the screen goes on changing.
Cells CellsOf(const TextScreen& s) { return s.cells; }

class FrameTest : public ::testing::Test {
 protected:
  BoundPlatform bound;
  // The colours of the next print, read back from a cell printed at (25, 80).
  static Cell Probe() {
    // Overwrites the corner cell and moves the cursor, so a test must probe after its checks of
    // the cells and cursor position.
    Locate(25, 80);
    PrintText("#");
    return Screen().At(25, 80);
  }
};

TEST_F(FrameTest, FinishedFrameMatchesCellByCell) {
  DrawScreenFrame();
  ExpectScreen(Screen(), ExpectedFrame());
}

TEST_F(FrameTest, FrameDrawsOverAnythingAndLeavesItsReturnState) {
  // Whatever was there before is cleared, and a shown cursor stays shown.
  SetColor(4, 6);
  Locate(12, 30, 1, 3, 5);
  PrintText("leftovers");
  DrawScreenFrame();
  ExpectScreen(Screen(), ExpectedFrame());
  // Column 69 is one past the five letters of WHITE, which start at column 64 of row 9.
  EXPECT_EQ(Screen().row, 9);
  EXPECT_EQ(Screen().col, 69);
  EXPECT_TRUE(Screen().cursorVisible);
  EXPECT_EQ(Screen().cursorStart, 0);
  EXPECT_EQ(Screen().cursorEnd, 31);
  EXPECT_EQ(Probe(), (Cell{'#', 15, 0}));
}

TEST_F(FrameTest, FrameKeepsAHiddenCursorHiddenWithTheBlockShape) {
  DrawScreenFrame();
  EXPECT_FALSE(Screen().cursorVisible);
  EXPECT_EQ(Screen().cursorStart, 0);
  EXPECT_EQ(Screen().cursorEnd, 31);
}

TEST_F(FrameTest, FrameCodesThatAreEasyToMixUp) {
  DrawScreenFrame();
  const TextScreen& s = Screen();
  // Code 206 is the double cross. The board starts at column 13 and the crosses sit at offsets 8
  // and 24 of the line, which gives columns 21 and 37.
  int stars = 0;
  for (int r = 1; r <= platform::kRows; ++r)
    for (int c = 1; c <= platform::kCols; ++c)
      if (s.At(r, c).ch == 206) {
        ++stars;
        EXPECT_TRUE((r == 9 || r == 17) && (c == 21 || c == 37)) << r << "," << c;
      }
  EXPECT_EQ(stars, 4);
  EXPECT_EQ(Text(s, 8, 54, 69), std::string(16, '-'));
  EXPECT_EQ(Text(s, 11, 54, 69), std::string(16, '\xC4'));
  // Every square's centre cell is blank until a game is set up.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) EXPECT_EQ(SquareCell(r, c).ch, ' ') << r << "," << c;
}

TEST_F(FrameTest, ShowPlayerKindSetsOnlyTheForeground) {
  const struct {
    int16_t player;
    int8_t flag;
    int row;
    const char* label;
    uint8_t fg;
  } cases[] = {
      {1, 0, 7, "MAN", 14}, {1, -1, 7, "CPU", 6}, {2, 0, 10, "MAN", 14}, {2, -1, 10, "CPU", 6}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.player) + " " + k.label);
    BoundPlatform b;
    DrawScreenFrame();
    // Set after the frame is drawn and before the snapshot, so the label can change only through
    // the call under test.
    Players[k.player].isComputer = k.flag;
    Cells before = CellsOf(Screen());
    // The frame uses neither 9 as a foreground nor 4 as a background, so a label that kept the old
    // foreground or reset the background would show up.
    SetColor(9, 4);
    Locate(nullopt, nullopt, 1, 3, 7);
    // Created after the drawing, so that only the label's three writes are counted.
    WriteRecorder rec;
    ShowPlayerKind(k.player);

    ASSERT_EQ(rec.writes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(rec.writes[i].row, k.row);
      EXPECT_EQ(rec.writes[i].col, 55 + i);
      // Put writes background 0, so the expected cell is corrected to 4 straight afterwards.
      Put(before, k.row, 55 + i, k.fg, std::string(1, k.label[i]));
      before[k.row - 1][55 + i - 1].bg = 4;  // the background is left as it was
    }
    EXPECT_EQ(CellsOf(Screen()), before);
    EXPECT_EQ(Screen().row, k.row);
    EXPECT_EQ(Screen().col, 58);
    EXPECT_TRUE(Screen().cursorVisible);
    EXPECT_EQ(Screen().cursorStart, 3);
    EXPECT_EQ(Screen().cursorEnd, 7);
    EXPECT_EQ(Probe(), (Cell{'#', k.fg, 4}));
  }
}

TEST_F(FrameTest, TogglingTwiceRestoresTheFramesLabel) {
  DrawScreenFrame();
  Cells frame = CellsOf(Screen());
  for (int16_t player : {1, 2}) {
    int row = player == 1 ? 7 : 10;
    // The flag is 0 for MAN and -1 for CPU, so inverting all bits switches between them: ~0 is -1
    // and ~-1 is 0. The cast is there because ~ yields an int.
    Players[player].isComputer = static_cast<int8_t>(~Players[player].isComputer);
    ShowPlayerKind(player);
    EXPECT_EQ(Text(Screen(), row, 55, 57), "CPU");
    Players[player].isComputer = static_cast<int8_t>(~Players[player].isComputer);
    EXPECT_EQ(Players[player].isComputer, 0);
    ShowPlayerKind(player);
  }
  EXPECT_EQ(CellsOf(Screen()), frame);
}

TEST_F(FrameTest, KeyHelpOfEachModeOverEveryOther) {
  const int8_t modes[] = {ModeIdle, ModeSuspended, ModePlaying};
  for (int8_t from : modes) {
    for (int8_t to : modes) {
      SCOPED_TRACE("from mode " + std::to_string(from) + " to " + std::to_string(to));
      BoundPlatform b;
      DrawScreenFrame();
      GameState.mode = from;
      ShowKeyHelp();
      // Starts from the screen with the old panel still on it. The new panel covers all its cells,
      // so any remnant of the old one counts as a mismatch.
      Cells want = CellsOf(Screen());
      PutPanel(want, PanelFor(to));

      GameState.mode = to;
      Locate(nullopt, nullopt, 1, 3, 7);
      // No panel uses colour 12, so text printed without setting its own colour would be caught.
      SetColor(12, 0);
      WriteRecorder rec;
      ShowKeyHelp();

      EXPECT_EQ(CellsOf(Screen()), want);
      // All 90 cells of the panel, each once, top row first, nothing else.
      ASSERT_EQ(rec.writes.size(), 90u);
      // One counter per panel cell, row by row: row 18, column 55 is index 1 * 18 + 2 = 20. The
      // range assertion in the loop must come before the increment, as it keeps the index inside
      // the vector.
      std::vector<int> seen(5 * 18, 0);
      int lastRow = 17;
      for (const auto& w : rec.writes) {
        ASSERT_TRUE(w.row >= 17 && w.row <= 21 && w.col >= 53 && w.col <= 70)
            << w.row << "," << w.col;
        ++seen[(w.row - 17) * 18 + (w.col - 53)];
        EXPECT_GE(w.row, lastRow);
        lastRow = w.row;
      }
      EXPECT_EQ(seen, std::vector<int>(90, 1));
      EXPECT_EQ(GameState.mode, to);
      EXPECT_EQ(Screen().row, 21);
      // One past the panel's last column, 70.
      EXPECT_EQ(Screen().col, 71);
      EXPECT_TRUE(Screen().cursorVisible);
      EXPECT_EQ(Screen().cursorStart, 3);
      EXPECT_EQ(Screen().cursorEnd, 7);
      EXPECT_EQ(Probe(), (Cell{'#', 2, 0}));
    }
  }
}

TEST_F(FrameTest, KeyHelpOfAnUnknownModeDrawsNothing) {
  for (int8_t mode : {int8_t{3}, int8_t{-1}}) {
    GameState.mode = mode;
    WriteRecorder rec;
    ShowKeyHelp();
    // The cast makes the message show a number; a stream would print an int8_t as a character.
    EXPECT_TRUE(rec.writes.empty()) << int(mode);
  }
}

// Uses no fixture, because the whole program runs here from a script of key presses and the screen
// is judged from the last one presented.
TEST(FrameInProgram, TheFirstMenuShowsTheFrameAndTheIdleKeyHelp) {
  platform::scripted::ScriptedFrontEnd fe;
  fe.Pass(1).Tap(kEsc);
  ASSERT_TRUE(RunScript(fe));
  EXPECT_EQ(fe.title, "ZAVRO Othello");
  Cells want = ExpectedFrame();
  // The expected frame leaves rows 17 to 21 blank beside the board, so the key help has to be
  // added before comparing.
  PutPanel(want, kIdlePanel);
  ExpectScreen(fe.lastPresented, want);
  EXPECT_FALSE(fe.lastPresented.cursorVisible);
}

}  // namespace
