// The rules of Othello on the board, and the computer's choice of move.
// Every square these routines write is drawn again at once.
#pragma once

#include <cstdint>

// The initial position for a new game: both counts 2, BLACK to move, no
// passes, all 64 squares written and drawn.
void SetUpNewGame();

// Marks every legal square of the side to move with CellHint and clears the
// mark from every other empty square; returns how many it marked.
int16_t MarkLegalMoves();

// Puts the mover's disc on (row, col) and turns every line it brackets. The
// square must hold CellHint for the side to move.
void PlaceDisc(const int16_t& row, const int16_t& col);

// Reorders MovePriority within its groups, for a new game.
void ShuffleMovePriority();

// The computer's turn: waits up to a second, then plays the first hinted
// square in MovePriority order, leaves the cursor on it and hands the turn
// over.
void PlayComputerMove();
