// Board squares and disc counts, drawn from the records.
#include "game/records.h"
#include "platform/palette.h"
#include "platform/platform.h"
#include "screen/screen.h"

using namespace palette;

void DrawCell(const int16_t& row, const int16_t& col) {
  Locate(SquareScreenRow(row), SquareScreenCol(col));
  switch (Board(row, col)) {
    case CellEmpty:
      // Only the background: the cursor later shows on an empty square in
      // whatever foreground was current when the square was drawn.
      SetColor(std::nullopt, kBlack);
      PrintText(" ");
      break;
    case CellHint:
      SetColor(kLightGreen, kBlack);
      PrintText("\xF9");
      break;
    case CellBlack:
      SetColor(kLightGrey, kBlack);
      PrintText("\x01");
      break;
    case CellWhite:
      SetColor(kWhite, kBlack);
      PrintText("\x02");
      break;
  }
}

void UpdateScores() {
  CountDiscs();
  SetColor(kLightGreen, kBlack);
  Locate(kPlayerRow[1], kScoreCol);
  PrintTwoDigits(Players[1].discCount);
  Locate(kPlayerRow[2], kScoreCol);
  PrintTwoDigits(Players[2].discCount);
}
