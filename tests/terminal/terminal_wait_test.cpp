// The terminal front end's wait at its boundary: on a pseudo-terminal of
// its own, WaitInput with a deadline an hour away returns as soon as a
// close request, a hang-up or a key arrives, with it delivered. That the
// core then ends whatever wait the game is in is proven on virtual time in
// the core's own tests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/terminal/terminal_frontend.h"
#include "tests/child_process.h"

namespace {

using namespace std::chrono_literals;
using platform::Clock;
using test_support::Child;
using test_support::Report;

// What one wait delivered, as one line.
struct Recorder final : platform::InputSink {
  int closes = 0;
  bool gone = false;
  std::string keys;
  void Key(int32_t code) override { keys += std::to_string(code) + ","; }
  void Close() override { ++closes; }
  void InputGone() override { gone = true; }
  bool Any() const { return closes > 0 || gone || !keys.empty(); }
  std::string Line() const {
    return "closes=" + std::to_string(closes) + " gone=" + std::to_string(gone) + " keys=" + keys;
  }
};

// The child: the pseudo-terminal as its controlling terminal, standard
// input and output; the front end on it; "ready" once it is set up; then
// waits until something arrives (the front end may return early with
// nothing) and reports what came.
void WaitOnTerminal(int slave, int master, int report) {
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  close(slave);
  close(master);
  // As a desktop starts it, whatever the test runner ignores.
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
  setenv("TERM", "xterm", 1);
  unsetenv("ESCDELAY");
  std::setlocale(LC_ALL, "C.UTF-8");
  try {
    platform::terminal::TerminalFrontEnd frontEnd;
    Recorder got;
    auto deadline = Clock::now() + 1h;
    Report(report, "ready");
    while (!got.Any() && frontEnd.Now() < deadline) frontEnd.WaitInput(deadline, true, got);
    Report(report, got.Line());
  } catch (const std::exception& e) {
    Report(report, std::string("error: ") + e.what());
  }
}

struct Arrival {
  const char* name;
  int signal;         // sent to the program, or 0
  const char* typed;  // typed on the terminal, or null
  bool hangUp;        // the terminal goes away
  // What the wait reports; a want that begins "gone" leaves the closes
  // open: a terminal that goes away both hangs up the line and sends its
  // session SIGHUP, in either order.
  const char* want;
};

// How many bytes a process has read (rchar of /proc/PID/io), or -1.
long BytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long value = 0;
  while (io >> name >> value)
    if (name == "rchar:") return value;
  return -1;
}

// Until the process has read n bytes more than at mark, within a minute.
bool WaitUntilRead(pid_t pid, long mark, long n) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (BytesRead(pid) >= mark + n) return true;
    usleep(10'000);
  }
  return false;
}

bool Matches(const std::string& got, const std::string& want) {
  if (want.starts_with("gone")) return got.ends_with(" " + want);
  return got == want;
}

TEST(TerminalWait, AnArrivalEndsAWaitOfAnHourWithItDelivered) {
  const Arrival arrivals[] = {
      {"SIGTERM", SIGTERM, nullptr, false, "closes=1 gone=0 keys="},
      {"SIGINT", SIGINT, nullptr, false, "closes=1 gone=0 keys="},
      {"SIGQUIT", SIGQUIT, nullptr, false, "closes=1 gone=0 keys="},
      {"Ctrl+C typed", 0, "\x03", false, "closes=1 gone=0 keys="},
      {"Ctrl+Backslash typed", 0, "\x1c", false, "closes=1 gone=0 keys="},
      {"SIGHUP", SIGHUP, nullptr, false, "closes=1 gone=1 keys="},
      {"the terminal closed", 0, nullptr, true, "gone=1 keys="},
      {"z typed", 0, "z", false, "closes=0 gone=0 keys=122,"},
      // Whatever the key reader holds, a close request ends the wait: a
      // paste never ended, a report never ended, a lone Esc.
      {"SIGTERM in a paste", SIGTERM, "\x1b[200~12", false, "closes=1 gone=0 keys="},
      {"SIGTERM in a report", SIGTERM, "\x1b]4;1", false, "closes=1 gone=0 keys="},
      {"SIGTERM after a lone Esc", SIGTERM, "\x1b", false, "closes=1 gone=0 keys="},
  };
  for (const Arrival& a : arrivals) {
    SCOPED_TRACE(a.name);
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    Child child([&](int report) { WaitOnTerminal(slave, master, report); });
    close(slave);
    ASSERT_GT(child.Pid(), 0);
    // Generous: the wait it ends is an hour.
    ASSERT_EQ(child.ReadLine(60s, master), "ready");
    if (a.typed != nullptr) {
      const ssize_t n = static_cast<ssize_t>(std::strlen(a.typed));
      const long mark = BytesRead(child.Pid());
      ASSERT_EQ(write(master, a.typed, static_cast<size_t>(n)), n);
      // Read before anything else comes.
      if (a.signal != 0) {
        ASSERT_TRUE(WaitUntilRead(child.Pid(), mark, n)) << "the typed bytes unread";
      }
    }
    if (a.signal != 0) kill(child.Pid(), a.signal);
    if (a.hangUp) {
      close(master);
      master = -1;
    }
    std::string got = child.ReadLine(60s, master);
    EXPECT_TRUE(Matches(got, a.want)) << "got \"" << got << "\", want \"" << a.want << "\"";
    EXPECT_EQ(child.Reap(), 0);
    if (master >= 0) close(master);
  }
}

}  // namespace
