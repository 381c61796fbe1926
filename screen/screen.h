// Everything drawn on the text screen apart from the status lines: the
// static frame, the MAN/CPU labels, the key-help panel, the board squares
// and the disc counts.
#pragma once

#include <cstdint>

// Where things are on the screen, in its 1-based rows and columns.

// The title, and the credit line: "Created by ZAVRO", then the maker's web
// address.
constexpr int kTitleRow = 2, kTitleCol = 34;
constexpr int kCreditRow = 24, kCreditCol = 21, kMakerAddressCol = 40;

// The board grid: one 33-character line per row from kGridTopRow to
// kGridBottomRow, from column kGridCol; the two separators with star points.
constexpr int kGridTopRow = 5, kGridBottomRow = 21, kGridCol = 13;
constexpr int kUpperStarRow = 9, kLowerStarRow = 17;
// The column letters above and below the grid, the row numbers left and
// right of it.
constexpr int kLetterRows[2] = {4, 22};
constexpr int kNumberCols[2] = {11, 47};

// The centre cell of board square (row, col), both 0..7.
constexpr int SquareScreenRow(int row) { return 2 * row + 6; }
constexpr int SquareScreenCol(int col) { return 4 * col + 15; }

// Player p's block in the side panel: its kind label (MAN or CPU) and its
// disc count on row kPlayerRow[p].
constexpr int kPlayerRow[3] = {0, 7, 10};
constexpr int kKindCol = 55;
constexpr int kScoreCol = 67;

// The two status lines: whose turn, PASS, GAME OVER and the result,
// suspension and abort on the first; "Press any key." and the result on
// the second. After "Player n " come "Turn " or " PASS", and the cursor
// waits after "Turn ".
constexpr int kStatusRow = 12;
constexpr int kSecondStatusRow = 13;
constexpr int kStatusCol = 55;
constexpr int kTurnWordCol = 64;
constexpr int kAfterTurnCol = 68;

// The cursor's shape as the game sets it: a block over the whole cell.
constexpr int kBlockCursorStart = 0, kBlockCursorEnd = 31;

// The side panel's box (rows kPanelTopRow to kPanelBottomRow) and the
// key-help panel (five rows from kKeyHelpRow) stand in the kPanelWidth
// columns from kPanelCol (53-70).
constexpr int kPanelCol = 53, kPanelWidth = 18;
constexpr int kPanelTopRow = 5, kPanelBottomRow = 14;
constexpr int kKeyHelpRow = 17;

// The title, credit line, board coordinates, empty grid and side panel.
// Clears the screen; run once, before anything else is drawn.
void DrawScreenFrame();

// "MAN" or "CPU" for player 1 or 2, from its isComputer flag.
void ShowPlayerKind(int16_t player);

// The keys of the current mode, rows 17-21, columns 53-70.
void ShowKeyHelp();

// One board square's centre cell, from its code on the board.
void DrawCell(const int16_t& row, const int16_t& col);

// Recounts both players' discs and shows the counts in the side panel.
void UpdateScores();
