// Computes a whole human-against-human game for the terminal end-to-end
// tests: the keys to type and what the screen must show after each step.
// It plays by the tests' reference Othello (tests/othello_model.h, not the
// game's code), so the real program is checked against it.
//
//   zavro_term_game_script STRATEGY1 STRATEGY2
//
// Each player picks its square by a fixed strategy: "first" is the first
// legal square in row-major order (A1, B1, ..., H8), "last" the last one.
// The cursor is shared by both players, starts on A1 and takes the shortest
// way to the chosen square, wrapping round the board's edges.
//
// One line per step, tab-separated:
//   KEYS  COUNT1  COUNT2  ROW12  ROW13  CURSOR  GRID6 GRID8 ... GRID20
// KEYS are tmux key names to send; the rest is the screen once the program
// has acted on them and waits again: the two disc counts, columns 55-68 of
// rows 12 and 13, the cursor square as "ROW COL" (screen row and column,
// 1-based) or "-" when it is hidden, and columns 13-45 of the eight square
// rows. The last step ends with the result on row 13.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/othello_model.h"

namespace {

using othello_model::Square;

// The discs, and the hint dots of the side to move.
struct Board {
  othello_model::Game discs;
  std::vector<Square> hints;
  int Count(int player) const { return discs.Count(player); }
  bool IsHint(Square s) const {
    for (Square h : hints)
      if (h == s) return true;
    return false;
  }
};

// Marks the legal squares of player as hints, clears the others; returns them
// in row-major order.
std::vector<Square> Mark(Board& b, int player) {
  b.hints = b.discs.Legal(player);
  return b.hints;
}

// Columns 13-45 of the screen row of board row r.
std::string GridRow(const Board& b, int r) {
  std::string s = "║";
  for (int c = 0; c < 8; ++c) {
    const char* glyph = " ";
    if (b.IsHint({r, c})) glyph = "∙";
    if (b.discs.cell[r][c] == 1) glyph = "☺";
    if (b.discs.cell[r][c] == 2) glyph = "☻";
    s += std::string(" ") + glyph + " ";
    s += c < 7 ? "│" : "║";
  }
  return s;
}

// The cursor keys from (r, c) to (tr, tc), the short way round.
std::string Walk(int r, int c, int tr, int tc) {
  std::string keys;
  auto add = [&keys](const char* key, int times) {
    for (int i = 0; i < times; ++i) {
      if (!keys.empty()) keys += ' ';
      keys += key;
    }
  };
  int dc = (tc - c + 8) % 8, dr = (tr - r + 8) % 8;
  if (dc <= 4)
    add("Right", dc);
  else
    add("Left", 8 - dc);
  if (dr <= 4)
    add("Down", dr);
  else
    add("Up", 8 - dr);
  return keys;
}

struct State {
  Board board{};
  int count1 = 2, count2 = 2;
  std::string row12, row13 = std::string(14, ' ');
  bool cursorShown = false;
  int cursorRow = 0, cursorCol = 0;
};

void PrintStep(const std::string& keys, const State& s) {
  std::printf("%s\t%d\t%d\t%s\t%s\t", keys.c_str(), s.count1, s.count2, s.row12.c_str(),
              s.row13.c_str());
  if (s.cursorShown)
    std::printf("%d %d", 2 * s.cursorRow + 6, 4 * s.cursorCol + 15);
  else
    std::printf("-");
  for (int r = 0; r < 8; ++r) std::printf("\t%s", GridRow(s.board, r).c_str());
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s first|last first|last\n", argv[0]);
    return 2;
  }
  bool pickLast[3] = {false, std::strcmp(argv[1], "last") == 0, std::strcmp(argv[2], "last") == 0};

  State s;
  int turn = 1, passes = 0;
  std::string keys = "Enter";  // from the menu

  // Runs the turn loop until it waits for keys again, then prints the step.
  for (;;) {
    s.count1 = s.board.Count(1);
    s.count2 = s.board.Count(2);
    bool over = s.count1 + s.count2 > 63 || passes > 1;
    if (!over && (s.count1 == 0 || s.count2 == 0)) {
      Mark(s.board, turn);  // clears the last hints
      over = true;
    }
    if (over) {
      s.row12 = "  GAME  OVER  ";
      s.row13 = s.count1 > s.count2   ? "Player 1  Win!"
                : s.count1 < s.count2 ? "Player 2  Win!"
                                      : "  Draw  Game  ";
      s.cursorShown = false;
      PrintStep(keys, s);
      return 0;
    }
    std::string who = "Player " + std::to_string(turn) + " ";
    std::vector<Square> legal = Mark(s.board, turn);
    if (legal.empty()) {
      s.row12 = who + " PASS";
      s.cursorShown = false;
      ++passes;
      if (passes == 1) {
        // "Press any key.": the step ends here; any key goes on (and is
        // then ignored by the next turn's key loop).
        s.row13 = "Press any key.";
        PrintStep(keys, s);
        keys = "x";
      }
      turn = 3 - turn;
      continue;
    }
    passes = 0;
    s.row12 = who + "Turn ";
    s.row13 = std::string(14, ' ');
    s.cursorShown = true;
    PrintStep(keys, s);

    Square to = pickLast[turn] ? legal.back() : legal.front();
    keys = Walk(s.cursorRow, s.cursorCol, to.row, to.col);
    keys += keys.empty() ? "" : " ";
    keys += turn == 1 ? "z" : "Z";  // both spellings place a disc
    s.board.discs.Play(to, turn);
    s.cursorRow = to.row;
    s.cursorCol = to.col;
    turn = 3 - turn;
  }
}
