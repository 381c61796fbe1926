// What the web front end asks of its page (page.js): the few calls across
// to JavaScript. The page only queues key events and resolves the one
// promise that the program waits on; it never calls into the program.
#pragma once

#include <cstdint>

namespace platform::web {

void PageSetTitle(const char* utf8);

// Copies the area x, y, w, h of a 640 x 400 RGBA picture to the canvas.
void PageBlit(const uint8_t* rgba, int x, int y, int w, int h);

// The text of a row of the screen (UTF-8), for tests.
void PageRow(int row, const char* utf8);

// The screen in words for screen readers: square 0..63 of the board
// ("D4 white"), a line of the side panel and key help, and what a listener
// is told of a change (passing: only where the cursor is, which the next
// such text may replace).
void PageSquare(int square, const char* text);
void PagePanel(int line, const char* text);
void PageSay(const char* text, bool passing);

// The page's clock: milliseconds from some start, never going back.
double PageNow();

// Flags of one queued key event; page.js's flags have the same values.
enum : int {
  kEventDown = 1,
  kEventRepeat = 2,
  kEventShift = 4,
  kEventCtrl = 8,
  kEventAlt = 16,
  kEventMeta = 32,
  kEventCapsLock = 64,
  kEventNumLock = 128,
  kEventBlur = 256,  // the page lost the keyboard
};

// Takes the oldest queued event: returns its flags and writes its code and
// key, separated by a new line, into buf; -1 when none is queued.
int PageNextEvent(char* buf, int size);
bool PageHasEvents();

// Suspends the program until an event is queued or ms milliseconds have
// passed (ms < 0: until an event).
void PageWait(double ms);

// Shows or hides the line under the screen that says the program has ended.
void PageShowEnded(bool shown);

}  // namespace platform::web
