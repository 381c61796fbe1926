// The platform core: the text screen, the key queue, the close request, the
// waits and the random numbers, written once for every front end.
//
// Nothing here busy-waits. Whenever the program has to wait (an empty key
// queue, a sleep, a delay) the core first shows the screen if anything
// visible changed, then blocks in the front end until input arrives, the
// wait's deadline passes or the cursor's next blink is due.
#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <random>
#include <utility>
#include <vector>

#include "platform/frontend.h"

namespace platform {

uint64_t FrontEnd::TimeOfDaySeed() {
  return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

namespace {

// More codes than anyone can type while the game is busy; past this a flood
// of input is dropped instead of growing without bound.
constexpr size_t kMaxQueuedKeys = 1 << 16;

struct CursorState {
  bool shown = false;  // visible and on the screen
  int row = 0, col = 0, start = 0, end = 0;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

struct Core {
  FrontEnd* frontEnd = nullptr;
  TextScreen screen;
  uint8_t fg = palette::kLightGrey;
  uint8_t bg = palette::kBlack;

  std::deque<int32_t> keys;
  uint64_t pressesDelivered = 0;  // key presses seen, for the waits
  bool closePending = false;
  bool closeDelivered = false;  // delivered by the last WaitInput
  bool inputGone = false;
  bool closeRequestedCalled = false;

  bool dirty = true;
  bool presented = false;
  bool lastBlinkOn = false;
  CursorState lastCursor;
  // The cells to hand the next Present, each once, and the cursor as the
  // last Present drew it (not shown while its blink is off).
  std::vector<CellPos> changed;
  std::array<std::array<bool, kCols>, kRows> marked{};
  CursorState drawnCursor;
  Clock::time_point blinkEpoch{};

  std::mt19937_64 rng{0};
  std::function<double()> randomSource;
  std::function<void(int, int, Cell)> writeObserver;
};

Core core;

class CoreSink final : public InputSink {
 public:
  void Key(int32_t code) override {
    if (code > 0) ++core.pressesDelivered;
    if (core.keys.size() < kMaxQueuedKeys) core.keys.push_back(code);
  }
  void Close() override { core.closeDelivered = true; }
  void InputGone() override { core.inputGone = true; }
};

CoreSink sink;

FrontEnd& Front() { return *core.frontEnd; }

CursorState CurrentCursor() {
  const TextScreen& s = core.screen;
  CursorState c;
  c.shown = s.cursorVisible && s.CursorOnScreen();
  if (c.shown) {
    c.row = s.row;
    c.col = s.col;
    c.start = s.cursorStart;
    c.end = s.cursorEnd;
  }
  return c;
}

bool BlinkOn(Clock::time_point now) {
  auto phase = (now - core.blinkEpoch) / kBlinkHalfPeriod;
  return phase % 2 == 0;
}

std::optional<Clock::time_point> NextBlinkEdge(Clock::time_point now) {
  if (!CurrentCursor().shown) return std::nullopt;
  auto phase = (now - core.blinkEpoch) / kBlinkHalfPeriod;
  return core.blinkEpoch + (phase + 1) * kBlinkHalfPeriod;
}

void Mark(int row0, int col0) {
  bool& marked = core.marked[row0][col0];
  if (!marked) core.changed.push_back({row0, col0});
  marked = true;
}

// Shows the screen when a cell, the cursor or the blink phase changed. A
// cursor that moves or appears starts its blink afresh, so it is seen at once.
void PresentIfNeeded(Clock::time_point now) {
  CursorState cursor = CurrentCursor();
  if (cursor != core.lastCursor) {
    core.blinkEpoch = now;
    core.lastCursor = cursor;
    core.dirty = true;
  }
  bool blinkOn = cursor.shown && BlinkOn(now);
  if (core.dirty || !core.presented || blinkOn != core.lastBlinkOn) {
    CursorState drawn = blinkOn ? cursor : CursorState{};
    if (drawn != core.drawnCursor) {
      if (core.drawnCursor.shown) Mark(core.drawnCursor.row - 1, core.drawnCursor.col - 1);
      if (drawn.shown) Mark(drawn.row - 1, drawn.col - 1);
      core.drawnCursor = drawn;
    }
    Front().Present(core.screen, core.changed, blinkOn);
    for (const CellPos& p : core.changed) core.marked[p.row][p.col] = false;
    core.changed.clear();
    core.dirty = false;
    core.presented = true;
    core.lastBlinkOn = blinkOn;
  }
}

// Acts on what the front end delivered: a close request before the first
// CloseRequested, or input that can never come back, ends the program.
void AfterDelivery() {
  if (core.closeDelivered) {
    core.closeDelivered = false;
    if (!core.closeRequestedCalled) throw ProgramEnd{};
    core.closePending = true;
  }
  if (core.inputGone) throw ProgramEnd{};
}

// One blocking step: show what changed, then wait for input until the
// deadline or the next blink, whichever comes first.
void WaitStep(std::optional<Clock::time_point> deadline, bool idle) {
  Clock::time_point now = Front().Now();
  PresentIfNeeded(now);
  std::optional<Clock::time_point> wake = deadline;
  if (auto edge = NextBlinkEdge(now)) wake = wake ? std::min(*wake, *edge) : *edge;
  Front().WaitInput(wake, idle, sink);
  AfterDelivery();
}

// Picks up input that is already there, without blocking.
void Poll() {
  Front().WaitInput(Front().Now(), false, sink);
  AfterDelivery();
}

// Waits until the deadline (none: for ever) or until done() holds.
template <class Done>
void WaitUntil(std::optional<Clock::time_point> deadline, bool idle, Done done) {
  for (;;) {
    if (done() || (deadline && Front().Now() >= *deadline)) return;
    WaitStep(deadline, idle);
  }
}

void WriteCell(int row, int col, uint8_t ch) {
  Cell cell{ch, core.fg, core.bg};
  Cell& target = core.screen.cells[row - 1][col - 1];
  if (target != cell) {
    target = cell;
    core.dirty = true;
    Mark(row - 1, col - 1);
  }
  if (core.writeObserver) core.writeObserver(row, col, cell);
}

Clock::duration Seconds(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

void Bind(FrontEnd& frontEnd) {
  core = Core{};
  core.frontEnd = &frontEnd;
  core.screen.cursorStart = 28;  // an underline until the program sets a shape
  core.screen.cursorEnd = 31;
  core.blinkEpoch = frontEnd.Now();
  // The first Present shows every cell.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) Mark(r, c);
}

void Unbind() { core = Core{}; }

const TextScreen& Screen() { return core.screen; }

void SetRandomSource(std::function<double()> source) { core.randomSource = std::move(source); }

void SetWriteObserver(std::function<void(int, int, Cell)> observer) {
  core.writeObserver = std::move(observer);
}

}  // namespace platform

using platform::core;

void ClearScreen() {
  for (int r = 1; r <= platform::kRows; ++r)
    for (int c = 1; c <= platform::kCols; ++c) platform::WriteCell(r, c, ' ');
  core.screen.row = 1;
  core.screen.col = 1;
}

void SetColor(OptArg fg, OptArg bg) {
  if (fg) core.fg = static_cast<uint8_t>(*fg & 15);
  if (bg) core.bg = static_cast<uint8_t>(*bg & 15);
}

void Locate(OptArg row, OptArg column, OptArg cursorVisible, OptArg cursorStart, OptArg cursorEnd) {
  platform::TextScreen& s = core.screen;
  if (row) s.row = std::clamp(*row, 1, platform::kRows);
  if (column) s.col = std::clamp(*column, 1, platform::kCols);
  if (cursorVisible) s.cursorVisible = *cursorVisible != 0;
  if (cursorStart) s.cursorStart = std::clamp(*cursorStart, 0, 31);
  if (cursorEnd) s.cursorEnd = std::clamp(*cursorEnd, 0, 31);
}

void PrintText(std::string_view text, bool newline) {
  platform::TextScreen& s = core.screen;
  for (char ch : text) {
    if (s.col > platform::kCols) {  // past the right edge: go on at the next row
      s.col = 1;
      ++s.row;
    }
    if (s.row <= platform::kRows) platform::WriteCell(s.row, s.col, static_cast<uint8_t>(ch));
    ++s.col;
  }
  if (newline) {
    s.col = 1;
    s.row = std::min(s.row + 1, platform::kRows);
  }
}

void PrintTwoDigits(int value) {
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%2d", value);
  PrintText(std::string_view(digits, static_cast<size_t>(n)), true);
}

void SetTitle(std::string_view text) { platform::Front().SetTitle(text); }

int32_t KeyHit() {
  if (core.keys.empty()) {
    platform::WaitStep(std::nullopt, true);
    // Keys that arrived together with a close request stay queued: the game
    // polls CloseRequested before every key it reads, and the request is to
    // end the program before any of them is handled.
    if (core.closePending) return 0;
  }
  if (core.keys.empty()) return 0;
  int32_t code = core.keys.front();
  core.keys.pop_front();
  return code;
}

void ClearKeys() { core.keys.clear(); }

int CloseRequested() {
  platform::Poll();
  core.closeRequestedCalled = true;
  bool requested = core.closePending;
  core.closePending = false;
  return requested ? -1 : 0;
}

// A close request ends every wait, so that a window or terminal asked to
// close is not held open for the rest of a sleep, a delay or until somebody
// presses a key. The request stays pending for the game's next
// CloseRequested, which ends the program. A wait begun with a request
// already pending returns at once.

void SleepSeconds(int seconds) {
  uint64_t presses = core.pressesDelivered;
  auto deadline = platform::Front().Now() + platform::Seconds(seconds);
  platform::WaitUntil(deadline, false,
                      [&] { return core.pressesDelivered != presses || core.closePending; });
}

void WaitForKey() {
  uint64_t presses = core.pressesDelivered;
  platform::WaitUntil(std::nullopt, true,
                      [&] { return core.pressesDelivered != presses || core.closePending; });
}

void Delay(double seconds) {
  auto deadline = platform::Front().Now() + platform::Seconds(seconds);
  platform::WaitUntil(deadline, false, [] { return core.closePending; });
}

void SeedFromClock() { core.rng.seed(platform::Front().TimeOfDaySeed()); }

double RandomUnit() {
  if (core.randomSource) {
    double r = core.randomSource();
    // Whatever a replacement source returns, the result stays in [0, 1).
    if (!(r >= 0.0)) r = 0.0;
    if (r >= 1.0) r = std::nextafter(1.0, 0.0);
    return r;
  }
  return static_cast<double>(core.rng() >> 11) * 0x1.0p-53;
}
