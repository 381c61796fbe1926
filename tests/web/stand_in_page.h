// A stand-in for the web page, so that the web front end runs natively in
// tests: key events are queued in batches, and each wait of the program
// lets the next batch in. An empty batch is a wait that nothing but its
// timer ends: the page's virtual clock moves on by the timer's time. When
// the batches have run out, or an empty batch meets a wait with no timer,
// the wait throws PageDone.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace stand_in_page {

struct Event {
  int flags;
  std::string code, key;
};

struct Blit {
  int x, y, w, h;
};

struct PageDone {};

struct Page {
  std::deque<std::vector<Event>> batches;  // let in one per wait
  std::deque<Event> queue;
  std::vector<Blit> blits;
  std::vector<double> waits;  // the ms of each wait (< 0: no timer)
  std::string title;
  std::array<std::string, 25> rows;  // the text of each row, as screen readers get it
  int rowUpdates = 0;
  std::array<std::string, 64> squares;  // the board in words
  std::array<std::string, 8> panel;     // the side panel and key help in words
  std::vector<std::string> said;        // each announcement
  std::vector<bool> passing;            // ... and whether it was only the cursor's
  double now = 0;                       // the page's clock, in ms
  bool ended = false;
  int endedShown = 0;
};

// The one page of the test program.
Page& page();

}  // namespace stand_in_page
