/*
 * Implements the page bridge on one in-memory Page: output calls record what they were given,
 * PageNextEvent drains the queue and PageWait refills it from the batches. That Page outlives each
 * test, so the fixture assigns a fresh one.
 */
#include "tests/web/stand_in_page.h"

#include <cstring>

#include "platform/web/page_bridge.h"

namespace stand_in_page {

Page& page() {
  static Page p;
  return p;
}

}  // namespace stand_in_page

namespace platform::web {

using stand_in_page::page;

void PageSetTitle(const char* utf8) { page().title = utf8; }

void PageBlit(const uint8_t*, int x, int y, int w, int h) { page().blits.push_back({x, y, w, h}); }

void PageRow(int row, const char* utf8) {
  page().rows.at(static_cast<size_t>(row)) = utf8;
  ++page().rowUpdates;
}

void PageSquare(int square, const char* text) {
  page().squares.at(static_cast<size_t>(square)) = text;
}
void PagePanel(int line, const char* text) { page().panel.at(static_cast<size_t>(line)) = text; }
void PageSay(const char* text, bool passing) {
  page().said.emplace_back(text);
  page().passing.push_back(passing);
}

double PageNow() { return page().now; }

// Returns the flags, with -1 kept for an empty queue; buf gets code and key split by a newline, as
// in "KeyZ\nz".
int PageNextEvent(char* buf, int size) {
  if (page().queue.empty()) return -1;
  stand_in_page::Event e = page().queue.front();
  page().queue.pop_front();
  std::string text = e.code + "\n" + e.key;
  std::strncpy(buf, text.c_str(), static_cast<size_t>(size) - 1);
  // strncpy adds no terminator when the text fills the space.
  buf[size - 1] = '\0';
  return e.flags;
}

bool PageHasEvents() { return !page().queue.empty(); }

void PageWait(double ms) {
  // Recorded before any throw, so the wait that ends a run is listed too.
  page().waits.push_back(ms);
  if (page().batches.empty()) throw stand_in_page::PageDone{};
  if (page().batches.front().empty()) {
    // Nothing happens until the timer: with no timer, nothing ever would.
    if (ms < 0) throw stand_in_page::PageDone{};
    // Only an empty batch moves the clock; events end a wait at the time it began.
    page().now += ms;
  }
  for (const auto& e : page().batches.front()) page().queue.push_back(e);
  page().batches.pop_front();
}

void PageShowEnded(bool shown) {
  page().ended = shown;
  if (shown) ++page().endedShown;
}

}  // namespace platform::web
