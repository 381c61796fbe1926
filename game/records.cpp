/*
 * Defines the game's shared records and counts the discs on the board.
 */
#include "game/records.h"

#include <cstring>

BoardGrid Board;
PlayerRecord Players[3];
GameStateRecord GameState;
int8_t QuitRequested;
int8_t MovePriority[64];

const std::array<int8_t, 64> MovePriorityTable = {
    0,  7,  56, 63,                                                  // corners
    27, 28, 35, 36,                                                  // centre four
    18, 19, 20, 21, 26, 29, 34, 37, 42, 43, 44, 45,                  // ring around the centre
    2,  3,  4,  5,  16, 23, 24, 31, 32, 39, 40, 47, 58, 59, 60, 61,  // far edges
    10, 11, 12, 13, 17, 22, 25, 30, 33, 38, 41, 46, 50, 51, 52, 53,  // second ring
    1,  6,  8,  15, 48, 55, 57, 62,                                  // edges next to a corner
    9,  14, 49, 54,                                                  // diagonally next to a corner
};

// Clears the ring around the board as well, so cells one step past an edge read CellEmpty from
// here on.
void ZeroRecords() {
  std::memset(&Board, 0, sizeof Board);
  std::memset(Players, 0, sizeof Players);
  std::memset(&GameState, 0, sizeof GameState);
  QuitRequested = 0;
  std::memset(MovePriority, 0, sizeof MovePriority);
}

void CountDiscs() {
  Players[1].discCount = 0;
  Players[2].discCount = 0;
  for (int16_t row = 0; row <= 7; ++row) {
    for (int16_t col = 0; col <= 7; ++col) {
      // A cell code less one is the player's index: CellBlack 2 gives 1, CellWhite 3 gives 2.
      // CellEmpty gives -1 and CellHint 0, so the test below keeps both out of Players.
      int16_t k = static_cast<int16_t>(Board(row, col) - 1);
      if (k > 0) ++Players[k].discCount;
    }
  }
}
