// Board squares and disc counts, drawn from the records.
#include "game/records.h"
#include "platform/platform.h"
#include "screen/screen.h"

void DrawCell(const int16_t& row, const int16_t& col) {
  Locate(2 * row + 6, 4 * col + 15);
  switch (Board(row, col)) {
    case CellEmpty:
      // Only the background: the cursor later shows on an empty square in
      // whatever foreground was current when the square was drawn.
      SetColor(std::nullopt, 0);
      PrintText(" ");
      break;
    case CellHint:
      SetColor(10, 0);
      PrintText("\xF9");
      break;
    case CellBlack:
      SetColor(7, 0);
      PrintText("\x01");
      break;
    case CellWhite:
      SetColor(15, 0);
      PrintText("\x02");
      break;
  }
}

void UpdateScores() {
  CountDiscs();
  SetColor(10, 0);
  Locate(7, 67);
  PrintTwoDigits(Players[1].discCount);
  Locate(10, 67);
  PrintTwoDigits(Players[2].discCount);
}
