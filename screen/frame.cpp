// The static screen frame and the two side-panel routines that keep it
// current: the players' kind labels and the key-help panel.
#include <string>

#include "game/records.h"
#include "platform/palette.h"
#include "platform/platform.h"
#include "screen/screen.h"

using namespace palette;

namespace {

// The maker's web address on the credit line: exactly 21 characters.
constexpr char kMakerAddress[] = "https://zavro.example";
// The array's size counts the closing zero, hence the - 1. Printed from column 40, the address
// ends in column 60.
static_assert(sizeof kMakerAddress - 1 == 21);

// The box-drawing characters of the grid and the side panel.
constexpr unsigned char kDoubleHorizontal = 205, kDoubleVertical = 186;
constexpr unsigned char kDoubleTopLeft = 201, kDoubleTopRight = 187, kDoubleBottomLeft = 200,
                        kDoubleBottomRight = 188;
constexpr unsigned char kSingleHorizontal = 196, kSingleVertical = 179;
// Single lines meeting a double one: ╟ ╢ ╤ ╧; crossings: ┼ ╬.
constexpr unsigned char kJoinLeft = 199, kJoinRight = 182, kJoinTop = 209, kJoinBottom = 207;
constexpr unsigned char kCross = 197, kStarCross = 206;
// The separator under player 1's block is drawn with hyphen-minus, not the
// light line of player 2's: so the screen has it.
constexpr unsigned char kHyphen = '-';

// Inside the side panel's box, between its two edges.
constexpr int kPanelInside = kPanelWidth - 2;

// Codes above 127 do not fit a signed char, so they are held unsigned and become char here.
std::string Repeat(unsigned char code, int times) {
  return std::string(times, static_cast<char>(code));
}

std::string Ch(unsigned char code) { return Repeat(code, 1); }

// A grid line crosses the eight squares of a board row, each three cells
// wide, with a crossing between each two.
constexpr int kSquares = 8, kSquareWidth = 3, kCrossings = kSquares - 1;

// A 33-character grid line: left end, then eight 3-character fills separated
// by the seven given crossings, then the right end.
std::string GridLine(unsigned char left, unsigned char fill,
                     const unsigned char (&cross)[kCrossings], unsigned char right) {
  std::string line = Ch(left);
  for (int i = 0; i < kSquares; ++i) {
    line += Repeat(fill, kSquareWidth);
    line += Ch(i < kCrossings ? cross[i] : right);
  }
  return line;
}

std::string GridRow(int screenRow) {
  constexpr unsigned char T = kJoinTop, B = kJoinBottom, V = kSingleVertical, X = kCross,
                          S = kStarCross;
  const unsigned char top[kCrossings] = {T, T, T, T, T, T, T};
  const unsigned char bottom[kCrossings] = {B, B, B, B, B, B, B};
  const unsigned char bars[kCrossings] = {V, V, V, V, V, V, V};
  const unsigned char plain[kCrossings] = {X, X, X, X, X, X, X};
  const unsigned char stars[kCrossings] = {X, S, X, X, X, S, X};
  if (screenRow == kGridTopRow)
    return GridLine(kDoubleTopLeft, kDoubleHorizontal, top, kDoubleTopRight);
  if (screenRow == kGridBottomRow)
    return GridLine(kDoubleBottomLeft, kDoubleHorizontal, bottom, kDoubleBottomRight);
  if (screenRow % 2 == 0) return GridLine(kDoubleVertical, ' ', bars, kDoubleVertical);
  if (screenRow == kUpperStarRow || screenRow == kLowerStarRow)
    return GridLine(kJoinLeft, kSingleHorizontal, stars, kJoinRight);
  return GridLine(kJoinLeft, kSingleHorizontal, plain, kJoinRight);
}

// Nothing clears the row first, so key and description together must fill all 18 columns of the
// panel, or the end of a longer text would stay. "Enter" has 5 characters and " ... Continue" has
// 13.
void KeyRow(int row, const char* key, const char* description) {
  Locate(row, kPanelCol);
  SetColor(kLightGreen, kBlack);
  PrintText(key);
  SetColor(kGreen, kBlack);
  PrintText(description);
}

void BlankKeyRow(int row) {
  Locate(row, kPanelCol);
  SetColor(kGreen, kBlack);
  PrintText(std::string(kPanelWidth, ' '));
}

}  // namespace

void DrawScreenFrame() {
  SetColor(kWhite, kBlack);
  ClearScreen();
  Locate(kTitleRow, kTitleCol, std::nullopt, kBlockCursorStart, kBlockCursorEnd);
  PrintText("ZAVRO Othello", true);

  Locate(kCreditRow, kCreditCol);
  SetColor(kLightMagenta);
  PrintText("Created by ZAVRO");
  Locate(kCreditRow, kMakerAddressCol);
  SetColor(kLightCyan);
  PrintText(kMakerAddress);

  // The column letters above and below the grid, the row numbers left and
  // right of it.
  SetColor(kLightGreen, kBlack);
  for (int j = 0; j <= 1; ++j) {
    for (int i = 0; i < kSquares; ++i) {
      Locate(kLetterRows[j], SquareScreenCol(i));
      PrintText(Ch(static_cast<unsigned char>('A' + i)));
      Locate(SquareScreenRow(i), kNumberCols[j]);
      PrintText(Ch(static_cast<unsigned char>('1' + i)));
    }
  }

  SetColor(kGreen, kBlack);
  for (int row = kGridTopRow; row <= kGridBottomRow; ++row) {
    Locate(row, kGridCol);
    PrintText(GridRow(row));
  }

  for (int row = kPanelTopRow; row <= kPanelBottomRow; ++row) {
    Locate(row, kPanelCol);
    switch (row) {
      case kPanelTopRow:
        PrintText(Ch(kDoubleTopLeft) + Repeat(kDoubleHorizontal, kPanelInside) +
                  Ch(kDoubleTopRight));
        break;
      case kPlayerRow[1]:
      case kPlayerRow[2]:
        PrintText(Ch(kDoubleVertical) + " ");
        SetColor(kYellow);
        PrintText("MAN");
        SetColor(kGreen);
        PrintText("   Score    " + Ch(kDoubleVertical));
        break;
      case kPlayerRow[1] + 1:
        PrintText(Ch(kJoinLeft) + Repeat(kHyphen, kPanelInside) + Ch(kJoinRight));
        break;
      case kPlayerRow[2] + 1:
        PrintText(Ch(kJoinLeft) + Repeat(kSingleHorizontal, kPanelInside) + Ch(kJoinRight));
        break;
      case kPanelBottomRow:
        PrintText(Ch(kDoubleBottomLeft) + Repeat(kDoubleHorizontal, kPanelInside) +
                  Ch(kDoubleBottomRight));
        break;
      default:
        PrintText(Ch(kDoubleVertical) + Repeat(' ', kPanelInside) + Ch(kDoubleVertical));
        break;
    }
  }

  Locate(kPlayerRow[1] - 1, kKindCol);
  SetColor(kGreen, kBlack);
  PrintText("Player 1 ");
  SetColor(kLightGrey, kBlack);
  PrintText("BLACK");
  Locate(kPlayerRow[2] - 1, kKindCol);
  SetColor(kGreen, kBlack);
  PrintText("Player 2 ");
  SetColor(kWhite, kBlack);
  PrintText("WHITE");
}

// The player must be 1 or 2, as entry 0 of kPlayerRow is no row of the panel. Both words have
// three letters, so each fully covers the other.
void ShowPlayerKind(int16_t player) {
  Locate(kPlayerRow[player], kKindCol);
  if (Players[player].isComputer != 0) {
    SetColor(kBrown);
    PrintText("CPU");
  } else {
    SetColor(kYellow);
    PrintText("MAN");
  }
}

// Each mode handled here writes all five rows, blanking those it has no key for, so no line of the
// previous mode remains. In any other mode the panel stays as it was.
void ShowKeyHelp() {
  int8_t mode = GameState.mode;
  if (mode == ModeIdle || mode == ModeSuspended) {
    KeyRow(kKeyHelpRow, "1", " ...... 1P Toggle");
    KeyRow(kKeyHelpRow + 1, "2", " ...... 2P Toggle");
    if (mode == ModeSuspended) {
      KeyRow(kKeyHelpRow + 2, "Enter", " ... Continue");
      KeyRow(kKeyHelpRow + 3, "R", " ..... Game Reset");
    } else {
      KeyRow(kKeyHelpRow + 2, "Enter", " ...... Start");
      BlankKeyRow(kKeyHelpRow + 3);
    }
    KeyRow(kKeyHelpRow + 4, "ESC", " ......... Quit");
  } else if (mode == ModePlaying) {
    KeyRow(kKeyHelpRow, "Arrow", " ..... Cursor");
    KeyRow(kKeyHelpRow + 1, "Z", " ...... Set Piece");
    BlankKeyRow(kKeyHelpRow + 2);
    BlankKeyRow(kKeyHelpRow + 3);
    KeyRow(kKeyHelpRow + 4, "ESC", " ... Suspension");
  }
}
