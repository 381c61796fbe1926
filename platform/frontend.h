// What a front end (a terminal, a window, a test script) provides to the
// platform core, and what the core hands it to show.
//
// The core (platform.cpp) owns every rule of the text screen, the key queue,
// the close request and the waits. A front end only shows the screen it is
// given, turns its input into key codes and close requests, and blocks until
// input arrives or a deadline passes.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "platform/palette.h"

namespace platform {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 25;
constexpr int kCols = 80;

// How long the cursor stays on, and then off, when it blinks.
constexpr std::chrono::milliseconds kBlinkHalfPeriod{250};

struct Cell {
  uint8_t ch = ' ';                  // code page 437
  uint8_t fg = palette::kLightGrey;  // palette index 0..15
  uint8_t bg = palette::kBlack;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A cell of the screen, 0-based: cells[row][col].
struct CellPos {
  int row, col;
  friend bool operator==(const CellPos&, const CellPos&) = default;
};

struct TextScreen {
  // cells[row][col], both 0-based here (screen row 1 is cells[0]).
  std::array<std::array<Cell, kCols>, kRows> cells{};
  // Print position, 1-based. The cursor, when visible, is drawn here.
  int row = 1;
  int col = 1;
  bool cursorVisible = false;
  int cursorStart = 0;  // scan lines on a 0..31 scale
  int cursorEnd = 31;

  const Cell& At(int row1, int col1) const { return cells[row1 - 1][col1 - 1]; }
  // The cursor's cell is shown only when the position is on the screen.
  bool CursorOnScreen() const { return row >= 1 && row <= kRows && col >= 1 && col <= kCols; }
};

// Where a front end delivers its input, in the order it arrived. The core
// acts on it only after WaitInput returns.
class InputSink {
 public:
  virtual void Key(int32_t code) = 0;  // a press, or the negative code of a release
  virtual void Close() = 0;            // the user asked the program to end
  // No more input can ever arrive (the terminal hung up). The program ends.
  virtual void InputGone() = 0;

 protected:
  ~InputSink() = default;
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // The clock that every wait and the cursor blink run on.
  virtual Clock::time_point Now() { return Clock::now(); }

  // A seed taken from the time of day.
  virtual uint64_t TimeOfDaySeed();

  virtual void SetTitle(std::string_view title) = 0;

  // Show the screen. changed: the cells that may look different from the
  // previous Present (every cell in the first one after Bind): those written
  // with new contents, and those the drawn cursor left, entered or changed
  // its shape in. blinkOn: a visible cursor is drawn in this phase of its
  // blink. Called only when a cell, the cursor or the blink phase changed.
  virtual void Present(const TextScreen& screen, std::span<const CellPos> changed,
                       bool blinkOn) = 0;

  // Block until some input has been delivered to sink or the deadline has
  // passed (no deadline: until input arrives). May return early with
  // nothing delivered. idle is set when the program has nothing to do but
  // wait for a key (a test script that has run out ends the run there).
  virtual void WaitInput(std::optional<Clock::time_point> deadline, bool idle, InputSink& sink) = 0;
};

// Makes the platform operations use this front end and resets the screen,
// key queue, close request and waits to their start-up state.
void Bind(FrontEnd& frontEnd);
void Unbind();

// Thrown by the platform operations to end the program at once (a close
// request before the first CloseRequested, or input that is gone for good).
// The program entry catches it.
struct ProgramEnd {};

// The screen as the game has drawn it so far.
const TextScreen& Screen();

// For tests: replaces RandomUnit's source (an empty function restores the
// generator), and sees every cell that PrintText or ClearScreen writes, in
// order, with 1-based row and column. Both are cleared by Bind.
void SetRandomSource(std::function<double()> source);
void SetWriteObserver(std::function<void(int row, int col, Cell cell)> observer);

}  // namespace platform
