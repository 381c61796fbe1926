/*
 * Shows the screen as pixels, as rows of text and as words, and feeds the page's key events to a
 * sink. Present compares the texts with copies of what the page already has and sends only the
 * differences. WaitInput drains the queue first and announces changes just before it suspends, so
 * several screens presented between two waits are told as one change. WaitForRestart runs the same
 * wait with a sink of its own.
 */
#include "platform/web/web_frontend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "platform/kit/cp437.h"
#include "platform/kit/keys.h"
#include "platform/kit/utf8.h"
#include "platform/kit/vga_font.h"
#include "platform/web/page_bridge.h"

namespace platform::web {

namespace {

using kit::kGlyphHeight;
using kit::kGlyphWidth;
using kit::kPictureHeight;
using kit::kPictureWidth;
using platform::Clock;

// A key event as the bridge hands it over.
struct QueuedEvent {
  int flags;
  std::string text;  // code, a new line, key
};

std::optional<QueuedEvent> NextEvent() {
  char buf[128];
  int flags = PageNextEvent(buf, sizeof buf);
  if (flags < 0) return std::nullopt;
  // The text is copied into a string here, so the event outlives the local buffer.
  return QueuedEvent{flags, buf};
}

DomKey ToDomKey(const QueuedEvent& e) {
  std::string_view text = e.text;
  size_t nl = text.find('\n');
  DomKey k;
  // Both views point into e.text, so the DomKey must not outlive the event. Without a new line, nl
  // is npos and the whole text becomes the code, with an empty key.
  k.code = text.substr(0, nl);
  k.key = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
  k.shift = e.flags & kEventShift;
  k.ctrl = e.flags & kEventCtrl;
  k.alt = e.flags & kEventAlt;
  k.meta = e.flags & kEventMeta;
  k.capsLock = e.flags & kEventCapsLock;
  k.numLock = e.flags & kEventNumLock;
  k.repeat = e.flags & kEventRepeat;
  return k;
}

}  // namespace

// The time points count from the page clock's start, so a deadline for WaitInput must be built
// from this function and not from the system's clock.
Clock::time_point WebFrontEnd::Now() {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double, std::milli>(PageNow())));
}

void WebFrontEnd::ShowRowsAsText(const platform::TextScreen& screen,
                                 std::span<const platform::CellPos> changed) {
  std::array<bool, platform::kRows> touched{};
  // Marking rows first means that many changed cells in one row cost a single rebuild of its text.
  for (const platform::CellPos& p : changed) touched[p.row] = true;
  std::string text;
  for (int r = 0; r < platform::kRows; ++r) {
    if (!touched[r]) continue;
    text.clear();
    for (const platform::Cell& cell : screen.cells[r])
      kit::AppendUtf8(text, kit::Cp437ToUnicode(cell.ch));
    // A cell that only the cursor changed leaves the text as it was.
    if (text == rowsShown_[r]) continue;
    rowsShown_[r] = text;
    PageRow(r, text.c_str());
  }
}

void WebFrontEnd::ShowWords(const platform::TextScreen& screen) {
  // The whole screen is described, not just the changed cells, because Announce compares complete
  // descriptions.
  words_ = Describe(screen);
  for (int i = 0; i < 64; ++i) {
    std::string text = SquareText(words_, i);
    std::string& shown = squaresShown_[static_cast<size_t>(i)];
    if (text == shown) continue;
    shown = text;
    PageSquare(i, text.c_str());
  }
  std::array<std::string, 8> panel{PlayerText(words_, 1), PlayerText(words_, 2), words_.status};
  // The five help rows fill slots 3 to 7, after the two players and the status, so the eight slots
  // are used exactly; another help row needs a larger array here and in panelShown_.
  for (size_t i = 0; i < words_.keyHelp.size(); ++i) panel[3 + i] = words_.keyHelp[i];
  for (size_t i = 0; i < panel.size(); ++i) {
    if (panel[i] == panelShown_[i]) continue;
    panelShown_[i] = panel[i];
    PagePanel(static_cast<int>(i), panel[i].c_str());
  }
}

void WebFrontEnd::Announce() {
  // The first screen is the page's to introduce: only changes are told.
  if (!told_) {
    told_ = words_;
    return;
  }
  Told told = Announcement(*told_, words_);
  // The comparison point moves on even when there was nothing to say, so the next announcement
  // starts from this screen.
  told_ = words_;
  if (!told.text.empty()) PageSay(told.text.c_str(), told.passing);
}

WebFrontEnd::WebFrontEnd()
    : rgba_(static_cast<size_t>(kit::kPictureWidth) * kit::kPictureHeight * 4) {}

// A string_view need not end in a zero byte, which the page call relies on; the temporary string
// adds it and lives until the call returns.
void WebFrontEnd::SetTitle(std::string_view title) { PageSetTitle(std::string(title).c_str()); }

void WebFrontEnd::Present(const platform::TextScreen& screen,
                          std::span<const platform::CellPos> changed, bool blinkOn) {
  ShowRowsAsText(screen, changed);
  ShowWords(screen);
  // The page is sent one area: the one around every change.
  std::vector<kit::PictureArea> areas =
      kit::DrawChanged(kit::kVgaGlyphs, screen, changed, blinkOn, 1, picture_);
  // The texts above have been sent by now, even if no pixel changed. With no area, front() would
  // be undefined.
  if (areas.empty()) return;
  auto [x, y, w, h] = areas.front();
  for (int py = y; py < y + h; ++py) {
    for (int px = x; px < x + w; ++px) {
      const palette::Rgb& rgb = palette::kRgb[picture_.At(px, py)];
      // Rows keep the full picture's stride even for a small area: pixel x 3, y 2 lies at (2 * 640
      // + 3) * 4 = 5132.
      uint8_t* out = &rgba_[(static_cast<size_t>(py) * kit::kPictureWidth + px) * 4];
      out[0] = rgb.r, out[1] = rgb.g, out[2] = rgb.b, out[3] = 255;
    }
  }
  PageBlit(rgba_.data(), x, y, w, h);
}

bool WebFrontEnd::DeliverQueued(platform::InputSink& sink) {
  bool any = false;
  std::vector<kit::KeyInput> inputs;
  while (std::optional<QueuedEvent> e = NextEvent()) {
    // A blur carries no key and is handled at its place in the queue, so it forgets the keys
    // pressed before it but not those after.
    if (e->flags & kEventBlur) {
      keys_.Blur();
      continue;
    }
    DomKey k = ToDomKey(*e);
    inputs.clear();
    if (e->flags & kEventDown) {
      keys_.Down(k, inputs);
    } else {
      keys_.Up(k, inputs);
    }
    if (kit::Deliver(inputs, sink)) any = true;
  }
  return any;
}

void WebFrontEnd::WaitInput(std::optional<Clock::time_point> deadline, bool /*idle*/,
                            platform::InputSink& sink) {
  // Queued input goes out before the deadline is looked at, so a deadline already past still
  // delivers waiting keys. An event that delivers nothing, such as a blur, goes round again with
  // the time left worked out anew.
  for (;;) {
    if (DeliverQueued(sink)) return;
    double ms = -1;
    if (deadline) {
      auto left = *deadline - Now();
      if (left <= Clock::duration::zero()) return;
      // Whole milliseconds, rounded up, so the timer never fires before
      // the deadline.
      ms = std::ceil(std::chrono::duration<double, std::milli>(left).count());
    }
    if (!PageHasEvents()) {
      Announce();
      PageWait(ms);
    }
    if (!PageHasEvents()) return;  // the timer, at the deadline
  }
}

void WebFrontEnd::WaitForRestart() {
  struct EnterSink final : platform::InputSink {
    bool enter = false;
    // Enter stays noted once seen, even if more keys follow in the same batch. Releases are
    // negative codes, so letting go of an Enter held since the program ended does not restart it.
    void Key(int32_t code) override { enter = enter || code == keys::kEnter; }
    void Close() override {}
    void InputGone() override {}
  } sink;
  PageShowEnded(true);
  while (!sink.enter) WaitInput(std::nullopt, true, sink);
  PageShowEnded(false);
}

}  // namespace platform::web
