#include "platform/window/window_frontend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/window/vga_font.h"
#include "platform/window/x11_errors.h"

namespace window {

namespace {

using platform::Clock;

// Past this many changed rows one update of the whole picture is cheaper
// than one per row.
constexpr int kManyRows = 8;

// Input the game has no use for wakes nobody: SDL drops it when it arrives.
constexpr Uint32 kIgnoredEvents[] = {
    SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,    SDL_FINGERDOWN,
    SDL_FINGERUP,    SDL_FINGERMOTION,    SDL_TEXTEDITING,   SDL_KEYMAPCHANGED, SDL_DROPFILE,
    SDL_DROPTEXT,    SDL_DROPBEGIN,       SDL_DROPCOMPLETE,
};

bool HasEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

std::string OneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

}  // namespace

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::Open(std::string& error) {
  // Without a display there is nothing to try. (An explicit SDL_VIDEODRIVER
  // is left to SDL.)
  if (!HasEnv("SDL_VIDEODRIVER") && !HasEnv("DISPLAY") && !HasEnv("WAYLAND_DISPLAY")) {
    error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return nullptr;
  }
  // Only the desktop's display that the environment names, never the
  // console's graphics device.
  if (!HasEnv("WAYLAND_DISPLAY")) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  } else if (!HasEnv("DISPLAY")) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  } else {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  }
  // Before SDL_Init: see x11_errors.h.
  IgnoreLateWakeupErrors();
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A board game waiting for a key has no reason to keep the screen awake.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = "SDL: " + OneLine(SDL_GetError());
    return nullptr;
  }
  SDL_Window* w = SDL_CreateWindow(
      "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kPictureWidth, kPictureHeight,
      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) {
    error = "SDL: " + OneLine(SDL_GetError());
    SDL_Quit();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w, kPictureWidth, kPictureHeight);
  for (Uint32 type : kIgnoredEvents) SDL_EventState(type, SDL_IGNORE);
  return std::unique_ptr<WindowFrontEnd>(new WindowFrontEnd(w));
}

WindowFrontEnd::WindowFrontEnd(SDL_Window* window) : window_(window) {
  const char* bench = std::getenv("ZAVRO_BENCH");
  logFirstFrame_ = bench && std::string(bench) == "1";
}

WindowFrontEnd::~WindowFrontEnd() {
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

void WindowFrontEnd::SetTitle(std::string_view title) {
  SDL_SetWindowTitle(window_, std::string(title).c_str());
}

bool WindowFrontEnd::Target(PixelTarget& target, Placement& place) {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s || !s->pixels) return false;
  target.pixels = static_cast<uint8_t*>(s->pixels);
  target.width = s->w;
  target.height = s->h;
  target.pitch = s->pitch;
  target.bytesPerPixel = s->format->BytesPerPixel;
  for (size_t i = 0; i < platform::kPalette.size(); ++i) {
    const platform::Rgb& c = platform::kPalette[i];
    target.colours[i] = SDL_MapRGB(s->format, c.r, c.g, c.b);
  }
  // The surface is as large as the window's drawable area in pixels.
  place = PlacePicture(s->w, s->h);
  return true;
}

void WindowFrontEnd::DrawAll() {
  PixelTarget target;
  Placement place;
  if (!Target(target, place)) return;
  FillBorder(place, target);
  CopyScaled(picture_, 0, 0, kPictureWidth, kPictureHeight, place, target);
  SDL_UpdateWindowSurface(window_);
}

void WindowFrontEnd::DrawAreas(const std::vector<SDL_Rect>& areas) {
  PixelTarget target;
  Placement place;
  if (!Target(target, place)) return;
  std::vector<SDL_Rect> rects;
  for (const SDL_Rect& a : areas) {
    CopyScaled(picture_, a.x, a.y, a.w, a.h, place, target);
    SDL_Rect r{place.x + a.x * place.scale, place.y + a.y * place.scale, a.w * place.scale,
               a.h * place.scale};
    // Clipped to the window, as SDL wants it.
    int x1 = std::min(r.x + r.w, target.width), y1 = std::min(r.y + r.h, target.height);
    r.x = std::max(r.x, 0), r.y = std::max(r.y, 0);
    r.w = x1 - r.x, r.h = y1 - r.y;
    if (r.w > 0 && r.h > 0) rects.push_back(r);
  }
  if (!rects.empty())
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void WindowFrontEnd::Present(const platform::TextScreen& screen, bool blinkOn) {
  std::optional<DrawnCursor> cursor = CursorOf(screen, blinkOn);
  if (!shown_) {
    RenderScreen(kVgaGlyphs, screen, blinkOn, picture_);
    drawn_ = screen;
    drawnCursor_ = cursor;
    SDL_ShowWindow(window_);
    shown_ = true;
    DrawAll();
    if (logFirstFrame_) {
      timespec ts;
      clock_gettime(CLOCK_REALTIME, &ts);
      std::fprintf(stderr, "zavro-othello: first frame at %lld.%09ld\n",
                   static_cast<long long>(ts.tv_sec), ts.tv_nsec);
    }
    return;
  }

  // The cells to draw again: those that changed, and the cells the cursor
  // leaves and enters.
  std::vector<SDL_Rect> areas;
  bool cursorMoved = cursor != drawnCursor_;
  auto isCursorCell = [&](const std::optional<DrawnCursor>& c, int r, int col) {
    return c && c->row == r && c->col == col;
  };
  for (int r = 0; r < platform::kRows; ++r) {
    int first = -1, last = -1;
    for (int c = 0; c < platform::kCols; ++c) {
      bool dirty =
          screen.cells[r][c] != drawn_.cells[r][c] ||
          (cursorMoved && (isCursorCell(cursor, r, c) || isCursorCell(drawnCursor_, r, c)));
      if (!dirty) continue;
      bool here = isCursorCell(cursor, r, c);
      RenderCell(kVgaGlyphs, screen.cells[r][c], r, c, here ? &*cursor : nullptr, picture_);
      if (first < 0) first = c;
      last = c;
    }
    if (first >= 0) {
      areas.push_back(
          {first * kGlyphWidth, r * kGlyphHeight, (last - first + 1) * kGlyphWidth, kGlyphHeight});
    }
  }
  drawn_ = screen;
  drawnCursor_ = cursor;
  if (areas.empty()) return;
  if (static_cast<int>(areas.size()) > kManyRows) {
    areas.assign(1, SDL_Rect{0, 0, kPictureWidth, kPictureHeight});
  }
  DrawAreas(areas);
}

bool WindowFrontEnd::Deliver(platform::InputSink& sink) {
  bool any = !input_.empty();
  for (const KeyInput& in : input_) {
    if (in.close) {
      sink.Close();
    } else {
      sink.Key(in.code);
    }
  }
  input_.clear();
  return any;
}

bool WindowFrontEnd::Handle(const SDL_Event& e, platform::InputSink& sink) {
  // A press waits only for the text event straight after it.
  if (e.type != SDL_TEXTINPUT) keys_.Flush(input_);
  switch (e.type) {
    case SDL_QUIT: input_.push_back({true, 0}); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: input_.push_back({true, 0}); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (shown_) DrawAll();
          break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
      keys_.Down(e.key.keysym.scancode, e.key.keysym.sym, e.key.keysym.mod, e.key.repeat != 0,
                 input_);
      break;
    case SDL_KEYUP: keys_.Up(e.key.keysym.scancode, input_); break;
    case SDL_TEXTINPUT: keys_.Text(e.text.text, input_); break;
    default: break;
  }
  return Deliver(sink);
}

bool WindowFrontEnd::Drain(platform::InputSink& sink) {
  bool delivered = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) delivered |= Handle(e, sink);
  // The queue is empty: no text event can follow a press any more.
  keys_.Flush(input_);
  delivered |= Deliver(sink);
  return delivered;
}

void WindowFrontEnd::WaitInput(std::optional<Clock::time_point> deadline, bool /*idle*/,
                               platform::InputSink& sink) {
  for (;;) {
    if (Drain(sink)) return;
    SDL_Event e;
    int got;
    if (deadline) {
      auto left = *deadline - Now();
      if (left <= Clock::duration::zero()) return;
      // Rounded up, so the wait never ends before the deadline.
      auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      got = SDL_WaitEventTimeout(&e, static_cast<int>(std::min<decltype(ms)>(ms, 1 << 30)));
    } else {
      got = SDL_WaitEvent(&e);
      if (!got) {
        // The event system has failed: nothing will ever arrive.
        sink.InputGone();
        return;
      }
    }
    if (got) {
      bool delivered = Handle(e, sink);
      if (Drain(sink) || delivered) return;
    }
  }
}

}  // namespace window
