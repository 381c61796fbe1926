#include "game/rules.h"

#include "game/records.h"
#include "screen/screen.h"

namespace {

// Whether a run of opponent discs starting next to (row, col) in direction
// (dy, dx) is closed by a disc of the mover; if so, n is the distance of the
// closing disc. The first look may land on the ring, which reads CellEmpty.
bool Brackets(int16_t row, int16_t col, int16_t dy, int16_t dx, uint8_t mover, uint8_t opponent,
              int16_t& n) {
  if (Board(row + dy, col + dx) != opponent) return false;
  n = 2;
  for (;;) {
    uint8_t code = Board(row + n * dy, col + n * dx);
    if (code == mover) return true;
    if (code <= CellHint) return false;
    ++n;
    int16_t r = row + n * dy;
    int16_t c = col + n * dx;
    if (r < 0 || r > 7 || c < 0 || c > 7) return false;
  }
}

// Calls visit(dy, dx) for the eight directions: up-left, up, up-right,
// left, right, down-left, down, down-right.
template <class Visit>
void ForEachDirection(Visit visit) {
  for (int16_t dy = -1; dy <= 1; ++dy) {
    for (int16_t dx = -1; dx <= 1; ++dx) {
      if (dy == 0 && dx == 0) dx = 1;
      visit(dy, dx);
    }
  }
}

uint8_t MoverCode() { return static_cast<uint8_t>(GameState.turn + 1); }
uint8_t OpponentCode() { return static_cast<uint8_t>(4 - GameState.turn); }

}  // namespace

void SetUpNewGame() {
  Players[1].discCount = 2;
  Players[2].discCount = 2;
  GameState.turn = 1;
  GameState.passCount = 0;
  for (int16_t row = 0; row <= 7; ++row) {
    for (int16_t col = 0; col <= 7; ++col) {
      bool centre = (row == 3 || row == 4) && (col == 3 || col == 4);
      Board(row, col) = static_cast<uint8_t>(centre ? 3 - (row + col) % 2 : CellEmpty);
      DrawCell(row, col);
    }
  }
}

int16_t MarkLegalMoves() {
  uint8_t mover = MoverCode();
  uint8_t opponent = OpponentCode();
  int16_t count = 0;
  for (int16_t row = 0; row <= 7; ++row) {
    for (int16_t col = 0; col <= 7; ++col) {
      if (Board(row, col) > CellHint) continue;
      int16_t ok = 0;
      ForEachDirection([&](int16_t dy, int16_t dx) {
        int16_t n;
        if (Brackets(row, col, dy, dx, mover, opponent, n)) ok = 1;
      });
      count += ok;
      Board(row, col) = static_cast<uint8_t>(ok);
      DrawCell(row, col);
    }
  }
  return count;
}

void PlaceDisc(const int16_t& row, const int16_t& col) {
  uint8_t mover = MoverCode();
  uint8_t opponent = OpponentCode();
  Board(row, col) = mover;
  DrawCell(row, col);
  ForEachDirection([&](int16_t dy, int16_t dx) {
    int16_t n;
    if (!Brackets(row, col, dy, dx, mover, opponent, n)) return;
    for (int16_t i = 1; i <= n - 1; ++i) {
      int16_t r = row + i * dy;
      int16_t c = col + i * dx;
      Board(r, c) = mover;
      DrawCell(r, c);
    }
  });
}
