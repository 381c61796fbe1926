// The window front end's wait at its boundary, on the X server that DISPLAY
// names (under_xvfb.sh gives it a private one): with the window shown,
// WaitInput with a deadline an hour away returns as soon as the close
// button (a window manager's WM_DELETE_WINDOW, sent by zavro-x-close) or a
// close signal arrives, with the close delivered. That the core then ends
// whatever wait the game is in is proven on virtual time in the core's own
// tests.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/window/window_frontend.h"
#include "tests/child_process.h"

// Last: Xlib's macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using platform::Clock;
using test_support::Child;
using test_support::Report;

struct Recorder final : platform::InputSink {
  bool closed = false, gone = false;
  std::string keys;
  void Key(int32_t code) override { keys += std::to_string(code) + ","; }
  void Close() override { closed = true; }
  void InputGone() override { gone = true; }
  bool Any() const { return closed || gone || !keys.empty(); }
  std::string Line() const {
    return std::string("close=") + (closed ? "yes" : "no") + " gone=" + (gone ? "yes" : "no") +
           " keys=" + keys;
  }
};

constexpr const char* kTitle = "ZAVRO Othello";

// The child: the window, shown; "ready"; then waits until something
// arrives (the front end may return early with nothing) and reports it.
void WaitInWindow(int report) {
  // As a desktop starts it, whatever the test runner ignores.
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
  platform::window::OpenError error;
  auto frontEnd = platform::window::WindowFrontEnd::Open(platform::WindowOptions{}, error);
  if (!frontEnd) {
    Report(report, "error: " + error.message);
    return;
  }
  frontEnd->SetTitle(kTitle);
  frontEnd->Present(platform::TextScreen{}, {}, true);
  Recorder got;
  auto deadline = Clock::now() + 1h;
  Report(report, "ready");
  while (!got.Any() && frontEnd->Now() < deadline) frontEnd->WaitInput(deadline, true, got);
  Report(report, got.Line());
}

// The top-level window with our title, or 0.
unsigned long FindWindow() {
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) return 0;
  Window root, parent, *children = nullptr, found = 0;
  unsigned count = 0;
  if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && found == 0; ++i) {
      char* name = nullptr;
      if (XFetchName(dpy, children[i], &name) && name != nullptr) {
        if (std::string(name) == kTitle) found = children[i];
        XFree(name);
      }
    }
    if (children != nullptr) XFree(children);
  }
  XCloseDisplay(dpy);
  return found;
}

// Runs zavro-x-close on the window; its exit status.
int CloseButton(unsigned long window) {
  std::string id = std::to_string(window);
  char* argv[] = {const_cast<char*>(ZAVRO_X_CLOSE), id.data(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, ZAVRO_X_CLOSE, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WindowWait, ACloseEndsAWaitOfAnHourWithItDelivered) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under under_xvfb.sh";
  struct Arrival {
    const char* name;
    int signal;  // 0: the close button
  } arrivals[] = {
      {"the close button", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT},
      {"SIGHUP", SIGHUP},      {"SIGQUIT", SIGQUIT},
  };
  for (const Arrival& a : arrivals) {
    SCOPED_TRACE(a.name);
    Child child(WaitInWindow);
    ASSERT_GT(child.Pid(), 0);
    // Generous: the wait it ends is an hour.
    ASSERT_EQ(child.ReadLine(60s), "ready");
    if (a.signal != 0) {
      kill(child.Pid(), a.signal);
    } else {
      unsigned long window = FindWindow();
      ASSERT_NE(window, 0u) << "no window titled " << kTitle;
      ASSERT_EQ(CloseButton(window), 0);
    }
    EXPECT_EQ(child.ReadLine(60s), "close=yes gone=no keys=");
    EXPECT_EQ(child.Reap(), 0);
  }
}

}  // namespace
