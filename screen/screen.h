// Everything drawn on the text screen apart from the status lines: the
// static frame, the MAN/CPU labels, the key-help panel, the board squares
// and the disc counts.
#pragma once

#include <cstdint>

// The title, credit line, board coordinates, empty grid and side panel.
// Clears the screen; run once, before anything else is drawn.
void DrawScreenFrame();

// "MAN" or "CPU" for player 1 (row 7) or 2 (row 10), from its isComputer flag.
void ShowPlayerKind(int16_t player);

// The keys of the current mode, rows 17-21, columns 53-70.
void ShowKeyHelp();

// One board square's centre cell, from its code on the board.
void DrawCell(const int16_t& row, const int16_t& col);

// Recounts both players' discs and shows the counts in the side panel.
void UpdateScores();
