// What the web front end asks of its page (page.js): the few calls across
// to JavaScript. The page only queues key events and resolves the one
// promise that the program waits on; it never calls into the program.
#pragma once

#include <cstdint>

namespace web {

void PageSetTitle(const char* utf8);

// Copies the area x, y, w, h of a 640 x 400 RGBA picture to the canvas.
void PageBlit(const uint8_t* rgba, int x, int y, int w, int h);

// Shows a row of the screen as text (UTF-8) to screen readers.
void PageRow(int row, const char* utf8);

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

}  // namespace web
