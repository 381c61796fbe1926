#include "platform/window/window_frontend.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/kit/vga_font.h"
#include "platform/window/desktop_scale.h"
#include "platform/window/session_bus.h"
#include "platform/window/x11_desktop.h"
#include "platform/window/x11_errors.h"
#include "platform/window/x11_image.h"

namespace platform::window {

namespace {

using platform::Clock;

// Past this many changed rows one update around them all is cheaper than
// one per row.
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

// SIGHUP (the terminal it was started from has gone) and SIGQUIT ask the
// window to close, as SIGINT and SIGTERM do: SDL turns SIGTERM into a quit
// event, and waking from its wait on the signal, delivers it at once.
void RaiseTerm(int) { raise(SIGTERM); }

bool answeringHangup = false;

void AnswerHangupAsClose() {
  struct sigaction term = {};
  sigaction(SIGTERM, nullptr, &term);
  if (term.sa_handler == SIG_DFL || term.sa_handler == SIG_IGN) return;  // SDL's are off
  for (int sig : {SIGHUP, SIGQUIT}) {
    struct sigaction now = {};
    sigaction(sig, nullptr, &now);
    if (now.sa_handler == SIG_IGN) continue;  // as nohup left it
    struct sigaction act = {};
    act.sa_handler = RaiseTerm;
    sigemptyset(&act.sa_mask);
    sigaction(sig, &act, nullptr);
    answeringHangup = true;
  }
}

// Once SDL has quit, SIGTERM is no longer a close request; the program is
// ending anyway.
void StopAnsweringHangup() {
  if (!answeringHangup) return;
  for (int sig : {SIGHUP, SIGQUIT}) signal(sig, SIG_IGN);
  answeringHangup = false;
}

// Showing the window, SDL waits for the window manager to map it in a read
// of the X connection that nothing but the map (or a lost connection) ends.
// A window manager that never maps it (one still starting, or a stuck one)
// would leave the program deaf to every close request; until the window is
// shown, a close signal therefore ends the program at once, with the status
// of any close request. Nothing has been shown yet, so nothing is lost.
void EndAtOnce(int) { _exit(0); }

class CloseSignalsEndAtOnce {
 public:
  CloseSignalsEndAtOnce() {
    for (int i = 0; i < kCount; ++i) {
      sigaction(kSignals[i], nullptr, &old_[i]);
      // Only where a close request is answered (SDL's handler); the
      // defaults and an inherited "ignore" stay as they are.
      if (old_[i].sa_handler == SIG_DFL || old_[i].sa_handler == SIG_IGN) continue;
      struct sigaction act = {};
      act.sa_handler = EndAtOnce;
      sigemptyset(&act.sa_mask);
      sigaction(kSignals[i], &act, nullptr);
      replaced_[i] = true;
    }
  }
  ~CloseSignalsEndAtOnce() {
    for (int i = 0; i < kCount; ++i) {
      if (replaced_[i]) sigaction(kSignals[i], &old_[i], nullptr);
    }
  }
  CloseSignalsEndAtOnce(const CloseSignalsEndAtOnce&) = delete;
  CloseSignalsEndAtOnce& operator=(const CloseSignalsEndAtOnce&) = delete;

 private:
  // SIGHUP and SIGQUIT raise SIGTERM (above).
  static constexpr int kCount = 2;
  static constexpr int kSignals[kCount] = {SIGINT, SIGTERM};
  struct sigaction old_[kCount] = {};
  bool replaced_[kCount] = {};
};

void QuitSdl() {
  StopAnsweringHangup();
  SDL_Quit();
}

std::string OneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

}  // namespace

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::Open(const platform::WindowOptions& options,
                                                     OpenError& error) {
  auto fail = [&](OpenError::Kind kind, std::string message) {
    error.kind = kind;
    error.message = std::move(message);
    return nullptr;
  };
  // Without a display there is nothing to try. (An explicit SDL_VIDEODRIVER
  // is left to SDL.)
  if (!HasEnv("SDL_VIDEODRIVER") && !HasEnv("DISPLAY") && !HasEnv("WAYLAND_DISPLAY")) {
    return fail(OpenError::Kind::NoDisplay, "neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
  // Only the X display that the environment names, never the console's
  // graphics device. (Wayland has a window of its own: wayland_window.h.)
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // Before SDL_Init: see x11_errors.h.
  IgnoreLateWakeupErrors();
  EndWhenTheDisplayCloses();
  // A board game waiting for a key has no reason to keep the screen awake.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  StartNoSessionBus();  // as OpenWindow does, for whoever opens this directly
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    return fail(OpenError::Kind::NoDisplay, "SDL: " + OneLine(SDL_GetError()));
  }
  // Only X11 shows a window here and can sleep until input comes; with any
  // other driver SDL's wait polls a thousand times a second, and dummy or
  // offscreen show nothing at all.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver != "x11") {
    QuitSdl();
    bool invisible = driver == "dummy" || driver == "offscreen" || driver == "evdev";
    return fail(OpenError::Kind::NoDisplay,
                "SDL's " + driver + " video driver " +
                    (invisible ? "shows nothing" : "cannot wait for input without polling"));
  }
  // The picture goes straight into the window's pixels, in software.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  AnswerHangupAsClose();
  // The window's size in pixels, at the desktop's scale unless --scale
  // says.
  X11Desktop desktop = ReadX11Desktop(options.scale, std::getenv("GDK_SCALE"));
  const int desktopScale = desktop.scale;
  const bool desktopFrameKnown = desktop.frame.has_value();
  const Frame frame = desktop.frame.value_or(Frame{});
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  ScaleChoice choice = ChooseScale(options.scale, desktopScale, usable.w, usable.h, frame);
  if (!choice.error.empty()) {
    QuitSdl();
    return fail(OpenError::Kind::ScaleTooLarge, choice.error);
  }
  const int scale = choice.scale;
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* w = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   scale * kit::kPictureWidth, scale * kit::kPictureHeight, flags);
  if (!w) {
    std::string why = OneLine(SDL_GetError());
    QuitSdl();
    return fail(OpenError::Kind::NoDisplay, "SDL: " + why);
  }
  SDL_SetWindowMinimumSize(w, kit::kPictureWidth, kit::kPictureHeight);
  // SDL's own surface where it knows the window's pixel layout; otherwise
  // a buffer of our own in that layout.
  std::unique_ptr<X11Image> image;
  if (!SDL_GetWindowSurface(w)) {
    std::string why = OneLine(SDL_GetError());
    std::string imageWhy;
    image = X11Image::Make(w, imageWhy);
    if (!image) {
      SDL_DestroyWindow(w);
      QuitSdl();
      return fail(OpenError::Kind::CannotDraw, "cannot draw on this display (SDL: " + why +
                                                   (imageWhy.empty() ? "" : "; " + imageWhy) + ")");
    }
  }
  for (Uint32 type : kIgnoredEvents) SDL_EventState(type, SDL_IGNORE);
  std::unique_ptr<WindowFrontEnd> frontEnd(new WindowFrontEnd(w, std::move(image)));
  if (!desktopFrameKnown && scale > 1 && !options.fullscreen)
    frontEnd->sizeCheck_ = SizeCheck{options.scale, desktopScale, scale, usable.w, usable.h};
  return frontEnd;
}

WindowFrontEnd::WindowFrontEnd(SDL_Window* window, std::unique_ptr<X11Image> image)
    : window_(window), image_(std::move(image)) {}

WindowFrontEnd::~WindowFrontEnd() {
  image_.reset();
  SDL_DestroyWindow(window_);
  QuitSdl();
}

void WindowFrontEnd::SetTitle(std::string_view title) {
  SDL_SetWindowTitle(window_, std::string(title).c_str());
}

bool WindowFrontEnd::Target(PixelTarget& target, Placement& place) {
  if (image_) {
    if (!image_->Target(target)) return false;
  } else {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || !s->pixels) return false;
    target.pixels = static_cast<uint8_t*>(s->pixels);
    target.width = s->w;
    target.height = s->h;
    target.pitch = s->pitch;
    target.bytesPerPixel = s->format->BytesPerPixel;
    for (size_t i = 0; i < palette::kRgb.size(); ++i) {
      const palette::Rgb& c = palette::kRgb[i];
      target.colours[i] = SDL_MapRGB(s->format, c.r, c.g, c.b);
    }
  }
  // The target is as large as the window's drawable area in pixels.
  place = PlacePicture(target.width, target.height);
  return true;
}

void WindowFrontEnd::Update(const SDL_Rect* rects, int count) {
  if (image_) {
    image_->Update(rects, count);
  } else if (rects) {
    SDL_UpdateWindowSurfaceRects(window_, rects, count);
  } else {
    SDL_UpdateWindowSurface(window_);
  }
}

void WindowFrontEnd::DrawAll() {
  PixelTarget target;
  Placement place;
  if (!Target(target, place)) return;
  FillBorder(place, target);
  CopyScaled(picture_, 0, 0, kit::kPictureWidth, kit::kPictureHeight, place, target);
  if (image_) {
    SDL_Rect all{0, 0, target.width, target.height};
    Update(&all, 1);
  } else {
    Update(nullptr, 0);
  }
}

void WindowFrontEnd::DrawAreas(const std::vector<kit::PictureArea>& areas) {
  PixelTarget target;
  Placement place;
  if (!Target(target, place)) return;
  std::vector<SDL_Rect> rects;
  for (const kit::PictureArea& a : areas) {
    CopyScaled(picture_, a.x, a.y, a.w, a.h, place, target);
    SDL_Rect r{place.x + a.x * place.scale, place.y + a.y * place.scale, a.w * place.scale,
               a.h * place.scale};
    // Clipped to the window, as SDL wants it.
    int x1 = std::min(r.x + r.w, target.width), y1 = std::min(r.y + r.h, target.height);
    r.x = std::max(r.x, 0), r.y = std::max(r.y, 0);
    r.w = x1 - r.x, r.h = y1 - r.y;
    if (r.w > 0 && r.h > 0) rects.push_back(r);
  }
  if (!rects.empty()) Update(rects.data(), static_cast<int>(rects.size()));
}

void WindowFrontEnd::Present(const platform::TextScreen& screen,
                             std::span<const platform::CellPos> changed, bool blinkOn) {
  std::vector<kit::PictureArea> areas =
      kit::DrawChanged(kit::kVgaGlyphs, screen, changed, blinkOn, kManyRows, picture_);
  if (!shown_) {
    {
      CloseSignalsEndAtOnce whileShowing;
      // A close signal that came before is queued as a quit event: it ends
      // the program at the next wait, and the window need not show at all.
      SDL_PumpEvents();
      if (SDL_HasEvent(SDL_QUIT)) return;
      SDL_ShowWindow(window_);
    }
    shown_ = true;
    CheckSizeWithFrame();
    DrawAll();
    return;
  }
  if (!areas.empty()) DrawAreas(areas);
}

// A window manager that framed the window without saying beforehand how
// (fluxbox): the window at the desktop's scale shrinks to what fits with
// the frame; --scale N that does not fit ends the program.
// The manager may set the frame a moment after the window shows: until it
// has, every window event looks again.
void WindowFrontEnd::CheckSizeWithFrame() {
  if (!sizeCheck_ || !shown_) return;
  std::optional<Frame> frame = ShownFrame(window_);
  if (!frame) return;
  SizeCheck check = *sizeCheck_;
  sizeCheck_.reset();
  ScaleChoice choice =
      ChooseScale(check.requested, check.desktop, check.usableWidth, check.usableHeight, *frame);
  if (!choice.error.empty()) throw ScaleDoesNotFit(choice.error);
  if (choice.scale < check.scale) {
    SDL_SetWindowSize(window_, choice.scale * kit::kPictureWidth,
                      choice.scale * kit::kPictureHeight);
  }
}

void WindowFrontEnd::ToggleFullscreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // The new size comes as a window event and is drawn then.
}

bool WindowFrontEnd::Deliver(platform::InputSink& sink) {
  bool any = kit::Deliver(input_, sink);
  input_.clear();
  return any;
}

bool WindowFrontEnd::Handle(const SDL_Event& e, platform::InputSink& sink) {
  // A press waits only for the text event straight after it.
  if (e.type != SDL_TEXTINPUT) keys_.Flush(input_);
  switch (e.type) {
    case SDL_QUIT: input_.push_back({true, 0}); break;
    case SDL_WINDOWEVENT:
      CheckSizeWithFrame();
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: input_.push_back({true, 0}); break;
        case SDL_WINDOWEVENT_EXPOSED:
          if (shown_) DrawAll();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (!shown_) break;
          DrawAll();
          break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
      if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
        // The window's own key: a held F11 switches once.
        if (!e.key.repeat) ToggleFullscreen();
        break;
      }
      keys_.Down(e.key.keysym.scancode, e.key.keysym.sym, e.key.keysym.mod, e.key.repeat != 0,
                 input_);
      break;
    case SDL_KEYUP:
      if (e.key.keysym.scancode != SDL_SCANCODE_F11) keys_.Up(e.key.keysym.scancode, input_);
      break;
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

}  // namespace platform::window
