// Everything drawn on the text screen apart from the status lines: the
// static frame, the MAN/CPU labels, the key-help panel, the board squares
// and the disc counts.
#pragma once

#include <cstdint>

// Where things are on the screen, in its 1-based rows and columns.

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

// The side panel (rows 5-14) and the key-help panel (five rows from
// kKeyHelpRow) stand in columns 53-70.
constexpr int kPanelCol = 53;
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
