// The text-mode screen, keyboard, wait and random-number services that the
// game is written against. These are the only operations the game calls; how
// the screen is shown and where keys come from is up to the front end bound
// with platform::Bind (see frontend.h).
//
// Screen coordinates are 1-based: rows 1..25, columns 1..80. Colours are
// indices 0..15 of the standard text palette. Text is a string of code page
// 437 codes; every code is drawn as its glyph, none as a control code.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

using OptArg = std::optional<int>;

// Every cell becomes a space in the current colours; the print position goes
// to row 1, column 1.
void ClearScreen();

// Colours of later printing; an omitted colour stays as it was.
void SetColor(OptArg fg = std::nullopt, OptArg bg = std::nullopt);

// Moves the print position and changes only what is given: the cursor's
// visibility (1 on, 0 off) and its shape as start and end scan lines on a
// 0..31 scale covering the whole cell.
void Locate(OptArg row = std::nullopt, OptArg column = std::nullopt,
            OptArg cursorVisible = std::nullopt, OptArg cursorStart = std::nullopt,
            OptArg cursorEnd = std::nullopt);

// Writes the characters from the print position in the current colours and
// leaves the position after the last one, or at column 1 of the next row when
// a new line is asked for.
void PrintText(std::string_view text, bool newline = false);

// A whole number right-aligned in two characters, then a new line.
void PrintTwoDigits(int value);

void SetTitle(std::string_view text);

// Removes and returns the oldest key code (a release is the negative of its
// press), or 0 when none is waiting. The codes and their names are in
// platform/kit/keys.h.
int32_t KeyHit();
void ClearKeys();

// Non-zero when a close request arrived since the previous call; the request
// is cleared. Before the first call a close request ends the program at once.
int CloseRequested();

// Waits n seconds, or less if a key is pressed meanwhile.
void SleepSeconds(int seconds);
// Waits until a key is pressed.
void WaitForKey();
// Waits the full time, whatever is pressed.
void Delay(double seconds);

// None of the waits takes a key out of the queue.

void SeedFromClock();
// A uniform real r with 0 <= r < 1.
double RandomUnit();
