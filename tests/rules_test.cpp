// Board cells and disc counts, the move rules and the computer player, on
// small positions written out as pictures, and over many random games
// against an independent Othello checker.
#include "game/rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/records.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "test_support.h"
#include "tests/othello_model.h"

using namespace testing_support;
using platform::Cell;
using platform::Screen;
using std::nullopt;

namespace {

using Square = std::pair<int, int>;  // row, column, both 0..7
using Priority = std::array<int8_t, 64>;

// How a square's centre cell shows each code: the character and, for the
// codes that set it, the foreground (an empty square keeps what was current).
constexpr uint8_t kGlyph[4] = {' ', 249, 1, 2};
// Both tables are indexed by the board code: 0 empty, 1 hint, 2 black, 3 white, so a disc's code
// is its player's number plus 1. The -1 means the code sets no foreground, and checks then skip it
// or expect the colour set before.
constexpr int kGlyphFg[4] = {-1, 10, 7, 15};

// In these pictures '.' is an empty square, '*' a hint, 'X' a black disc and 'O' a white one; the
// first string is row 0.
const BoardPicture kEmptyBoard = {"........", "........", "........", "........",
                                  "........", "........", "........", "........"};
// White stands on (3,3) and (4,4), black on (3,4) and (4,3), the same start as the constructor of
// othello_model::Game.
const BoardPicture kInitial = {"........", "........", "........", "...OX...",
                               "...XO...", "........", "........", "........"};

// Returns a copy, so tests can rotate or swap entries and leave the table itself as it is.
Priority TablePriority() {
  Priority p;
  std::copy(MovePriorityTable.begin(), MovePriorityTable.end(), p.begin());
  return p;
}

// MovePriority is global and shuffles work on it in place, so a test that relies on a certain
// order has to load it first.
void LoadPriority(const Priority& p) { std::copy(p.begin(), p.end(), MovePriority); }

Priority CurrentPriority() {
  Priority p;
  std::copy(std::begin(MovePriority), std::end(MovePriority), p.begin());
  return p;
}

// Every square's centre cell shows its code: the glyph, on 0, and the
// foreground for the codes that set one.
void ExpectSquaresShowBoard() {
  for (int16_t r = 0; r < 8; ++r) {
    for (int16_t c = 0; c < 8; ++c) {
      // The code indexes the four-entry tables above, so the board may hold only 0..3 here.
      uint8_t code = Board(r, c);
      const Cell& cell = SquareCell(r, c);
      EXPECT_EQ(cell.ch, kGlyph[code]) << "square " << r << "," << c;
      EXPECT_EQ(cell.bg, 0) << "square " << r << "," << c;
      if (kGlyphFg[code] >= 0) {
        EXPECT_EQ(cell.fg, kGlyphFg[code]) << "square " << r << "," << c;
      }
    }
  }
}

// The squares that a list of writes drew, in order; fails on a write that
// is not a square's centre cell or does not show the board's code there.
std::vector<Square> DrawnSquares(const WriteRecorder& rec) {
  std::vector<Square> squares;
  // The loop variable must stay a reference: the search for later writes starts at the address
  // just after it inside the vector, which a copy would not have.
  for (const auto& w : rec.writes) {
    // Centre cells lie on screen rows 6, 8 ... 20 and columns 15, 19 ... 43. A write at 12,27
    // passes and maps to square (3,3): (12 - 6) / 2 and (27 - 15) / 4.
    bool centre = w.row >= 6 && w.row <= 20 && w.row % 2 == 0 && w.col >= 15 && w.col <= 43 &&
                  (w.col - 15) % 4 == 0;
    EXPECT_TRUE(centre) << "write at " << w.row << "," << w.col;
    // A write elsewhere has already failed the test; dividing its position down would only name a
    // wrong square.
    if (!centre) continue;
    int r = (w.row - 6) / 2, c = (w.col - 15) / 4;
    squares.emplace_back(r, c);
    EXPECT_EQ(w.cell.bg, 0);
    // The last write of a square shows its final code.
    bool last = std::none_of(&w + 1, rec.writes.data() + rec.writes.size(),
                             [&](const auto& v) { return v.row == w.row && v.col == w.col; });
    // A square may be drawn more than once, and the board holds only its final code, so earlier
    // writes are not compared with it.
    if (last) {
      EXPECT_EQ(w.cell.ch, kGlyph[Board(static_cast<int16_t>(r), static_cast<int16_t>(c))]);
    }
  }
  return squares;
}

// Gives, in row-major order, the squares MarkLegalMoves is expected to redraw. The comparison
// relies on the empty and hint codes being the two lowest, below both discs.
std::vector<Square> NonDiscSquares(const BoardPicture& picture) {
  std::vector<Square> squares;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if (CellFromChar(picture[r][c]) <= CellHint) squares.emplace_back(r, c);
  return squares;
}

// Each test gets a newly bound platform, the priority list in table order and the frame already
// drawn, so nothing a previous test left in the list or on the screen carries over.
class RulesTest : public ::testing::Test {
 protected:
  BoundPlatform bound;
  // Refers into the member above it, which therefore has to be declared first.
  platform::scripted::ScriptedFrontEnd& fe = bound.fe;
  void SetUp() override {
    LoadPriority(TablePriority());
    DrawScreenFrame();
  }
  // The colours of the next print, read back from a cell printed at (25, 80).
  static Cell Probe() {
    // Moves the print position and overwrites the cell at (25, 80), so tests check the position
    // and the recorded writes before they probe.
    Locate(25, 80);
    PrintText("#");
    return Screen().At(25, 80);
  }
};

// ---- DrawCell ----------------------------------------------------------

TEST_F(RulesTest, DrawCellShowsEachCodeOnEverySquare) {
  for (uint8_t code = 0; code < 4; ++code) {
    for (int16_t r = 0; r < 8; ++r) {
      for (int16_t c = 0; c < 8; ++c) {
        SCOPED_TRACE("code " + std::to_string(code) + " square " + std::to_string(r) + "," +
                     std::to_string(c));
        // Sets the code directly, without drawing, so the single write recorded below comes from
        // DrawCell alone.
        Board(r, c) = code;
        // 13 on 5 is a pair that no code uses: a background of 0 must then come from DrawCell, and
        // a 13 that remains shows that the empty square set no foreground.
        SetColor(13, 5);
        // A visible cursor with the unusual shape 3..7 makes any change DrawCell might make to it
        // show up in the checks below.
        Locate(nullopt, nullopt, 1, 3, 7);
        WriteRecorder rec;
        DrawCell(r, c);
        uint8_t fg = kGlyphFg[code] >= 0 ? static_cast<uint8_t>(kGlyphFg[code]) : 13;
        ASSERT_EQ(rec.writes.size(), 1u);
        EXPECT_EQ(rec.writes[0].row, SquareScreenRow(r));
        EXPECT_EQ(rec.writes[0].col, SquareScreenCol(c));
        EXPECT_EQ(rec.writes[0].cell, (Cell{kGlyph[code], fg, 0}));
        EXPECT_EQ(Screen().row, SquareScreenRow(r));
        // Printing one character moves the position one column on.
        EXPECT_EQ(Screen().col, SquareScreenCol(c) + 1);
        EXPECT_TRUE(Screen().cursorVisible);
        EXPECT_EQ(Screen().cursorStart, 3);
        EXPECT_EQ(Screen().cursorEnd, 7);
        EXPECT_EQ(Probe(), (Cell{'#', fg, 0}));
      }
    }
  }
}

TEST_F(RulesTest, AnEmptySquareTakesTheForegroundOfWhatWasDrawnBefore) {
  LoadBoard({"*.O.X...", "........", "........", "........", "........", "........", "........",
             "........"});
  SetColor(2, 0);
  // The left-to-right order matters, since each empty square inherits from the last drawn square
  // that set a colour. Column 7 still gets 7 from the black disc in column 4, across the empty
  // columns between.
  for (int16_t c = 0; c < 8; ++c) DrawCell(0, c);
  EXPECT_EQ(SquareCell(0, 1), (Cell{' ', 10, 0}));  // after a hint
  EXPECT_EQ(SquareCell(0, 3), (Cell{' ', 15, 0}));  // after a white disc
  EXPECT_EQ(SquareCell(0, 5), (Cell{' ', 7, 0}));   // after a black disc
  EXPECT_EQ(SquareCell(0, 7), (Cell{' ', 7, 0}));
}

// ---- UpdateScores ------------------------------------------------------

TEST_F(RulesTest, UpdateScoresRecountsThenPrintsBothCounts) {
  // The split board adds up to 8 + 4 + 8 + 8 + 1 = 29 black and 8 + 4 + 8 + 8 + 7 = 35 white. The
  // boards with one-digit counts check the leading blank, and those with hints check that a hint
  // is not counted as a disc.
  const struct {
    const char* what;
    BoardPicture board;
    int black, white;
    const char* shown1;
    const char* shown2;
  } cases[] = {
      {"initial position with hints",
       {"........", "........", "...*....", "..*OX...", "...XO*..", "....*...", "........",
        "........"},
       2,
       2,
       " 2",
       " 2"},
      {"empty board", kEmptyBoard, 0, 0, " 0", " 0"},
      {"full board, all black",
       {"XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX",
        "XXXXXXXX"},
       64,
       0,
       "64",
       " 0"},
      {"full board, split",
       {"XXXXXXXX", "OOOOOOOO", "XOXOXOXO", "XXXXXXXX", "OOOOOOOO", "XXXXXXXX", "OOOOOOOO",
        "XOOOOOOO"},
       29,
       35,
       "29",
       "35"},
      {"ten and nine",
       {"XXXXXXXX", "XX*.....", "OOOOOOOO", "O*......", "********", "........", "........",
        "........"},
       10,
       9,
       "10",
       " 9"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    LoadBoard(k.board);
    // Wrong counts to start from: an update that added to the old values instead of recounting
    // would not reach the expected ones.
    Players[1].discCount = 50;
    Players[2].discCount = 7;
    SetColor(5, 3);
    int atFirstWrite1 = -1, atFirstWrite2 = -1;
    std::vector<WriteRecorder::Write> writes;
    // The observer runs on each cell write, so the counts it copies at the first write are those
    // that held when printing began. The -1 values remain if nothing is written.
    platform::SetWriteObserver([&](int row, int col, Cell cell) {
      if (writes.empty()) {
        atFirstWrite1 = Players[1].discCount;
        atFirstWrite2 = Players[2].discCount;
      }
      writes.push_back({row, col, cell});
    });
    UpdateScores();
    // The observer refers to locals of this loop pass, so it has to be taken off before they go
    // out of scope.
    platform::SetWriteObserver(nullptr);

    EXPECT_EQ(Players[1].discCount, k.black);
    EXPECT_EQ(Players[2].discCount, k.white);
    // Both counts were complete before anything was printed.
    EXPECT_EQ(atFirstWrite1, k.black);
    EXPECT_EQ(atFirstWrite2, k.white);
    // Exactly columns 67-68 of rows 7 and 10, in 10 on 0.
    ASSERT_EQ(writes.size(), 4u);
    const int rows[] = {7, 7, 10, 10}, cols[] = {67, 68, 67, 68};
    // The two texts joined give one expected character per write: for 10 and 9 they are '1', '0',
    // ' ', '9'.
    const std::string shown = std::string(k.shown1) + k.shown2;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(writes[i].row, rows[i]);
      EXPECT_EQ(writes[i].col, cols[i]);
      EXPECT_EQ(writes[i].cell, (Cell{static_cast<uint8_t>(shown[i]), 10, 0}));
    }
    EXPECT_EQ(Text(Screen(), 7, 58, 70), Cp437("   Score ") + k.shown1 + Cp437(" ║"));
    EXPECT_EQ(Text(Screen(), 10, 58, 70), Cp437("   Score ") + k.shown2 + Cp437(" ║"));
    // The second count is printed on row 10, and printing two digits ends at the start of the next
    // row.
    EXPECT_EQ(Screen().row, 11);
    EXPECT_EQ(Screen().col, 1);
    EXPECT_EQ(Probe(), (Cell{'#', 10, 0}));
    EXPECT_EQ(BoardRows(), PictureRows(k.board));
  }
}

// ---- SetUpNewGame ------------------------------------------------------

TEST_F(RulesTest, SetUpNewGameResetsTheBoardAndOnlyWhatItShould) {
  // What an earlier game may have left: discs, hints, passes, player 2 to move.
  LoadBoard({"XO*XO*XO", "OOOOOOOO", "*X*X*X*X", "XXXXXXXX", "OOOO*...", "........", "..*..XO.",
             "OXOXOXOX"});
  // Disc counts that must be reset to 2, beside player kinds that must survive: player 1 is a
  // computer (-1), player 2 is not (0).
  Players[1] = {40, -1};
  Players[2] = {20, 0};
  GameState = {2, 2, ModePlaying, 6, 5};
  Priority shuffled = TablePriority();
  // Any order other than the table's will do: if a new game restored the table, the comparison
  // with this list below would fail.
  std::swap(shuffled[0], shuffled[3]);
  LoadPriority(shuffled);
  Locate(13, 55, 1, 0, 31);
  // Recording begins only after the leftovers are in place, so the list holds just what
  // SetUpNewGame draws.
  WriteRecorder rec;
  SetUpNewGame();

  EXPECT_EQ(BoardRows(), PictureRows(kInitial));
  EXPECT_TRUE(RingEmpty());
  EXPECT_EQ(Players[1].discCount, 2);
  EXPECT_EQ(Players[2].discCount, 2);
  EXPECT_EQ(Players[1].isComputer, -1);
  EXPECT_EQ(Players[2].isComputer, 0);
  EXPECT_EQ(GameState.turn, 1);
  EXPECT_EQ(GameState.passCount, 0);
  EXPECT_EQ(GameState.mode, ModePlaying);
  EXPECT_EQ(GameState.cursorCol, 6);
  EXPECT_EQ(GameState.cursorRow, 5);
  EXPECT_EQ(QuitRequested, 0);
  EXPECT_EQ(CurrentPriority(), shuffled);
  EXPECT_TRUE(Screen().cursorVisible);

  // All 64 squares drawn once each, A1, B1 ... H8.
  std::vector<Square> all;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) all.emplace_back(r, c);
  // Comparing ordered lists checks three things at once: no square is missed, none is drawn twice,
  // and the order is row by row.
  EXPECT_EQ(DrawnSquares(rec), all);
  ExpectSquaresShowBoard();
}

// ---- MarkLegalMoves ----------------------------------------------------

struct MarkCase {
  const char* what;
  // 1 for black, 2 for white, as in GameState.turn.
  int8_t turn;
  // May hold hints from an earlier marking; they have to count as empty squares and disappear
  // unless they are legal again.
  BoardPicture before;
  BoardPicture after;
  // Both the expected return value and the number of '*' in the after picture; the test checks
  // that these two agree before using the case.
  int16_t count;
};

// Worked through for the first case: from (2,3) downwards comes white on (3,3), then black on
// (4,3), so black may play there. In the last case the run from (0,0) over two white discs meets
// the old hint on (0,3) before the black disc, so nothing is bracketed.
const MarkCase kMarkCases[] = {
    {"initial position, BLACK to move",
     1,
     kInitial,
     {"........", "........", "...*....", "..*OX...", "...XO*..", "....*...", "........",
      "........"},
     4},
    {"initial position, WHITE to move",
     2,
     kInitial,
     {"........", "........", "....*...", "...OX*..", "..*XO...", "...*....", "........",
      "........"},
     4},
    {"after D3: BLACK's hints are recomputed for WHITE",
     2,
     {"........", "........", "...X....", "..*XX...", "...XO*..", "....*...", "........",
      "........"},
     {"........", "........", "..*X*...", "...XX...", "..*XO...", "........", "........",
      "........"},
     3},
    {"a run to the board's edge brackets nothing",
     1,
     {"..OOOOOO", "........", "........", "....X...", "........", "........", "........",
      "........"},
     {"..OOOOOO", "........", "........", "....X...", "........", "........", "........",
      "........"},
     0},
    {"an edge square bracketed in another direction is marked",
     1,
     {"..OOOOOO", ".O......", ".X......", "....X...", "........", "........", "........",
      "........"},
     {".*OOOOOO", ".O......", ".X......", "....X...", "........", "........", "........",
      "........"},
     1},
    {"corners: looks off the board find nothing, along it they bracket",
     2,
     {"........", ".X......", "..O.....", "........", "........", ".....O..", "......X.",
      "........"},
     {"*.......", ".X......", "..O.....", "........", "........", ".....O..", "......X.",
      ".......*"},
     2},
    {"eight directions from one square, one of them a longer run",
     1,
     {"X.X.X...", ".OOO....", "XO.OOX..", ".OOO....", "X.X.X...", "........", "........",
      "........"},
     {"X.X.X...", ".OOO.*..", "XO*OOX..", ".OOO.*..", "X.X.X...", "........", "........",
      "........"},
     3},
    {"own discs next to a square bracket nothing",
     1,
     {"XXO.....", ".XOX....", "O.......", "........", "........", "........", "........",
      "........"},
     {"XXO*....", ".XOX....", "O..*....", "........", "........", "........", "........",
      "........"},
     2},
    {"nothing bracketed: every old hint is cleared",
     1,
     {"X*******", "********", "********", "********", "********", "********", "********",
      "*******O"},
     {"X.......", "........", "........", "........", "........", "........", "........",
      ".......O"},
     0},
    {"the side to move has no disc",
     1,
     {"........", ".*......", "..OO....", "...OO...", "....*...", "........", "........",
      "........"},
     {"........", "........", "..OO....", "...OO...", "........", "........", "........",
      "........"},
     0},
    {"the opponent has no disc",
     2,
     {"........", ".*......", "..OO....", "...OO...", "....*...", "........", "........",
      "........"},
     {"........", "........", "..OO....", "...OO...", "........", "........", "........",
      "........"},
     0},
    {"a stale hint ends a run like an empty square",
     1,
     {".OO*X...", "........", "........", "........", "........", "........", "........",
      "........"},
     {".OO.X...", "........", "........", "........", "........", "........", "........",
      "........"},
     0},
};

TEST_F(RulesTest, MarkLegalMovesMarksExactlyTheBracketedSquares) {
  for (const MarkCase& k : kMarkCases) {
    SCOPED_TRACE(k.what);
    // Guards against a slip in the test data itself, which would otherwise look like a failure of
    // the game's rules.
    int hints = 0;
    for (std::string_view row : k.after)
      hints += static_cast<int>(std::count(row.begin(), row.end(), '*'));
    ASSERT_EQ(hints, k.count) << "the case's own picture";

    LoadBoard(k.before);
    // Marking does not redraw discs, so they have to be on the screen beforehand or the comparison
    // of screen and board at the end would fail.
    for (int16_t r = 0; r < 8; ++r)
      for (int16_t c = 0; c < 8; ++c) DrawCell(r, c);
    GameState.turn = k.turn;
    // The pass count and disc counts are arbitrary values that marking must leave alone; the
    // checks after the call look for them again.
    GameState.passCount = 1;
    Players[1].discCount = 11;
    Players[2].discCount = 12;
    SetColor(2, 0);
    // Created after the initial drawing, so that only the writes of the marking are recorded.
    WriteRecorder rec;
    EXPECT_EQ(MarkLegalMoves(), k.count);
    EXPECT_EQ(BoardRows(), PictureRows(k.after));
    // Every empty or hinted square is redrawn, in row-major order; discs are not.
    EXPECT_EQ(DrawnSquares(rec), NonDiscSquares(k.before));
    ExpectSquaresShowBoard();
    EXPECT_TRUE(RingEmpty());
    EXPECT_EQ(GameState.turn, k.turn);
    EXPECT_EQ(GameState.passCount, 1);
    EXPECT_EQ(Players[1].discCount, 11);
    EXPECT_EQ(Players[2].discCount, 12);

    // Marking again finds the same squares: its own marks change nothing.
    EXPECT_EQ(MarkLegalMoves(), k.count);
    EXPECT_EQ(BoardRows(), PictureRows(k.after));
  }
}

// ---- PlaceDisc ---------------------------------------------------------

struct PlaceCase {
  const char* what;
  int8_t turn;
  BoardPicture before;
  // The square to play; it must carry a '*' in the before picture, as the test asserts.
  int16_t row, col;
  BoardPicture after;
  // The placed disc comes first, then the turned discs by direction, from up-left row by row to
  // down-right, and within a direction from the nearest outwards.
  std::vector<Square> drawn;  // in order
};

// The directions case plays (2,2): the row above is turned from left to right, then (2,1), then
// the longer run (2,3), (2,4) that ends at black on (2,5), and last the row below.
const PlaceCase kPlaceCases[] = {
    {"BLACK on D3 from the initial position: the other hints stay",
     1,
     {"........", "........", "...*....", "..*OX...", "...XO*..", "....*...", "........",
      "........"},
     2,
     3,
     {"........", "........", "...X....", "..*XX...", "...XO*..", "....*...", "........",
      "........"},
     {{2, 3}, {3, 3}}},
    {"WHITE answers on C3",
     2,
     {"........", "........", "..*X*...", "...XX...", "..*XO...", "........", "........",
      "........"},
     2,
     2,
     {"........", "........", "..OX*...", "...OX...", "..*XO...", "........", "........",
      "........"},
     {{2, 2}, {3, 3}}},
    {"flips follow the directions' order, nearest square first",
     1,
     {"........", "........", "..*OOX..", "...O....", "....X...", "........", "........",
      "........"},
     2,
     2,
     {"........", "........", "..XXXX..", "...X....", "....X...", "........", "........",
      "........"},
     {{2, 2}, {2, 3}, {2, 4}, {3, 3}}},
    {"all eight directions",
     1,
     {"X.X.X...", ".OOO.*..", "XO*OOX..", ".OOO.*..", "X.X.X...", "........", "........",
      "........"},
     2,
     2,
     {"X.X.X...", ".XXX.*..", "XXXXXX..", ".XXX.*..", "X.X.X...", "........", "........",
      "........"},
     {{2, 2}, {1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 3}, {2, 4}, {3, 1}, {3, 2}, {3, 3}}},
    {"an own neighbour and a run to the edge turn nothing",
     1,
     {"X*OOOOOO", ".OX.....", ".X.O....", "....X...", "........", "........", "........",
      "........"},
     0,
     1,
     {"XXOOOOOO", ".XX.....", ".X.O....", "....X...", "........", "........", "........",
      "........"},
     {{0, 1}, {1, 1}}},
    {"WHITE in a corner",
     2,
     {"*XXXXXO.", "X.......", "X.......", "O.......", "........", "........", "........",
      "........"},
     0,
     0,
     {"OOOOOOO.", "O.......", "O.......", "O.......", "........", "........", "........",
      "........"},
     {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 0}, {2, 0}}},
};

TEST_F(RulesTest, PlaceDiscSetsTheDiscAndTurnsEveryBracketedLine) {
  for (const PlaceCase& k : kPlaceCases) {
    SCOPED_TRACE(k.what);
    // PlaceDisc is tested only on hinted squares; a case whose picture has no hint there is a
    // mistake in the data and stops the test.
    ASSERT_EQ(k.before[k.row][k.col], '*') << "the case's own picture";
    LoadBoard(k.before);
    for (int16_t r = 0; r < 8; ++r)
      for (int16_t c = 0; c < 8; ++c) DrawCell(r, c);
    GameState.turn = k.turn;
    GameState.passCount = 1;
    Players[1].discCount = 5;
    Players[2].discCount = 6;
    // Local copies that a call could change, unlike the constant case data; the checks after the
    // call show that PlaceDisc left both as they were.
    int16_t row = k.row, col = k.col;
    WriteRecorder rec;
    PlaceDisc(row, col);
    EXPECT_EQ(row, k.row);
    EXPECT_EQ(col, k.col);
    EXPECT_EQ(BoardRows(), PictureRows(k.after));
    EXPECT_EQ(DrawnSquares(rec), k.drawn);
    ExpectSquaresShowBoard();
    EXPECT_TRUE(RingEmpty());
    // PlaceDisc does not pass the turn on or recount the discs. Callers switch the turn
    // themselves, and UpdateScores does the counting.
    EXPECT_EQ(GameState.turn, k.turn);
    EXPECT_EQ(GameState.passCount, 1);
    EXPECT_EQ(Players[1].discCount, 5);
    EXPECT_EQ(Players[2].discCount, 6);
  }
}

TEST_F(RulesTest, TheFirstMovesOfAGame) {
  SetUpNewGame();
  EXPECT_EQ(MarkLegalMoves(), 4);
  EXPECT_EQ(BoardRows(), PictureRows({"........", "........", "...*....", "..*OX...", "...XO*..",
                                      "....*...", "........", "........"}));
  ExpectSquaresShowBoard();

  int16_t row = 2, col = 3;
  PlaceDisc(row, col);
  // Needed before the next marking, since PlaceDisc leaves the turn with black and MarkLegalMoves
  // works for the side in GameState.turn.
  GameState.turn = 2;
  // Until the next marking the old hints still show as green dots.
  for (Square s : {Square{3, 2}, Square{4, 5}, Square{5, 4}})
    EXPECT_EQ(SquareCell(s.first, s.second), (Cell{249, 10, 0}));
  EXPECT_EQ(SquareCell(2, 3), (Cell{1, 7, 0}));
  EXPECT_EQ(SquareCell(3, 3), (Cell{1, 7, 0}));

  // White's three squares include (2,2) and (2,4), which were no hints before, while (4,5) and
  // (5,4) lose theirs: the marking starts over instead of adding to the old one.
  EXPECT_EQ(MarkLegalMoves(), 3);
  EXPECT_EQ(BoardRows(), PictureRows({"........", "........", "..*X*...", "...XX...", "..*XO...",
                                      "........", "........", "........"}));
  ExpectSquaresShowBoard();
  EXPECT_TRUE(RingEmpty());
}

// ---- ShuffleMovePriority -----------------------------------------------

// The shuffle as described: 200 rounds over the six groups in index order,
// two draws per group, the entries at the two drawn indices swapped.
Priority ReferenceShuffle(Priority list, const std::vector<double>& draws, size_t& next) {
  // Each pair is a first index and a size. Indices 4 to 7 belong to no group, so those entries
  // never move.
  const int groups[6][2] = {{0, 4}, {8, 12}, {20, 16}, {36, 16}, {52, 8}, {60, 4}};
  // 200 rounds of six groups with two draws each use 2400 numbers. The caller's position in the
  // list moves along with them, so a second call goes on where the first ended.
  for (int round = 0; round < 200; ++round) {
    for (const auto& g : groups) {
      // For the group {8, 12} a draw of 0.5 gives 8 + 6 = 14, 0.0 gives 8, and the largest number
      // below 1 gives 8 + 11 = 19, the group's last index. If both draws give the same index the
      // swap changes nothing.
      int a = g[0] + static_cast<int>(std::floor(draws.at(next++) * g[1]));
      int b = g[0] + static_cast<int>(std::floor(draws.at(next++) * g[1]));
      std::swap(list[a], list[b]);
    }
  }
  return list;
}

// Random numbers with the extremes and exact group boundaries mixed in.
std::vector<double> MakeFeed(size_t count, uint32_t seed) {
  // The seed makes the sequence repeatable, so a failing shuffle fails the same way on the next
  // run.
  std::mt19937 gen(seed);
  std::vector<double> feed;
  for (size_t i = 0; i < count; ++i) {
    // Keeps the upper 24 of 32 bits and divides by 2^24, which gives a value from 0 up to but not
    // including 1.
    double r = (gen() >> 8) * (1.0 / 16777216.0);
    if (i % 7 == 3) r = 0.0;
    // Later rules win where several apply: i = 31 matches this one and the one above, and ends up
    // just below 1 instead of 0.
    if (i % 13 == 5) r = std::nextafter(1.0, 0.0);
    if (i % 17 == 9) r = 0.5;
    feed.push_back(r);
  }
  return feed;
}

void ExpectGroupsKept(const Priority& p) {
  const Priority table = TablePriority();
  // The four centre squares hold discs from the start of a game, so they are never chosen; for
  // instance 27 is 3 * 8 + 3, the square (3,3). The shuffle leaves them at indices 4 to 7.
  EXPECT_EQ(p[4], 27);
  EXPECT_EQ(p[5], 28);
  EXPECT_EQ(p[6], 35);
  EXPECT_EQ(p[7], 36);
  // Seven groups, each from its bound up to but not including the next: the six shuffled ones and
  // the centre at 4 to 7.
  const int bounds[] = {0, 4, 8, 20, 36, 52, 60, 64};
  for (int g = 0; g < 7; ++g) {
    // Sorted contents are compared, so any order within a group passes, but an entry that crossed
    // into another group, was lost or was doubled does not.
    std::multiset<int> got(p.begin() + bounds[g], p.begin() + bounds[g + 1]);
    std::multiset<int> want(table.begin() + bounds[g], table.begin() + bounds[g + 1]);
    EXPECT_EQ(got, want) << "group from index " << bounds[g];
  }
}

TEST_F(RulesTest, ShuffleDrawsTwelveNumbersARoundInOrderAndSwapsWithinGroups) {
  // Enough for two shuffles of 2400 draws, with 50 to spare so that a few draws too many show up
  // as a wrong count and do not run off the end of the feed.
  const std::vector<double> feed = MakeFeed(2 * 2400 + 50, 4242);
  size_t used = 0;
  platform::SetRandomSource([&] { return feed.at(used++); });
  const Priority start = TablePriority();

  ShuffleMovePriority();
  EXPECT_EQ(used, 2400u);
  size_t next = 0;
  const Priority first = ReferenceShuffle(start, feed, next);
  EXPECT_EQ(CurrentPriority(), first);
  ExpectGroupsKept(CurrentPriority());
  const int bounds[] = {0, 4, 8, 20, 36, 52, 60, 64};
  // Group 1, the centre, is left out because it must not change.
  for (int g : {0, 2, 3, 4, 5, 6})  // every shuffled group did change
    EXPECT_FALSE(std::equal(first.begin() + bounds[g], first.begin() + bounds[g + 1],
                            start.begin() + bounds[g]))
        << "group from index " << bounds[g];

  // The next game goes on from the order this one left.
  ShuffleMovePriority();
  EXPECT_EQ(used, 4800u);
  const Priority second = ReferenceShuffle(first, feed, next);
  EXPECT_EQ(CurrentPriority(), second);
  ExpectGroupsKept(CurrentPriority());
  // Applies the second shuffle's draws to the table order. A different result proves that the
  // second call really started from the order left by the first.
  size_t fromTable = 2400;
  EXPECT_NE(CurrentPriority(), ReferenceShuffle(start, feed, fromTable));
}

TEST_F(RulesTest, ShuffleWithTheRealGeneratorKeepsEveryGroup) {
  // SeedFromClock takes its seed from the front end, so this run is repeatable even though it uses
  // the real generator.
  fe.seed = 99;
  SeedFromClock();
  // The list is not reloaded between the rounds, so the groups have to survive twenty shuffles in
  // a row.
  for (int game = 0; game < 20; ++game) {
    ShuffleMovePriority();
    ExpectGroupsKept(CurrentPriority());
  }
}

// ---- PlayComputerMove --------------------------------------------------

// The table order with the ring around the centre (indices 8-19) starting
// at the given square.
Priority RingStartingWith(int8_t square) {
  Priority p = TablePriority();
  // Rotating keeps all twelve entries and their order around the ring, so the groups stay intact.
  // Index 20 is one past the ring; a square not found there would leave the order unchanged.
  std::rotate(p.begin() + 8, std::find(p.begin() + 8, p.begin() + 20, square), p.begin() + 20);
  return p;
}

TEST_F(RulesTest, ComputerWaitsASecondThenTakesTheFirstHintedSquareInListOrder) {
  const struct {
    const char* what;
    Priority order;
    Square chosen;
    BoardPicture after;
  } cases[] = {
      {"table order: D3 before C4, F5 and E6",
       TablePriority(),
       {2, 3},
       {"........", "........", "...X....", "..*XX...", "...XO*..", "....*...", "........",
        "........"}},
      {"E6 first",
       RingStartingWith(44),
       {5, 4},
       {"........", "........", "...*....", "..*OX...", "...XX*..", "....X...", "........",
        "........"}},
      {"F5 first",
       RingStartingWith(37),
       {4, 5},
       {"........", "........", "...*....", "..*OX...", "...XXX..", "....*...", "........",
        "........"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Loaded before the new game, which keeps the list as it is. Square 44 is 5 * 8 + 4, so (5,4)
    // or E6, and 37 is 4 * 8 + 5, so (4,5) or F5.
    LoadPriority(k.order);
    SetUpNewGame();
    // Puts the cursor on a square that is not legal here, so its final position must come from the
    // computer's move.
    GameState.cursorRow = 7;
    GameState.cursorCol = 7;
    MarkLegalMoves();
    // The virtual clock runs on from case to case, so only the difference tells how long this move
    // took.
    double before = fe.Elapsed();
    PlayComputerMove();
    EXPECT_DOUBLE_EQ(fe.Elapsed() - before, 1.0);
    EXPECT_EQ(GameState.cursorRow, k.chosen.first);
    EXPECT_EQ(GameState.cursorCol, k.chosen.second);
    EXPECT_EQ(GameState.turn, 2);
    EXPECT_EQ(BoardRows(), PictureRows(k.after));
    ExpectSquaresShowBoard();
    EXPECT_EQ(CurrentPriority(), k.order);
  }
}

TEST(ComputerWait, AKeyPressOrACloseRequestCutsItShort) {
  const struct {
    const char* what;
    bool press, release, close;
    double waited;
  } cases[] = {
      {"nothing happens", false, false, false, 1.0},
      {"a press at 0.4", true, false, false, 0.4},
      {"a release at 0.4", false, true, false, 1.0},
      {"a close request at 0.4", false, false, true, 0.4},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // A new platform for each case starts the clock at 0 and drops any key or close request left
    // by the case before.
    BoundPlatform b;
    LoadPriority(TablePriority());
    b.fe.Pass(0.4);
    if (k.press) b.fe.Key(90);
    if (k.release) b.fe.Key(-90);
    if (k.close) b.fe.Close();
    // The next event after 0.4 comes only at 5.4, well past the full second, so it cannot end the
    // wait in any of the cases.
    b.fe.Pass(5).Key(13);
    // A close request that arrives before the first call of this function ends the program; after
    // that call it is only reported. It must therefore come before the wait.
    CloseRequested();
    SetUpNewGame();
    MarkLegalMoves();
    double firstDrawAt = -1;
    // Set after the board has been set up and marked, so the first write it sees belongs to the
    // computer's move.
    platform::SetWriteObserver([&](int, int, Cell) {
      if (firstDrawAt < 0) firstDrawAt = b.fe.Elapsed();
    });
    PlayComputerMove();
    platform::SetWriteObserver(nullptr);
    EXPECT_NEAR(b.fe.Elapsed(), k.waited, 1e-9);
    EXPECT_NEAR(firstDrawAt, k.waited, 1e-9);  // it waited first, then moved
    EXPECT_EQ(GameState.turn, 2);              // it moved all the same
    EXPECT_EQ(Board(2, 3), CellBlack);
    // The wait only ends early on a close request and does not consume it, so it is still there to
    // be reported.
    EXPECT_EQ(CloseRequested() != 0, k.close);
    // The key that ended the wait, or arrived during it, stays queued for whoever reads the keys
    // next.
    if (k.press) {
      EXPECT_EQ(KeyHit(), 90);
    }
    if (k.release) {
      EXPECT_EQ(KeyHit(), -90);
    }
  }
}

TEST_F(RulesTest, ComputerTakesCornersFirstAndTheSquaresBesideThemDiagonallyLast) {
  const struct {
    const char* what;
    int8_t turn;
    BoardPicture board;
    // The squares the computer may choose under any shuffle, a subset of all the legal ones. On
    // F2, G2 and H2 only F2 qualifies, as the groups of the list rank it before the other two.
    std::set<Square> allowed;
    std::set<Square> allLegal;
  } cases[] = {
      {"a corner and a square near the centre",
       2,
       {"........", ".X......", "..O.....", "....X...", "....O...", "........", "........",
        "........"},
       {{0, 0}},
       {{0, 0}, {2, 4}}},
      {"F2, G2 and H2: never G2",
       2,
       {"........", "........", ".....XX.", "....OO..", "........", "........", "........",
        "........"},
       {{1, 5}},
       {{1, 5}, {1, 6}, {1, 7}}},
      {"G2 when it is the only square",
       2,
       {"........", "........", ".....X..", "....O...", "........", "........", "........",
        "........"},
       {{1, 6}},
       {{1, 6}}},
      {"one of the initial four, as the shuffles decide",
       1,
       kInitial,
       {{2, 3}, {3, 2}, {4, 5}, {5, 4}},
       {{2, 3}, {3, 2}, {4, 5}, {5, 4}}},
  };
  std::mt19937 gen(7);
  platform::SetRandomSource([&] { return (gen() >> 8) * (1.0 / 16777216.0); });
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::set<Square> chosen;
    // Thirty shuffles give the computer many different orders, so a choice that held only for the
    // table order would come out.
    for (int game = 0; game < 30; ++game) {
      ShuffleMovePriority();
      // The move before changed the board and the turn, so both are set again for each round.
      LoadBoard(k.board);
      GameState.turn = k.turn;
      ASSERT_EQ(MarkLegalMoves(), static_cast<int16_t>(k.allLegal.size()));
      PlayComputerMove();
      // The computer leaves the cursor on the square it played, which is how the test learns its
      // choice.
      Square s{GameState.cursorRow, GameState.cursorCol};
      EXPECT_TRUE(k.allowed.count(s)) << s.first << "," << s.second;
      EXPECT_EQ(Board(static_cast<int16_t>(s.first), static_cast<int16_t>(s.second)), k.turn + 1);
      chosen.insert(s);
    }
    // Where several squares of one group are legal, the shuffles vary the choice.
    if (k.allowed.size() > 1) {
      EXPECT_GT(chosen.size(), 1u);
    }
  }
}

// ---- Random games against an independent checker -------------------------

// The tests' reference Othello, on this file's squares.
struct RefGame : othello_model::Game {
  // Hides the base version and returns a set, so that legal squares can be looked up directly and
  // compared in size with the count from MarkLegalMoves.
  std::set<Square> Legal(int player) const {
    std::set<Square> legal;
    for (othello_model::Square s : Game::Legal(player)) legal.emplace(s.row, s.col);
    return legal;
  }
  // Names the player explicitly and leaves the model's own turn alone; whose move it is comes from
  // GameState throughout.
  void Play(Square s, int player) { Game::Play({s.first, s.second}, player); }
};

// The board holds the checker's discs, and hints exactly on the given squares.
void ExpectBoardMatches(const RefGame& ref, const std::set<Square>& hints) {
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      // A disc takes precedence over a hint, and the model's player number plus 1 is the board
      // code: 1 becomes 2, black.
      int want = ref.cell[r][c] != 0   ? ref.cell[r][c] + 1
                 : hints.count({r, c}) ? CellHint
                                       : CellEmpty;
      EXPECT_EQ(Board(static_cast<int16_t>(r), static_cast<int16_t>(c)), want)
          << "square " << r << "," << c;
    }
  }
}

bool IsCorner(Square s) {
  return (s.first == 0 || s.first == 7) && (s.second == 0 || s.second == 7);
}
// These are (1,1), (1,6), (6,1) and (6,6), the squares that can open a corner to the opponent.
bool IsBesideCornerDiagonally(Square s) {
  return (s.first == 1 || s.first == 6) && (s.second == 1 || s.second == 6);
}

TEST(RandomGames, MoveRulesAgreeWithAnIndependentChecker) {
  const uint32_t seed = 20261220;
  SCOPED_TRACE("seed " + std::to_string(seed));
  BoundPlatform bound;
  std::mt19937 gen(seed);
  platform::SetRandomSource([&] { return (gen() >> 8) * (1.0 / 16777216.0); });
  LoadPriority(TablePriority());
  DrawScreenFrame();
  int totalMoves = 0;
  // Stops at the first failure: once the board and the model disagree, each later move would only
  // report the same trouble again.
  for (int game = 0; game < 300 && !::testing::Test::HasFailure(); ++game) {
    const bool computer = game % 2 == 1;  // every other game the computer chooses
    ShuffleMovePriority();
    SetUpNewGame();
    RefGame ref;
    int passes = 0;
    // Two passes in a row end the game. A full board ends it too, since neither side then has a
    // legal square.
    for (int move = 0; passes < 2 && !::testing::Test::HasFailure(); ++move) {
      SCOPED_TRACE("game " + std::to_string(game) + " move " + std::to_string(move));
      // Read before the move, because PlayComputerMove changes the turn and the model must still
      // be told who played.
      const int player = GameState.turn;
      std::set<Square> legal = ref.Legal(player);
      EXPECT_EQ(MarkLegalMoves(), static_cast<int16_t>(legal.size()));
      ExpectBoardMatches(ref, legal);
      if (legal.empty()) {
        ++passes;
        GameState.turn = static_cast<int8_t>(3 - player);
        continue;
      }
      // Only consecutive passes count, so a move made after one pass starts the count again.
      passes = 0;

      Square chosen;
      if (computer) {
        PlayComputerMove();
        chosen = {GameState.cursorRow, GameState.cursorCol};
        // Works out the expected choice separately: the first entry of the list that the model
        // calls legal. An entry of 19, for example, stands for 19 / 8 = 2 and 19 % 8 = 3, the
        // square (2,3).
        Square first{-1, -1};
        for (int8_t s : MovePriority)
          if (legal.count({s / 8, s % 8})) {
            first = {s / 8, s % 8};
            break;
          }
        EXPECT_EQ(chosen, first);
        if (std::any_of(legal.begin(), legal.end(), IsCorner)) {
          EXPECT_TRUE(IsCorner(chosen));
        }
        // The rule read backwards: such a square may be chosen only when no other kind of square
        // is legal.
        if (IsBesideCornerDiagonally(chosen)) {
          EXPECT_TRUE(std::all_of(legal.begin(), legal.end(), IsBesideCornerDiagonally));
        }
        EXPECT_EQ(GameState.turn, 3 - player);
      } else {
        auto it = legal.begin();
        // A set has no access by index, so the iterator is stepped forward. The set cannot be
        // empty here, as that case was handled as a pass above.
        std::advance(it, gen() % legal.size());
        chosen = *it;
        int16_t row = static_cast<int16_t>(chosen.first), col = static_cast<int16_t>(chosen.second);
        PlaceDisc(row, col);
        EXPECT_EQ(GameState.turn, player);
        // PlaceDisc keeps the turn, so the test hands it over here; in the computer's games
        // PlayComputerMove has already done so.
        GameState.turn = static_cast<int8_t>(3 - player);
      }
      ref.Play(chosen, player);
      // The square just played now holds a disc; what remains in the set are the hints that should
      // still be on the board.
      legal.erase(chosen);
      ExpectBoardMatches(ref, legal);  // the other hints stay until the next marking
      ExpectSquaresShowBoard();
      EXPECT_TRUE(RingEmpty());
      ++totalMoves;
    }
    // The counts are not kept up to date by the moves, so they are recounted once at the end and
    // compared with the model's.
    UpdateScores();
    EXPECT_EQ(Players[1].discCount, ref.Count(1));
    EXPECT_EQ(Players[2].discCount, ref.Count(2));
    ExpectGroupsKept(CurrentPriority());
  }
  // A game has at most 60 moves, so an average above 50 shows that the games were really played
  // out and did not stop after a few moves.
  EXPECT_GT(totalMoves, 300 * 50);
}

}  // namespace
