// The program-wide records of the game: the board, the two players, the game
// state, the quit flag and the computer's square order. They are plain
// objects, read and written in place by every routine of the game.
#pragma once

#include <array>
#include <cstdint>

// Cell codes of the board. Player p's disc is p + 1, its opponent's 4 - p;
// a code of 1 or less holds no disc.
enum : uint8_t { CellEmpty = 0, CellHint = 1, CellBlack = 2, CellWhite = 3 };

// The 8 x 8 board inside a ring of cells that is never written and always
// reads CellEmpty, so the move rules may look one cell past an edge square.
// Both indices run from -1 to 8, row first.
struct BoardGrid {
  uint8_t cells[10][10];
  uint8_t& operator()(int16_t row, int16_t col) { return cells[row + 1][col + 1]; }
};

struct PlayerRecord {
  int8_t discCount;   // 0..64, as last counted
  int8_t isComputer;  // 0 = MAN, -1 = CPU
};

enum : int8_t { ModeIdle = 0, ModeSuspended = 1, ModePlaying = 2 };

struct GameStateRecord {
  int8_t turn;       // the player to move, 1 or 2
  int8_t passCount;  // consecutive passes
  int8_t mode;       // ModeIdle, ModeSuspended or ModePlaying
  int8_t cursorCol;  // the board cursor of both human sides, 0..7
  int8_t cursorRow;
};

extern BoardGrid Board;
extern PlayerRecord Players[3];  // indexed 1 (BLACK) and 2 (WHITE)
extern GameStateRecord GameState;
extern int8_t QuitRequested;     // 0, or -1 once the user quit from inside a game
extern int8_t MovePriority[64];  // square numbers row * 8 + column

// The computer's order of preference, from the corners to the squares
// diagonally next to a corner, in seven groups:
//   0-3 corners, 4-7 centre four, 8-19 ring around the centre,
//   20-35 edges two or more steps from a corner, 36-51 second ring without
//   the squares diagonally next to a corner, 52-59 edges next to a corner,
//   60-63 diagonally next to a corner.
extern const std::array<int8_t, 64> MovePriorityTable;

// Sets every byte of every record to zero, as they are when the program
// starts.
void ZeroRecords();

// Recounts both players' discs from the board: CellBlack for player 1,
// CellWhite for player 2.
void CountDiscs();
