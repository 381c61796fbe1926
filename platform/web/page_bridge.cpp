/*
 * Joins the program to the page's ZavroPage object, with a JavaScript function and a thin C++
 * wrapper for each call. Text goes out as UTF-8 pointers and becomes JavaScript strings on the
 * way, while events are fetched by polling into the caller's buffer. Only the wait is
 * asynchronous; the other calls return at once.
 */
#include "platform/web/page_bridge.h"

#include <emscripten.h>

// The runtime's string helpers that the functions below call. A newer em++
// links them only when asked (EM_JS_DEPS); an older one has no
// EM_JS_DEPS and always links them.
#ifdef EM_JS_DEPS
EM_JS_DEPS(zavro_page_bridge, "$UTF8ToString,$stringToUTF8");
#endif

// clang-format off
EM_JS(void, zavro_set_title, (const char* text), { ZavroPage.setTitle(UTF8ToString(text)); });
// The page gets the whole heap with rgba as an offset into it, not a copy, so it must read the
// pixels during the call.
EM_JS(void, zavro_blit, (const uint8_t* rgba, int x, int y, int w, int h), {
  ZavroPage.blit(HEAPU8, rgba, x, y, w, h);
});
EM_JS(void, zavro_row, (int row, const char* text), { ZavroPage.setRow(row, UTF8ToString(text)); });
EM_JS(void, zavro_square, (int square, const char* text), {
  ZavroPage.setSquare(square, UTF8ToString(text));
});
EM_JS(void, zavro_panel, (int line, const char* text), {
  ZavroPage.setPanel(line, UTF8ToString(text));
});
EM_JS(void, zavro_say, (const char* text, int passing), {
  ZavroPage.say(UTF8ToString(text), passing != 0);
});
EM_JS(double, zavro_now, (), { return ZavroPage.now(); });
// The flags are bits from 1 to 256, so -1 cannot be mistaken for an event. stringToUTF8 writes at
// most size bytes with the terminator; an overlong text loses its end, which is the key's.
EM_JS(int, zavro_next_event, (char* buf, int size), {
  var e = ZavroPage.nextEvent();
  if (!e) return -1;
  stringToUTF8(e.code + "\n" + e.key, buf, size);
  return e.flags;
});
EM_JS(int, zavro_has_events, (), { return ZavroPage.hasEvents() ? 1 : 0; });
// The program has to be suspended here: while it runs, the browser cannot run the handlers that
// queue key events.
EM_ASYNC_JS(void, zavro_wait, (double ms), { await ZavroPage.wait(ms); });
EM_JS(void, zavro_show_ended, (int shown), { ZavroPage.showEnded(shown != 0); });
// clang-format on

namespace platform::web {

void PageSetTitle(const char* utf8) { zavro_set_title(utf8); }
void PageBlit(const uint8_t* rgba, int x, int y, int w, int h) { zavro_blit(rgba, x, y, w, h); }
void PageRow(int row, const char* utf8) { zavro_row(row, utf8); }
void PageSquare(int square, const char* text) { zavro_square(square, text); }
void PagePanel(int line, const char* text) { zavro_panel(line, text); }
void PageSay(const char* text, bool passing) { zavro_say(text, passing ? 1 : 0); }
double PageNow() { return zavro_now(); }
int PageNextEvent(char* buf, int size) { return zavro_next_event(buf, size); }
bool PageHasEvents() { return zavro_has_events() != 0; }
void PageWait(double ms) { zavro_wait(ms); }
void PageShowEnded(bool shown) { zavro_show_ended(shown ? 1 : 0); }

}  // namespace platform::web
