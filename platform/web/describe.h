// The screen in words, for screen readers: what a sighted player reads off
// the 80 x 25 cells, taken from the cells alone (the web page sees nothing
// else of the game).
//
// Describe() reads the board's 64 squares, the side panel and the key help
// from where the game draws them; Announcement() says what changed between
// two descriptions, in the screen's own words: a toggled player ("Player 2
// CPU"), a move and the discs it turned, the counts, the status lines, and
// the square the cursor moved to ("D3, empty, a legal move").
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/frontend.h"

namespace platform::web {

enum class Square { Empty, Legal, Black, White };

struct ScreenWords {
  std::array<Square, 64> squares{};  // row by row, A1 first
  // The square under the shown cursor, when the cursor is on the board.
  std::optional<int> cursor;
  std::array<std::string, 2> kinds;    // "MAN" or "CPU" (player 1, player 2)
  std::array<std::string, 2> counts;   // the disc counts as shown ("" before a game)
  std::string status;                  // both status lines, blanks collapsed
  std::array<std::string, 5> keyHelp;  // "Enter: Start", "" for a blank row
};

ScreenWords Describe(const platform::TextScreen& screen);

// "D3": the square's name as on the board's edges (A-H, 1-8).
std::string SquareName(int square);
// "D3 empty, a legal move", "E4 black": a square of the board as read.
std::string SquareText(const ScreenWords& words, int square);
// "Player 1 BLACK MAN, Score 2", "Player 2 WHITE CPU".
std::string PlayerText(const ScreenWords& words, int player);

// What a listener must hear to get from before to after: text is empty
// when nothing they would notice changed; passing when only the cursor
// moved, so that where it moved next may be told instead.
struct Told {
  std::string text;
  bool passing = false;
};
Told Announcement(const ScreenWords& before, const ScreenWords& after);

}  // namespace platform::web
