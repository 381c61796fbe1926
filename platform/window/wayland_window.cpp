/*
 * Runs the program's window straight on the Wayland protocol, with shared-memory buffers, keyboard
 * input and, where the compositor draws no frame, a title bar of its own. OpenWaylandWindow
 * connects, checks what the display offers and creates the surface; the first Present gives it its
 * window role and waits until the compositor has sized it. From then on changed picture areas are
 * noted per buffer and drawn into a free one, while the listeners, run from WaitInput, turn events
 * into window state or entries of input_. Sizes, scales, focus and releases all end in the same
 * Commit, which draws from the stored picture.
 */
#include "platform/window/wayland_window.h"

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "fractional-scale-v1-client.h"
#include "platform/kit/text_renderer.h"
#include "platform/kit/vga_font.h"
#include "platform/window/client_frame.h"
#include "platform/window/desktop_scale.h"
#include "platform/window/display_closed.h"
#include "platform/window/fractional_scale.h"
#include "platform/window/scaled_picture.h"
#include "platform/window/wayland_keys.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace platform::window {

namespace {

// Gives the pointer back: released where the seat is new enough to be told,
// else only forgotten here.
void ReleasePointer(wl_pointer* pointer) {
  // The release request exists from version 3 of the seat's interfaces; sending it to an older
  // object is a protocol error that ends the connection, so there only the client's side is
  // destroyed.
  if (wl_pointer_get_version(pointer) >= 3) {
    wl_pointer_release(pointer);
  } else {
    wl_pointer_destroy(pointer);
  }
}

using platform::Clock;

using Area = kit::PictureArea;

// Past this many areas a buffer still has to catch up on, it is drawn whole.
constexpr size_t kManyAreas = 16;

// Two presses on the title bar this close together (milliseconds of the
// compositor's clock) maximise the window or restore it.
constexpr uint32_t kDoubleClickMs = 400;

// Close signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) are close requests: the
// handler wakes the wait through a pipe. Signals that the program was
// started ignoring (nohup) stay ignored.
constexpr int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Read end, then write end. Both stay -1 when the pipe cannot be made, so each wait tests
// signalPipe[0] before it polls or reads it.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls are allowed: a single write of one
// byte, with everything else left to the code that reads the pipe. A full pipe loses the byte,
// which does no harm, since the bytes already in it wake the wait just as well.
void OnCloseSignal(int) {
  const char byte = 1;
  ssize_t written = write(signalPipe[1], &byte, 1);
  (void)written;
}

void AnswerCloseSignals() {
  // Non-blocking at both ends: the handler must never hang on a full pipe, and TakeCloseSignal
  // reads until nothing is left. Without a pipe no handler is installed, and the signals keep
  // their default effect.
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  for (int sig : kCloseSignals) {
    struct sigaction now = {};
    sigaction(sig, nullptr, &now);
    // Only a signal still at its default is taken over, so a handler installed elsewhere stays as
    // well as an ignored signal.
    if (now.sa_handler != SIG_DFL) continue;
    struct sigaction act = {};
    act.sa_handler = OnCloseSignal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = SA_RESTART;
    sigaction(sig, &act, nullptr);
  }
}

// The program is ending anyway.
void StopAnsweringCloseSignals() {
  for (int sig : kCloseSignals) {
    struct sigaction now = {};
    sigaction(sig, nullptr, &now);
    // Only signals that this code took over are changed. They become ignored rather than default,
    // so a second signal during the shutdown cannot cut it short.
    if (now.sa_handler == OnCloseSignal) signal(sig, SIG_IGN);
  }
}

// Empties the pipe and reports whether anything was in it, so that three signals since the last
// call make one close request, not three.
bool TakeCloseSignal() {
  char bytes[16];
  bool any = false;
  while (signalPipe[0] >= 0 && read(signalPipe[0], bytes, sizeof bytes) > 0) any = true;
  return any;
}

// A buffer of shared memory that the compositor shows.
struct Buffer {
  wl_buffer* buffer = nullptr;
  uint8_t* data = nullptr;
  size_t size = 0;
  int width = 0, height = 0, stride = 0;
  bool busy = false;          // the compositor may still read it
  // While this is set, missing is kept empty: Changed adds no areas to a buffer that will be drawn
  // whole anyway.
  bool whole = true;          // it has to be drawn whole before it is shown
  std::vector<Area> missing;  // else, what it lacks of the picture
  unsigned frameDrawn = 0;    // the look of the frame it has (frameLook_)

  // Leaves the same state as a new Buffer, so it can be called again or on one that was never
  // made. The next MakeBuffer starts from here.
  void Drop() {
    if (buffer) wl_buffer_destroy(buffer);
    if (data) munmap(data, size);
    buffer = nullptr, data = nullptr, size = 0, width = height = stride = 0;
    busy = false, whole = true, missing.clear(), frameDrawn = 0;
  }
};

// The pointer's arrow, in frame pixels: X its outline, . its inside; its
// tip, the top left corner, is where it points.
constexpr const char* kArrow[] = {
    "X          ", "XX         ", "X.X        ", "X..X       ", "X...X      ", "X....X     ",
    "X.....X    ", "X......X   ", "X.......X  ", "X........X ", "X.....XXXXX", "X..X..X    ",
    "X.X X..X   ", "XX  X..X   ", "X    X..X  ", "     X..X  ", "      XX   ",
};
// 11 by 17 frame pixels, the rows being counted from the table itself; every row must have 11
// characters, since SetCursor indexes them up to this width.
constexpr int kArrowWidth = 11, kArrowHeight = sizeof kArrow / sizeof kArrow[0];

// An Output must stay at one address while it exists: its listener holds a raw pointer to it, and
// so does entered_. That is why the window keeps outputs behind unique_ptr.
struct Output {
  wl_output* output = nullptr;
  uint32_t name = 0;
  int scale = 1;
  int width = 0, height = 0;  // its current mode, in device pixels
};

// The objects follow a fixed order of calls: Connect, then Start, then Present, whose first call
// shows the window. Commit draws nothing before that and before the first configure, so listeners
// may ask for a redraw at any time. All of it runs on the thread that dispatches the display's
// events; only the signal handler runs outside that order, and it touches nothing but the pipe.
class WaylandWindow final : public platform::FrontEnd {
 public:
  WaylandWindow() = default;
  ~WaylandWindow() override;
  WaylandWindow(const WaylandWindow&) = delete;
  WaylandWindow& operator=(const WaylandWindow&) = delete;

  // Connects and looks at what the compositor offers; "" or why not.
  std::string Connect(const std::string& shown);
  // The largest window the outputs show whole, in their logical pixels.
  void LargestOutput(int& width, int& height) const;
  // Creates the surface and remembers the wishes for its size; the window itself appears with the
  // first Present.
  void Start(int scale, bool fullscreen);

  void SetTitle(std::string_view title) override;
  void Present(const platform::TextScreen& screen, std::span<const platform::CellPos> changed,
               bool blinkOn) override;
  void WaitInput(std::optional<Clock::time_point> deadline, bool idle,
                 platform::InputSink& sink) override;

 private:
  // The registry's announcements.
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, uint32_t name);
  static const wl_registry_listener kRegistryListener;
  static const wl_output_listener kOutputListener;
  static const wl_surface_listener kSurfaceListener;
  static const wl_buffer_listener kBufferListener;
  static const wl_seat_listener kSeatListener;
  static const wl_keyboard_listener kKeyboardListener;
  static const wl_pointer_listener kPointerListener;
  static const zxdg_toplevel_decoration_v1_listener kDecorationListener;
  static const xdg_wm_base_listener kWmBaseListener;
  static const xdg_surface_listener kXdgSurfaceListener;
  static const xdg_toplevel_listener kToplevelListener;
  static const wp_fractional_scale_v1_listener kFractionalListener;

  void AddOutput(uint32_t name, uint32_t version);
  void Show();
  // Until the compositor has sized the window for its first frame.
  void WaitUntilConfigured();
  // A new size and state (pending*): drawn whole at a new size.
  void Configured();
  // The window draws its own frame (client_frame.h): the compositor draws
  // none, and the window is not fullscreen.
  bool Framed() const { return ownFrame_ && !fullscreen_; }
  // Depends on ownFrame_, so it is called again when the compositor changes its mind about drawing
  // the frame.
  void SetMinSize();
  // The buffer's size in device pixels for the window's size; scale is the
  // buffer scale, 0 where a viewport maps it.
  void BufferSize(int& scale, int& width, int& height) const;
  FrameLayout Layout(int bufferWidth, int bufferHeight) const;
  // The frame's look has changed: drawn again in the next buffer shown.
  void FrameChanged();
  // The part of the frame under the pointer.
  FramePart UnderPointer() const;
  void PointerMoved();
  // The arrow over the window, at the frame's scale.
  void SetCursor(uint32_t serial);
  void PointerButton(uint32_t serial, uint32_t time, uint32_t button, bool pressed);
  // The window's size where the compositor leaves it to the window: the
  // size it was last resized to by hand, else its own (fractional_scale.h).
  void OwnSize(int& width, int& height) const;
  // The picture's areas have changed (whole: all of it, border too).
  void Changed(const std::vector<Area>& areas, bool whole);
  // Draws what a free buffer lacks and shows it.
  void Commit();
  bool MakeBuffer(Buffer& b, int width, int height);
  int WholeScale() const;
  bool Fractional() const;
  void ScaleChanged();
  void Key(uint32_t key, bool pressed);
  void ToggleFullscreen();
  void Dispatch();
  void Flush();

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  uint32_t compositorVersion_ = 0;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_surface* cursorSurface_ = nullptr;
  wl_buffer* cursorBuffer_ = nullptr;
  int cursorScale_ = 0;
  zxdg_decoration_manager_v1* decorationManager_ = nullptr;
  wp_fractional_scale_manager_v1* fractionalManager_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  std::vector<std::unique_ptr<Output>> outputs_;
  std::vector<Output*> entered_;  // the outputs the window is on

  wl_surface* surface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractional_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;

  std::string title_;
  bool startFullscreen_ = false;
  int ownScale_ = 1;            // N of the size above
  bool ownSized_ = false;       // the compositor left the size to the window
  int width_ = 0, height_ = 0;  // the window's size in logical pixels
  // The pending values are filled by the toplevel's configure and take effect together in
  // Configured, when the surface's configure closes the sequence.
  int pendingWidth_ = 0, pendingHeight_ = 0;
  bool pendingFullscreen_ = false, fullscreen_ = false;
  bool pendingMaximized_ = false, maximized_ = false;
  bool pendingResizing_ = false, resizing_ = false;
  int resizedWidth_ = 0, resizedHeight_ = 0;  // the size of the last resizing by hand
  bool pendingFocused_ = false, focused_ = false;
  bool ownFrame_ = false;     // the compositor draws no frame
  bool framedShown_ = false;  // Framed() when last configured
  // Starts at 1 while a buffer's frameDrawn starts at 0, so a new buffer counts as lacking the
  // frame.
  unsigned frameLook_ = 1;    // counts the changes of the frame's look
  // The pointer, in the surface's logical pixels.
  bool pointerIn_ = false;
  double pointerX_ = 0, pointerY_ = 0;
  bool closeHovered_ = false, closePressed_ = false;
  // The compositor's time of the last title press that could begin a double click; empty after a
  // double click has been used up.
  std::optional<uint32_t> lastTitlePress_;
  bool configured_ = false;
  int preferred120_ = 0;  // the fractional scale in 120ths, 0 until told
  int shownScale_ = 0;    // the buffer scale last set, 0 for the viewport
  // Set when a redraw was wanted but both buffers were with the compositor; the next release of a
  // buffer then calls Commit.
  bool commitPending_ = false;
  // Two, so that one can be drawn while the compositor reads the other. Each keeps its own list of
  // what it lacks, because a change drawn into one is still absent from the other.
  Buffer buffers_[2];

  bool shown_ = false;
  // The newest picture, unscaled. Buffers are always brought up to date from here, so changes that
  // come while no buffer is free merge into one redraw.
  kit::Picture picture_;
  WaylandKeys keys_;
  int32_t repeatRate_ = 25, repeatDelay_ = 600;  // per second, milliseconds
  uint32_t repeatKey_ = 0;
  std::optional<Clock::time_point> nextRepeat_;
  // What the listeners have gathered and WaitInput has not yet delivered: keys and close requests,
  // in the order they came.
  std::vector<kit::KeyInput> input_;
};

// Binds at the lower of the version offered and the highest one handled here. Asking for more than
// is offered is a protocol error; taking more than is handled could bring events that the listener
// has no function for, on which libwayland aborts. With 6 offered and 4 handled, 4 is bound.
template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t version,
        uint32_t most) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(version, most)));
}

// Called once for each global, at the start and whenever one is added later. For everything but
// outputs the first one announced is kept and a second is ignored. An optional global that never
// comes leaves its pointer null, and the code that would use it tests for that.
void WaylandWindow::OnGlobal(void* data, wl_registry* registry, uint32_t name,
                             const char* interface, uint32_t version) {
  auto* w = static_cast<WaylandWindow*>(data);
  std::string_view i = interface;
  if (i == wl_compositor_interface.name && !w->compositor_) {
    // Remembered because what a surface may be asked depends on it: Commit needs 4 for damage in
    // buffer pixels, SetCursor needs 3 for a buffer scale.
    w->compositorVersion_ = std::min(version, 4u);
    w->compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  } else if (i == wl_shm_interface.name && !w->shm_) {
    w->shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (i == xdg_wm_base_interface.name && !w->wmBase_) {
    w->wmBase_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 1);
    xdg_wm_base_add_listener(w->wmBase_, &kWmBaseListener, w);
  } else if (i == wl_seat_interface.name && !w->seat_) {
    w->seat_ = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
    // The listener is added before the next dispatch, so the seat's first capabilities event
    // cannot be missed.
    wl_seat_add_listener(w->seat_, &kSeatListener, w);
  } else if (i == wl_output_interface.name && version >= 2) {
    // Version 2 brought the scale and done events; without them an output could not tell its scale
    // or when its description is complete.
    w->AddOutput(name, version);
  } else if (i == zxdg_decoration_manager_v1_interface.name && !w->decorationManager_) {
    w->decorationManager_ = Bind<zxdg_decoration_manager_v1>(
        registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
  } else if (i == wp_fractional_scale_manager_v1_interface.name && !w->fractionalManager_) {
    w->fractionalManager_ = Bind<wp_fractional_scale_manager_v1>(
        registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (i == wp_viewporter_interface.name && !w->viewporter_) {
    w->viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  }
}

// The name is the registry's number for the global. Only outputs are looked for, so the removal of
// any other global changes nothing here.
void WaylandWindow::OnGlobalRemove(void* data, wl_registry*, uint32_t name) {
  auto* w = static_cast<WaylandWindow*>(data);
  for (auto it = w->outputs_.begin(); it != w->outputs_.end(); ++it) {
    if ((*it)->name != name) continue;
    Output* o = it->get();
    // Taken out of entered_ before the Output is freed, or WholeScale, which ScaleChanged reaches
    // below, would read a dangling pointer.
    std::erase(w->entered_, o);
    if (wl_output_get_version(o->output) >= 3) {
      wl_output_release(o->output);
    } else {
      wl_output_destroy(o->output);
    }
    w->outputs_.erase(it);
    w->ScaleChanged();
    return;
  }
}

const wl_registry_listener WaylandWindow::kRegistryListener = {OnGlobal, OnGlobalRemove};

void WaylandWindow::AddOutput(uint32_t name, uint32_t version) {
  auto o = std::make_unique<Output>();
  o->name = name;
  // Bound at no more than 3, the version that matches the four events the listener handles.
  o->output = Bind<wl_output>(registry_, name, &wl_output_interface, version, 3);
  wl_output_add_listener(o->output, &kOutputListener, o.get());
  wl_output_set_user_data(o->output, o.get());
  outputs_.push_back(std::move(o));
}

// Each output's listener data is its Output; the window learns of a new
// scale when the window's surface is (re)drawn, see ScaleChanged.
WaylandWindow* theWindow = nullptr;

const wl_output_listener WaylandWindow::kOutputListener = [] {
  wl_output_listener l{};
  l.geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                  const char*, int32_t) {};
  l.mode = [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* o = static_cast<Output*>(data);
    o->width = width, o->height = height;
  };
  // Sent once the output's mode and scale have both been told, so the window reacts to the
  // finished description and not to half of it. theWindow is null until Start, while there is no
  // surface to redraw.
  l.done = [](void*, wl_output*) {
    if (theWindow) theWindow->ScaleChanged();
  };
  l.scale = [](void* data, wl_output*, int32_t factor) {
    // Never below 1, because LargestOutput divides by it.
    static_cast<Output*>(data)->scale = std::max(1, static_cast<int>(factor));
  };
  return l;
}();

const wl_surface_listener WaylandWindow::kSurfaceListener = [] {
  wl_surface_listener l{};
  // An output is entered once, however often it is announced, and one that is not in outputs_ is
  // passed over.
  l.enter = [](void* data, wl_surface*, wl_output* output) {
    auto* w = static_cast<WaylandWindow*>(data);
    for (auto& o : w->outputs_) {
      if (o->output == output &&
          std::find(w->entered_.begin(), w->entered_.end(), o.get()) == w->entered_.end())
        w->entered_.push_back(o.get());
    }
    w->ScaleChanged();
  };
  l.leave = [](void* data, wl_surface*, wl_output* output) {
    auto* w = static_cast<WaylandWindow*>(data);
    std::erase_if(w->entered_, [&](Output* o) { return o->output == output; });
    w->ScaleChanged();
  };
  return l;
}();

// The compositor has finished reading a buffer. If a redraw was waiting for this, Commit runs at
// once and draws the picture as it is now, not as it was when the redraw was asked for.
const wl_buffer_listener WaylandWindow::kBufferListener = {
    [](void* data, wl_buffer* buffer) {
      auto* w = static_cast<WaylandWindow*>(data);
      for (Buffer& b : w->buffers_) {
        if (b.buffer == buffer) b.busy = false;
      }
      if (w->commitPending_) w->Commit();
    },
};

const wl_seat_listener WaylandWindow::kSeatListener = [] {
  wl_seat_listener l{};
  // Sent at the start and again whenever a device comes or goes, so each branch compares what the
  // seat has now with what is already held and acts only on the difference.
  l.capabilities = [](void* data, wl_seat* seat, uint32_t caps) {
    auto* w = static_cast<WaylandWindow*>(data);
    bool has = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (has && !w->keyboard_) {
      w->keyboard_ = wl_seat_get_keyboard(seat);
      wl_keyboard_add_listener(w->keyboard_, &kKeyboardListener, w);
    } else if (!has && w->keyboard_) {
      wl_keyboard_release(w->keyboard_);
      w->keyboard_ = nullptr;
      // No release events will come from a keyboard that is gone, so the held keys are released
      // here; otherwise they would stay down for the reader of the input.
      w->keys_.ReleaseAll(w->input_);
      w->nextRepeat_.reset();
    }
    // The pointer works the window's own frame.
    bool pointing = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (pointing && !w->pointer_) {
      w->pointer_ = wl_seat_get_pointer(seat);
      wl_pointer_add_listener(w->pointer_, &kPointerListener, w);
    } else if (!pointing && w->pointer_) {
      ReleasePointer(w->pointer_);
      w->pointer_ = nullptr;
      w->pointerIn_ = w->closePressed_ = false;
      // With pointerIn_ cleared this finds nothing under the pointer, so a highlighted close
      // button goes back to normal.
      w->PointerMoved();
    }
  };
  l.name = [](void*, wl_seat*, const char*) {};
  return l;
}();

const wl_keyboard_listener WaylandWindow::kKeyboardListener = [] {
  wl_keyboard_listener l{};
  // The descriptor belongs to the receiver and is closed on every path. The mapping can go as soon
  // as SetKeymap returns; a keymap that cannot be mapped or read leaves the previous one in use.
  l.keymap = [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto* w = static_cast<WaylandWindow*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
      void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (map != MAP_FAILED) {
        w->keys_.SetKeymap(std::string_view(static_cast<const char*>(map), size));
        munmap(map, size);
      }
    }
    close(fd);
  };
  l.enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {};
  // Key events stop with the focus, so the keys still held are released and the repeat is ended
  // here, or it would go on typing in a window without focus.
  l.leave = [](void* data, wl_keyboard*, uint32_t, wl_surface*) {
    auto* w = static_cast<WaylandWindow*>(data);
    w->keys_.ReleaseAll(w->input_);
    w->nextRepeat_.reset();
  };
  l.key = [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    static_cast<WaylandWindow*>(data)->Key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
  };
  l.modifiers = [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                   uint32_t locked, uint32_t group) {
    static_cast<WaylandWindow*>(data)->keys_.Modifiers(depressed, latched, locked, group);
  };
  l.repeat_info = [](void* data, wl_keyboard*, int32_t rate, int32_t delay) {
    auto* w = static_cast<WaylandWindow*>(data);
    // A rate of 0 is the protocol's way to say that keys do not repeat; Key tests for it before it
    // starts a repeat.
    w->repeatRate_ = std::max(0, rate), w->repeatDelay_ = std::max(0, delay);
  };
  return l;
}();

const wl_pointer_listener WaylandWindow::kPointerListener = [] {
  wl_pointer_listener l{};
  // A pointer's image is undefined on each enter until the client sets it, and the request must
  // carry this event's serial, so the cursor is set here and not once at the start. The position
  // is stored before PointerMoved looks at what lies there.
  l.enter = [](void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x,
               wl_fixed_t y) {
    auto* w = static_cast<WaylandWindow*>(data);
    w->pointerIn_ = surface == w->surface_;
    if (w->pointerIn_) w->SetCursor(serial);
    w->pointerX_ = wl_fixed_to_double(x), w->pointerY_ = wl_fixed_to_double(y);
    w->PointerMoved();
  };
  l.leave = [](void* data, wl_pointer*, uint32_t, wl_surface*) {
    auto* w = static_cast<WaylandWindow*>(data);
    w->pointerIn_ = w->closePressed_ = false;
    w->PointerMoved();
  };
  l.motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* w = static_cast<WaylandWindow*>(data);
    w->pointerX_ = wl_fixed_to_double(x), w->pointerY_ = wl_fixed_to_double(y);
    w->PointerMoved();
  };
  l.button = [](void* data, wl_pointer*, uint32_t serial, uint32_t time, uint32_t button,
                uint32_t state) {
    static_cast<WaylandWindow*>(data)->PointerButton(serial, time, button,
                                                     state == WL_POINTER_BUTTON_STATE_PRESSED);
  };
  // The window does not scroll, but a seat of version 5 sends these events, and libwayland aborts
  // on an event whose listener entry is null.
  l.axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {};
  l.frame = [](void*, wl_pointer*) {};
  l.axis_source = [](void*, wl_pointer*, uint32_t) {};
  l.axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {};
  l.axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {};
  return l;
}();

// The compositor's answer to the frame asked of it: where it will draw none
// after all, the window draws its own.
const zxdg_toplevel_decoration_v1_listener WaylandWindow::kDecorationListener = {
    [](void* data, zxdg_toplevel_decoration_v1*, uint32_t mode) {
      auto* w = static_cast<WaylandWindow*>(data);
      bool own = mode != ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
      if (own == w->ownFrame_) return;
      w->ownFrame_ = own;
      // The title bar adds to the least height, so the limit follows the new mode.
      w->SetMinSize();
      // The surface's configure that follows draws it.
    },
};

const xdg_wm_base_listener WaylandWindow::kWmBaseListener = {
    [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const xdg_surface_listener WaylandWindow::kXdgSurfaceListener = {
    [](void* data, xdg_surface* surface, uint32_t serial) {
      auto* w = static_cast<WaylandWindow*>(data);
      // The acknowledgement has to come before the commit that answers this configure, and
      // Configured may commit straight away.
      xdg_surface_ack_configure(surface, serial);
      w->Configured();
    },
};

// Makes the pending state current and draws only if something visible came of it: everything for a
// new size or for a frame gained or lost, just the title bar for a change of focus. The first
// configure always draws, as configured_ is still false. The flags are taken over before OwnSize
// is called, because Framed() and the resized size both feed into it.
void WaylandWindow::Configured() {
  int width = pendingWidth_, height = pendingHeight_;
  fullscreen_ = pendingFullscreen_;
  maximized_ = pendingMaximized_;
  // Compared before focused_ is overwritten on the next line.
  bool looks = focused_ != pendingFocused_;
  focused_ = pendingFocused_;
  // A resizing by hand ends with a configure of the final size.
  if ((pendingResizing_ || resizing_) && width > 0 && height > 0)
    resizedWidth_ = width, resizedHeight_ = height;
  // Updated after the test above, so the configure that first lacks the resizing state still
  // counts as part of the resizing and its size is kept.
  resizing_ = pendingResizing_;
  // No size given: the window's own.
  ownSized_ = width <= 0 || height <= 0;
  int ownWidth, ownHeight;
  OwnSize(ownWidth, ownHeight);
  if (width <= 0) width = ownWidth;
  if (height <= 0) height = ownHeight;
  // Compared with framedShown_ as well as the size, since a change of who draws the frame can
  // arrive with the size unchanged.
  bool again = !configured_ || width != width_ || height != height_ || Framed() != framedShown_;
  width_ = width, height_ = height;
  framedShown_ = Framed();
  configured_ = true;
  if (again) {
    Changed({}, true);
  } else if (looks && Framed()) {
    FrameChanged();
  }
}

const xdg_toplevel_listener WaylandWindow::kToplevelListener = [] {
  xdg_toplevel_listener l{};
  l.configure = [](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
    auto* w = static_cast<WaylandWindow*>(data);
    w->pendingWidth_ = width, w->pendingHeight_ = height;
    // The array lists only the states that hold now, so all of them are cleared first; a state
    // that is left out has ended.
    w->pendingFullscreen_ = w->pendingMaximized_ = w->pendingFocused_ = false;
    w->pendingResizing_ = false;
    const auto* s = static_cast<const uint32_t*>(states->data);
    for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
      if (s[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) w->pendingFullscreen_ = true;
      if (s[i] == XDG_TOPLEVEL_STATE_MAXIMIZED) w->pendingMaximized_ = true;
      if (s[i] == XDG_TOPLEVEL_STATE_RESIZING) w->pendingResizing_ = true;
      if (s[i] == XDG_TOPLEVEL_STATE_ACTIVATED) w->pendingFocused_ = true;
    }
  };
  l.close = [](void* data, xdg_toplevel*) {
    // The first member marks a close request. It goes through the same queue as the keys, so it is
    // delivered after the keys typed before it.
    static_cast<WaylandWindow*>(data)->input_.push_back({true, 0});
  };
  return l;
}();

const wp_fractional_scale_v1_listener WaylandWindow::kFractionalListener = {
    [](void* data, wp_fractional_scale_v1*, uint32_t scale) {
      auto* w = static_cast<WaylandWindow*>(data);
      // In 120ths: 180 stands for 1.5. The first value received also makes Fractional() true,
      // which changes how buffers are sized from then on.
      if (static_cast<int>(scale) == w->preferred120_) return;
      w->preferred120_ = static_cast<int>(scale);
      w->ScaleChanged();
    },
};

// On failure the caller just destroys the window; the destructor tests each pointer, so it copes
// with a connection that got only part of the way.
std::string WaylandWindow::Connect(const std::string& shown) {
  display_ = wl_display_connect(nullptr);
  if (!display_) return "cannot connect to the Wayland display " + shown;
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // The globals, then what they say of themselves (outputs, the seat).
  if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0)
    return "the Wayland display " + shown + " closed the connection";
  if (!compositor_ || !shm_ || !wmBase_)
    return "the Wayland display " + shown + " shows no windows";
  if (!seat_) return "the Wayland display " + shown + " has no seat, so no keyboard";
  return "";
}

// Modes are in device pixels, so each is divided by its output's scale: 3840 wide at scale 2
// counts as 1920. Both results stay 0 when no output has told its mode, which the caller has to
// expect.
void WaylandWindow::LargestOutput(int& width, int& height) const {
  width = height = 0;
  for (const auto& o : outputs_) {
    width = std::max(width, o->width / o->scale);
    height = std::max(height, o->height / o->scale);
  }
}

void WaylandWindow::Start(int scale, bool fullscreen) {
  ownScale_ = scale;
  startFullscreen_ = fullscreen;
  surface_ = wl_compositor_create_surface(compositor_);
  wl_surface_add_listener(surface_, &kSurfaceListener, this);
  // Both are needed together: the fractional scale says how many device pixels to draw, and the
  // viewport maps that buffer back to the window's logical size. With only one of them the window
  // uses whole buffer scales.
  if (fractionalManager_ && viewporter_) {
    viewport_ = wp_viewporter_get_viewport(viewporter_, surface_);
    fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(fractionalManager_, surface_);
    wp_fractional_scale_v1_add_listener(fractional_, &kFractionalListener, this);
  }
  theWindow = this;
  AnswerCloseSignals();
}

// Goes from the dependent objects to those they rest on: decoration, toplevel, xdg_surface, then
// the wl_surface, and xdg_wm_base only after its surfaces. Destroying them the other way round is
// a protocol error. The display comes last, since every other object belongs to its connection.
WaylandWindow::~WaylandWindow() {
  StopAnsweringCloseSignals();
  theWindow = nullptr;
  for (Buffer& b : buffers_) b.Drop();
  if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
  if (toplevel_) xdg_toplevel_destroy(toplevel_);
  if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
  if (fractional_) wp_fractional_scale_v1_destroy(fractional_);
  if (viewport_) wp_viewport_destroy(viewport_);
  if (surface_) wl_surface_destroy(surface_);
  if (cursorBuffer_) wl_buffer_destroy(cursorBuffer_);
  if (cursorSurface_) wl_surface_destroy(cursorSurface_);
  if (keyboard_) wl_keyboard_release(keyboard_);
  if (pointer_) ReleasePointer(pointer_);
  for (auto& o : outputs_) wl_output_destroy(o->output);
  if (seat_) wl_seat_destroy(seat_);
  if (viewporter_) wp_viewporter_destroy(viewporter_);
  if (fractionalManager_) wp_fractional_scale_manager_v1_destroy(fractionalManager_);
  if (decorationManager_) zxdg_decoration_manager_v1_destroy(decorationManager_);
  if (wmBase_) xdg_wm_base_destroy(wmBase_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  if (display_) {
    wl_display_flush(display_);
    wl_display_disconnect(display_);
  }
}

// Before the window is shown the title is only stored, and Show passes it on. A window with its
// own frame must also redraw it, as the title is part of the title bar.
void WaylandWindow::SetTitle(std::string_view title) {
  title_ = title;
  if (toplevel_) xdg_toplevel_set_title(toplevel_, title_.c_str());
  if (Framed()) FrameChanged();
}

// Gives the surface its window role. The protocol forbids attaching a buffer before the first
// configure, so the commit here carries none; it only asks for that configure. shown_ is set first
// because the configure, arriving in WaitUntilConfigured, draws the first frame through Configured
// and Commit.
void WaylandWindow::Show() {
  shown_ = true;
  // Where the compositor draws no frames (GNOME), the window draws its own.
  ownFrame_ = !decorationManager_;
  xdgSurface_ = xdg_wm_base_get_xdg_surface(wmBase_, surface_);
  xdg_surface_add_listener(xdgSurface_, &kXdgSurfaceListener, this);
  toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
  xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
  xdg_toplevel_set_title(toplevel_, title_.c_str());
  xdg_toplevel_set_app_id(toplevel_, ZAVRO_APP_ID);
  SetMinSize();
  if (decorationManager_) {
    decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(decorationManager_, toplevel_);
    zxdg_toplevel_decoration_v1_add_listener(decoration_, &kDecorationListener, this);
    zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
  // Asked before the first commit, so the compositor can take it into account in its first
  // configure. The null output leaves the choice of screen to the compositor.
  if (startFullscreen_) xdg_toplevel_set_fullscreen(toplevel_, nullptr);
  wl_surface_commit(surface_);
  // The first frame is drawn at the size the compositor gives.
  WaitUntilConfigured();
}

// In logical pixels: the picture at scale 1, plus the title bar if the window draws one. It goes
// by ownFrame_ and not Framed(), so the limit stays the same through fullscreen.
void WaylandWindow::SetMinSize() {
  xdg_toplevel_set_min_size(toplevel_, kit::kPictureWidth,
                            kit::kPictureHeight + (ownFrame_ ? kTitleUnits : 0));
}

void WaylandWindow::WaitUntilConfigured() {
  Flush();
  while (!configured_) {
    while (wl_display_prepare_read(display_) != 0) Dispatch();
    // Requests must be out before the poll, or the compositor could be waiting for them while this
    // waits for its answer.
    Flush();
    pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    int n = poll(fds, signalPipe[0] >= 0 ? 2 : 1, -1);
    if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      if (wl_display_read_events(display_) < 0) EndBecauseTheDisplayClosed();
    } else {
      // Each successful wl_display_prepare_read must be followed by exactly one read or cancel.
      // This branch also takes a poll that a signal interrupted, where n is -1.
      wl_display_cancel_read(display_);
    }
    // A compositor that never shows the window must not leave the program
    // deaf to a close signal: before anything is shown, it ends the program
    // at once, with the status of any close request.
    if (n > 0 && signalPipe[0] >= 0 && (fds[1].revents & POLLIN)) _exit(0);
    Dispatch();
  }
  Flush();
}

// The largest scale of the outputs the window is on. Across a scale 1 and a scale 2 screen it
// gives 2, so the picture is sharp on the second and the compositor shrinks it on the first.
int WaylandWindow::WholeScale() const {
  int scale = 1;
  for (const Output* o : entered_) scale = std::max(scale, o->scale);
  // Not yet on any output: the scale it is most likely to get.
  if (entered_.empty()) {
    for (const auto& o : outputs_) scale = std::max(scale, o->scale);
  }
  return scale;
}

bool WaylandWindow::Fractional() const { return viewport_ && preferred120_ > 0; }

void WaylandWindow::OwnSize(int& width, int& height) const {
  // The size the user gave it, once resized by hand, until it ends.
  if (resizedWidth_ > 0) {
    width = resizedWidth_, height = resizedHeight_;
    return;
  }
  WindowSize size =
      OwnWindowSize(ownScale_, Fractional() ? preferred120_ : 0, Framed() ? kTitleUnits : 0);
  width = size.width, height = size.height;
}

void WaylandWindow::ScaleChanged() {
  // Until the first configure there is no size to correct; that configure works with the newest
  // scale anyway.
  if (!configured_) return;
  // A window of its own size takes the size that suits the new scale.
  if (ownSized_ && !fullscreen_) {
    int width, height;
    OwnSize(width, height);
    if (width != width_ || height != height_) width_ = width, height_ = height;
  }
  Changed({}, true);
}

// Adds the areas to both buffers' lists, even the one the compositor is reading, because that one
// will be drawn into later. With 10 areas waiting, 6 more make 16 and are kept, while 7 more make
// 17 and turn the buffer over to a whole redraw, which also bounds the list when nothing is
// released for long.
void WaylandWindow::Changed(const std::vector<Area>& areas, bool whole) {
  for (Buffer& b : buffers_) {
    if (whole || b.missing.size() + areas.size() > kManyAreas) {
      b.whole = true;
      b.missing.clear();
    } else if (!b.whole) {
      b.missing.insert(b.missing.end(), areas.begin(), areas.end());
    }
  }
  Commit();
}

// Only for a buffer that is not busy, as it unmaps the old memory first. On failure the buffer
// stays empty, Commit shows nothing, and the next Commit tries again.
bool WaylandWindow::MakeBuffer(Buffer& b, int width, int height) {
  b.Drop();
  // Four bytes a pixel with no padding: 1280 by 800 has a stride of 5120 and takes 4096000 bytes.
  const int stride = width * 4;
  const size_t size = static_cast<size_t>(stride) * height;
  int fd = memfd_create("zavro-othello", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    return false;
  }
  void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(size));
  b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  // The pool and the descriptor can go at once: the buffer keeps the pool's memory alive for the
  // compositor, and the mapping keeps it for this side.
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(b.buffer, &kBufferListener, this);
  b.data = static_cast<uint8_t*>(data);
  b.size = size, b.width = width, b.height = height, b.stride = stride;
  // The new memory holds no picture yet, so the areas noted for the old buffer would not be
  // enough.
  b.whole = true;
  return true;
}

// A window 640 wide on a scale 2 output gets a buffer 1280 wide and scale 2. On the fractional
// path scale is 0, which tells Commit to state the window's size through the viewport.
void WaylandWindow::BufferSize(int& scale, int& width, int& height) const {
  if (Fractional()) {
    scale = 0;
    width = DevicePixels(width_, preferred120_);
    height = DevicePixels(height_, preferred120_);
  } else {
    scale = WholeScale();
    width = width_ * scale, height = height_ * scale;
  }
}

// Commit draws by this layout and UnderPointer tests against it, so the parts that respond are the
// parts that are seen.
FrameLayout WaylandWindow::Layout(int bufferWidth, int bufferHeight) const {
  int scale = Fractional() ? FrameScale(preferred120_) : WholeScale();
  return {bufferWidth, bufferHeight, scale, !maximized_};
}

// Raises the count instead of marking the buffers: each compares its own frameDrawn with it when
// its turn comes, so both get the new look, whenever they are released.
void WaylandWindow::FrameChanged() {
  ++frameLook_;
  Commit();
}

// Picture doubles as the answer for no part of the frame: pointer outside, frame not drawn here,
// or no size yet. PointerButton ignores presses there.
FramePart WaylandWindow::UnderPointer() const {
  if (!pointerIn_ || !Framed() || !configured_ || width_ <= 0 || height_ <= 0)
    return FramePart::Picture;
  int scale, width, height;
  BufferSize(scale, width, height);
  // Surface pixels to buffer pixels.
  int x = static_cast<int>(pointerX_ * width / width_);
  int y = static_cast<int>(pointerY_ * height / height_);
  return Layout(width, height).Hit(x, y);
}

void WaylandWindow::PointerMoved() {
  bool hovered = UnderPointer() == FramePart::Close;
  // Motion events come in great number; only crossing the edge of the close button is worth a
  // redraw.
  if (hovered == closeHovered_) return;
  closeHovered_ = hovered;
  if (Framed()) FrameChanged();
}

void WaylandWindow::SetCursor(uint32_t serial) {
  const int scale = Fractional() ? FrameScale(preferred120_) : WholeScale();
  // The image is kept between enters and made anew only for another scale. cursorBuffer_ is
  // cleared before the steps that can fail, so after a failure the next enter tries again instead
  // of using a destroyed buffer.
  if (!cursorBuffer_ || scale != cursorScale_) {
    if (cursorBuffer_) wl_buffer_destroy(cursorBuffer_);
    cursorBuffer_ = nullptr;
    if (!cursorSurface_) cursorSurface_ = wl_compositor_create_surface(compositor_);
    const int width = kArrowWidth * scale, height = kArrowHeight * scale;
    const size_t size = static_cast<size_t>(width) * height * 4;
    int fd = memfd_create("zavro-othello-pointer", MFD_CLOEXEC);
    if (fd < 0) return;
    void* data = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(size)) == 0)
      data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
      close(fd);
      return;
    }
    auto* pixels = static_cast<uint32_t*>(data);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Integer division enlarges the table: at scale 2, buffer pixels 0 and 1 both take column
        // 0, and the image becomes 22 by 34. Characters other than X and the dot are fully
        // transparent.
        char c = kArrow[y / scale][x / scale];
        pixels[y * width + x] = c == 'X' ? 0xff000000u : c == '.' ? 0xffffffffu : 0;
      }
    }
    munmap(data, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(size));
    cursorBuffer_ =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(cursorSurface_, cursorBuffer_, 0, 0);
    if (compositorVersion_ >= 3) wl_surface_set_buffer_scale(cursorSurface_, scale);
    wl_surface_damage(cursorSurface_, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(cursorSurface_);
    cursorScale_ = scale;
  }
  // The hot spot is 0, 0 because the arrow's tip is its top left corner. This is sent on every
  // enter, even with the image unchanged.
  wl_pointer_set_cursor(pointer_, serial, cursorSurface_, 0, 0);
}

void WaylandWindow::PointerButton(uint32_t serial, uint32_t time, uint32_t button, bool pressed) {
  const FramePart part = UnderPointer();
  if (!pressed) {
    // The close button closes when it is let go of over it, as buttons do.
    if (button == BTN_LEFT && closePressed_ && part == FramePart::Close)
      input_.push_back({true, 0});
    closePressed_ = false;
    return;
  }
  // There is nothing to move or resize before the window is shown, and presses on the picture have
  // no meaning here.
  if (!toplevel_ || part == FramePart::Picture) return;
  if (button == BTN_RIGHT) {
    if (part == FramePart::Title) {
      xdg_toplevel_show_window_menu(toplevel_, seat_, serial, static_cast<int32_t>(pointerX_),
                                    static_cast<int32_t>(pointerY_));
    }
    return;
  }
  if (button != BTN_LEFT) return;
  uint32_t edge = XDG_TOPLEVEL_RESIZE_EDGE_NONE;
  switch (part) {
    case FramePart::Close: closePressed_ = true; return;
    case FramePart::Title:
      // The difference is unsigned, so it survives the wrap of the compositor's clock: a press at
      // 4294967200 and one at 100 are 196 ms apart. After a double click the time is forgotten, so
      // a third quick press starts a move and does not switch back.
      if (lastTitlePress_ && time - *lastTitlePress_ <= kDoubleClickMs) {
        lastTitlePress_.reset();
        if (maximized_) {
          xdg_toplevel_unset_maximized(toplevel_);
        } else {
          xdg_toplevel_set_maximized(toplevel_);
        }
      } else {
        lastTitlePress_ = time;
        // The compositor takes the drag over from here. It accepts the request only with the
        // serial of a real press, which is why the serial is handed down to this point.
        xdg_toplevel_move(toplevel_, seat_, serial);
      }
      return;
    case FramePart::Top: edge = XDG_TOPLEVEL_RESIZE_EDGE_TOP; break;
    case FramePart::Bottom: edge = XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM; break;
    case FramePart::Left: edge = XDG_TOPLEVEL_RESIZE_EDGE_LEFT; break;
    case FramePart::Right: edge = XDG_TOPLEVEL_RESIZE_EDGE_RIGHT; break;
    case FramePart::TopLeft: edge = XDG_TOPLEVEL_RESIZE_EDGE_TOP_LEFT; break;
    case FramePart::TopRight: edge = XDG_TOPLEVEL_RESIZE_EDGE_TOP_RIGHT; break;
    case FramePart::BottomLeft: edge = XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_LEFT; break;
    case FramePart::BottomRight: edge = XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_RIGHT; break;
    case FramePart::Picture: return;
  }
  // The compositor runs the resizing too and answers with configures that carry the resizing
  // state, from which Configured learns the size.
  xdg_toplevel_resize(toplevel_, seat_, serial, edge);
}

// Picks a free buffer, brings it up to date from picture_ and hands it over. It can be called at
// any time: with nothing to show it returns, and with no free buffer it leaves commitPending_ set.
// The damage, the scale and the attached buffer take effect together at the wl_surface_commit, so
// they must all come before it.
void WaylandWindow::Commit() {
  commitPending_ = false;
  if (!shown_ || !configured_) return;
  // The buffer's size in device pixels.
  int scale, width, height;
  BufferSize(scale, width, height);
  // A free buffer, the one that lacks least first.
  Buffer* b = nullptr;
  for (Buffer& c : buffers_) {
    if (c.busy) continue;
    // A buffer that needs only some areas beats one that must be drawn whole; between equals the
    // shorter list wins. With 3 areas missing in one and 1 in the other, the second is taken.
    if (!b || (b->whole && !c.whole) ||
        (b->whole == c.whole && c.missing.size() < b->missing.size()))
      b = &c;
  }
  if (!b) {
    commitPending_ = true;  // drawn when the compositor releases one
    return;
  }
  // The buffers are resized here, one at a time as they are used, so a busy one of the old size is
  // left alone until it is free.
  if (b->width != width || b->height != height || !b->buffer) {
    if (!MakeBuffer(*b, width, height)) return;
  }
  const bool framed = Framed();
  const bool frameStale = framed && b->frameDrawn != frameLook_;
  // This buffer already has everything, so a commit would show the same picture again.
  if (!b->whole && b->missing.empty() && !frameStale) return;

  PixelTarget whole{b->data, b->width, b->height, b->stride, 4, {}};
  for (size_t i = 0; i < palette::kRgb.size(); ++i) {
    const palette::Rgb& c = palette::kRgb[i];
    // Packed for XRGB8888: red 0x12, green 0x34 and blue 0x56 become 0x123456, with the top byte
    // unused.
    whole.colours[i] = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
  }
  auto damage = [&](int x, int y, int w, int h) {
    // Only version 4 takes damage in buffer pixels. The older request counts in the surface's
    // logical pixels, so there the whole surface is named instead of converting each area.
    if (compositorVersion_ >= 4) {
      wl_surface_damage_buffer(surface_, x, y, w, h);
    } else {
      wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
    }
  };
  // The frame's title bar across the top; the picture below it.
  const FrameLayout layout = Layout(b->width, b->height);
  // Limited to the buffer's height, so the target for the picture below cannot get a negative
  // height.
  const int title = framed ? std::min(layout.TitleHeight(), b->height) : 0;
  if (framed && (b->whole || frameStale)) {
    DrawTitleBar(layout, title_, {focused_, closeHovered_}, whole);
    damage(0, 0, b->width, title);
  }
  // Recorded even without a frame of its own; when the frame comes back, Configured has every
  // buffer drawn whole, title bar included.
  b->frameDrawn = frameLook_;
  PixelTarget target = whole;
  // The target now begins at the first row below the title bar, so the placement and the copying
  // count from there, while the damage adds title back.
  target.pixels += static_cast<ptrdiff_t>(title) * b->stride;
  target.height -= title;
  const Placement place = PlacePicture(target.width, target.height);
  if (b->whole) {
    FillBorder(place, target);
    CopyScaled(picture_, 0, 0, kit::kPictureWidth, kit::kPictureHeight, place, target);
    damage(0, title, b->width, target.height);
  } else {
    for (const Area& a : b->missing) {
      CopyScaled(picture_, a.x, a.y, a.w, a.h, place, target);
      // From picture pixels to buffer pixels: with the picture placed at x 20 and scale 2, an area
      // at x 8 begins at 36.
      damage(place.x + a.x * place.scale, title + place.y + a.y * place.scale, a.w * place.scale,
             a.h * place.scale);
    }
  }
  b->whole = false;
  b->missing.clear();
  if (scale != shownScale_) {
    if (viewport_) {
      if (scale == 0) {
        wp_viewport_set_destination(viewport_, width_, height_);
      } else {
        // The pair -1, -1 removes the destination, so the buffer scale alone decides the size
        // again.
        wp_viewport_set_destination(viewport_, -1, -1);
      }
    }
    wl_surface_set_buffer_scale(surface_, scale == 0 ? 1 : scale);
    shownScale_ = scale;
  } else if (scale == 0) {
    // The window's logical size may have changed while the scale did not, so on the viewport path
    // it is stated with every commit.
    wp_viewport_set_destination(viewport_, width_, height_);
  }
  wl_surface_attach(surface_, b->buffer, 0, 0);
  wl_surface_commit(surface_);
  // From here the memory belongs to the compositor until its release event; writing into it sooner
  // could show a half-drawn picture.
  b->busy = true;
  Flush();
}

// The picture is updated first, in both cases. On the first call Show has drawn it by the time it
// returns, through the first configure, so nothing more is needed; later calls pass on only the
// areas that changed, and none at all cause no redraw.
void WaylandWindow::Present(const platform::TextScreen& screen,
                            std::span<const platform::CellPos> changed, bool blinkOn) {
  // A row each: Changed decides when a buffer is better drawn whole.
  std::vector<Area> areas =
      kit::DrawChanged(kit::kVgaGlyphs, screen, changed, blinkOn, platform::kRows, picture_);
  if (!shown_) {
    Show();
    return;
  }
  if (!areas.empty()) Changed(areas, false);
}

void WaylandWindow::ToggleFullscreen() {
  if (fullscreen_) {
    xdg_toplevel_unset_fullscreen(toplevel_);
  } else {
    xdg_toplevel_set_fullscreen(toplevel_, nullptr);
  }
  // The new size comes with the next configure and is drawn then.
}

// Only the key pressed last repeats. With A held and then B, B takes over the repeat, and letting
// go of A does not stop it. A press of a key that does not repeat ends any repeat in progress.
void WaylandWindow::Key(uint32_t key, bool pressed) {
  if (keys_.ScancodeOf(key) == SDL_SCANCODE_F11) {
    // The window's own key; it never reaches the game and switches once.
    if (pressed && toplevel_) ToggleFullscreen();
    return;
  }
  if (pressed) {
    keys_.Press(key, false, input_);
    if (keys_.Repeats(key) && repeatRate_ > 0) {
      repeatKey_ = key;
      nextRepeat_ = Now() + std::chrono::milliseconds(repeatDelay_);
    } else {
      nextRepeat_.reset();
    }
  } else {
    keys_.Release(key, input_);
    if (key == repeatKey_) nextRepeat_.reset();
  }
}

void WaylandWindow::Flush() {
  // A full socket (EAGAIN) is sent on by the next wait.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) EndBecauseTheDisplayClosed();
}

void WaylandWindow::Dispatch() {
  if (wl_display_dispatch_pending(display_) < 0) EndBecauseTheDisplayClosed();
}

// Returns when input has been delivered or the deadline has passed; without a deadline it waits
// for input as long as it takes. Each round first deals with what is already here, queued events,
// close signals and a due repeat, and only then sleeps. The compositor sends no repeated keys, so
// they are made here from the times that Key set.
void WaylandWindow::WaitInput(std::optional<Clock::time_point> deadline, bool /*idle*/,
                              platform::InputSink& sink) {
  for (;;) {
    Dispatch();
    if (TakeCloseSignal()) input_.push_back({true, 0});
    if (nextRepeat_ && Now() >= *nextRepeat_) {
      keys_.Press(repeatKey_, true, input_);
      auto period = std::chrono::microseconds(1000000 / repeatRate_);
      *nextRepeat_ += period;
      // After a long pause, such as a slow redraw, the missed repeats are dropped instead of being
      // sent in a burst. At 25 a second the period is 40 ms; if the next time would lie in the
      // past, it is set to 40 ms from now.
      if (*nextRepeat_ < Now()) *nextRepeat_ = Now() + period;
    }
    if (kit::Deliver(input_, sink)) {
      input_.clear();
      return;
    }
    // The next thing that is due without input: the deadline or a repeat.
    std::optional<Clock::time_point> until = deadline;
    if (nextRepeat_ && (!until || *nextRepeat_ < *until)) until = nextRepeat_;
    int timeout = -1;
    if (until) {
      auto left = *until - Now();
      if (left <= Clock::duration::zero()) {
        // The deadline itself is due. If a repeat is due instead, the next round sends it.
        if (until == deadline) return;
        continue;
      }
      // Rounded up, so the wait never ends before it is due.
      auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      // Capped to fit poll's int. A wait cut short by the cap only goes round the loop once more,
      // as nothing is due yet.
      timeout = static_cast<int>(std::min<decltype(ms)>(ms, 1 << 30));
    }
    while (wl_display_prepare_read(display_) != 0) Dispatch();
    // The socket can take no more for now, so the poll below also waits until it can be written
    // to, and the rest is flushed then.
    bool writing = wl_display_flush(display_) < 0 && errno == EAGAIN;
    pollfd fds[2] = {
        {wl_display_get_fd(display_), static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0},
        {signalPipe[0], POLLIN, 0}};
    int n = poll(fds, signalPipe[0] >= 0 ? 2 : 1, timeout);
    if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      if (wl_display_read_events(display_) < 0) EndBecauseTheDisplayClosed();
    } else {
      // Reached after a timeout, a signal or mere room to write; the prepared read has to be given
      // up before the next round prepares another.
      wl_display_cancel_read(display_);
    }
    if (n > 0 && (fds[0].revents & POLLOUT)) Flush();
  }
}

}  // namespace

// Returns null with the error filled in, and the half-opened window then closes its connection as
// it goes out of scope. On success the window exists but is not yet visible; that takes the first
// Present.
std::unique_ptr<platform::FrontEnd> OpenWaylandWindow(const platform::WindowOptions& options,
                                                      OpenError& error) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // Used only in messages; the connection reads the variable itself and falls back on the same
  // wayland-0.
  std::string shown = name && *name ? name : "wayland-0";
  auto w = std::make_unique<WaylandWindow>();
  if (std::string problem = w->Connect(shown); !problem.empty()) {
    error.kind = OpenError::Kind::NoDisplay;
    error.message = problem;
    return nullptr;
  }
  // The compositor scales the window to its outputs: --scale N is N times
  // the picture in the desktop's own (logical) pixels.
  int usableWidth, usableHeight;
  w->LargestOutput(usableWidth, usableHeight);
  int scale = 1;
  // A scale that was asked for is checked against the outputs only if their size is known, else it
  // is taken as given. Without one (0 or less) the window gets scale 1.
  if (options.scale > 0 && usableWidth > 0 && usableHeight > 0) {
    ScaleChoice choice = ChooseScale(options.scale, 1, usableWidth, usableHeight, Frame{});
    if (!choice.error.empty()) {
      error.kind = OpenError::Kind::ScaleTooLarge;
      error.message = choice.error;
      return nullptr;
    }
    scale = choice.scale;
  } else if (options.scale > 0) {
    scale = options.scale;
  }
  w->Start(scale, options.fullscreen);
  return w;
}

}  // namespace platform::window
