// The keys of a whole human-against-human game for the end-to-end tests
// (terminal, console, web), played by the tests' reference Othello
// (tests/othello_model.h):
//
//   zavro-game-script STRATEGY1 STRATEGY2
//
// Each player picks its square by a fixed strategy: "first" is the first
// legal square in row-major order (A1, B1, ..., H8), "last" the last one.
// The cursor is shared by both players, starts on A1 and takes the shortest
// way to the chosen square, wrapping round the board's edges.
//
// One line per step: the tmux key names to send, a tab, and what the game
// then waits at: "turn" (a human's turn), "press" (a pass's "Press any
// key.") or "over" (the last step: the game is over). What the screen must
// show after each step comes from the game itself on the scripted front end
// (zavro-screen-expect with the keys so far).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/othello_model.h"

namespace {

using othello_model::Square;

// The cursor keys from one square to another, the short way round.
std::string Walk(Square from, Square to) {
  std::string keys;
  auto add = [&keys](const char* key, int times) {
    for (int i = 0; i < times; ++i) {
      if (!keys.empty()) keys += ' ';
      keys += key;
    }
  };
  int dc = (to.col - from.col + 8) % 8, dr = (to.row - from.row + 8) % 8;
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s first|last first|last\n", argv[0]);
    return 2;
  }
  const bool pickLast[3] = {false, std::strcmp(argv[1], "last") == 0,
                            std::strcmp(argv[2], "last") == 0};
  othello_model::Game game;
  Square cursor;
  int passes = 0;
  std::string keys = "Enter";  // from the menu
  for (;;) {
    int count1 = game.Count(1), count2 = game.Count(2);
    if (count1 + count2 > 63 || passes > 1 || count1 == 0 || count2 == 0) {
      std::printf("%s\tover\n", keys.c_str());
      return 0;
    }
    std::vector<Square> legal = game.Legal();
    if (legal.empty()) {
      ++passes;
      game.Pass();
      if (passes == 1) {
        // Any key goes on (and is then ignored by the next turn's key loop).
        std::printf("%s\tpress\n", keys.c_str());
        keys.assign(1, 'x');
      }
      continue;
    }
    passes = 0;
    std::printf("%s\tturn\n", keys.c_str());
    Square to = pickLast[game.turn] ? legal.back() : legal.front();
    keys = Walk(cursor, to);
    keys += keys.empty() ? "" : " ";
    keys += game.turn == 1 ? "z" : "Z";  // both spellings place a disc
    game.Play(to);
    cursor = to;
  }
}
