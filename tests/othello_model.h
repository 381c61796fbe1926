// Othello as its rules define it, the one reference model of the tests:
// written without the game's board ring or routines, every walk checked
// against the board's edges. Player 1 has the black discs and moves first.
#pragma once

#include <compare>
#include <vector>

namespace othello_model {

struct Square {
  int row = 0, col = 0;  // 0..7
  friend auto operator<=>(const Square&, const Square&) = default;
};

class Game {
 public:
  Game() {
    cell[3][3] = cell[4][4] = 2;
    cell[3][4] = cell[4][3] = 1;
  }

  // The discs: 0 none, else the player whose disc it is.
  int cell[8][8] = {};
  int turn = 1;  // whose move it is, for Play(s) and Pass()

  static bool Inside(int r, int c) { return r >= 0 && r < 8 && c >= 0 && c < 8; }

  // The discs that player's disc on s turns over: none where s is taken or
  // brackets nothing.
  std::vector<Square> Flips(Square s, int player) const {
    std::vector<Square> flips;
    if (cell[s.row][s.col] != 0) return flips;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (dy == 0 && dx == 0) continue;
        std::vector<Square> run;
        int y = s.row + dy, x = s.col + dx;
        while (Inside(y, x) && cell[y][x] == 3 - player) {
          run.push_back({y, x});
          y += dy;
          x += dx;
        }
        if (!run.empty() && Inside(y, x) && cell[y][x] == player)
          flips.insert(flips.end(), run.begin(), run.end());
      }
    }
    return flips;
  }

  bool IsLegal(Square s, int player) const { return !Flips(s, player).empty(); }
  bool IsLegal(Square s) const { return IsLegal(s, turn); }

  // player's legal squares in reading order.
  std::vector<Square> Legal(int player) const {
    std::vector<Square> legal;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (IsLegal({r, c}, player)) legal.push_back({r, c});
    return legal;
  }
  std::vector<Square> Legal() const { return Legal(turn); }

  // player's disc on s, with every bracketed line turned.
  void Play(Square s, int player) {
    for (Square f : Flips(s, player)) cell[f.row][f.col] = player;
    cell[s.row][s.col] = player;
  }
  // The same for the side to move, whose turn it then no longer is.
  void Play(Square s) {
    Play(s, turn);
    Pass();
  }
  void Pass() { turn = 3 - turn; }

  int Count(int player) const {
    int n = 0;
    for (const auto& row : cell)
      for (int v : row) n += v == player;
    return n;
  }
};

}  // namespace othello_model
