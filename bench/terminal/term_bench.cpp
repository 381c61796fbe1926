// Measures the terminal version on a pseudo-terminal of its own: CPU while it
// waits, the time from a key to its screen change, and the bytes it writes.
//
//   term_bench PROGRAM [--term NAME] [--samples N] [--skip-game]
//
// The program runs on an 80 x 25 pty; this side types into the pty and
// reads everything the program writes. A screen change counts as arrived
// when the bytes that carry it (the new label's text) have been read.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "term_bench: %s\n", what.c_str());
  std::exit(1);
}

class Game {
 public:
  Game(const std::string& program, const std::string& term) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ < 0) Die(std::string("forkpty: ") + std::strerror(errno));
    if (pid_ == 0) {
      setenv("TERM", term.c_str(), 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      unsetenv("ESCDELAY");
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Game() { Stop(); }

  // Reads what arrives until the deadline; returns the number of bytes.
  size_t PumpUntil(Clock::time_point deadline) {
    size_t total = 0;
    for (;;) {
      auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) return total;
      size_t n = ReadSome(static_cast<int>(std::max<int64_t>(1, Ms(left))));
      total += n;
    }
  }

  // Reads until text shows up in what was read since ClearOutput; returns
  // when it was seen, or fails after timeout seconds.
  Clock::time_point WaitFor(std::string_view text, double timeout) {
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(timeout));
    while (out_.find(text) == std::string::npos) {
      if (Clock::now() > deadline) Die("timed out waiting for \"" + std::string(text) + "\"");
      ReadSome(50);
    }
    return Clock::now();
  }

  // Reads until nothing has come for quietMs; returns the bytes read.
  size_t Quiet(int quietMs) {
    size_t total = 0;
    for (;;) {
      size_t n = ReadSome(quietMs);
      if (n == 0) return total;
      total += n;
    }
  }

  void Type(std::string_view bytes) {
    if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      Die("write to the pty failed");
  }

  // Peak resident memory so far (VmHWM), in MB.
  double PeakMemoryMb() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    Die("cannot read VmHWM from /proc/PID/status");
  }

  // A new size for the pty; the program gets SIGWINCH.
  void Resize(int cols, int rows) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (ioctl(fd_, TIOCSWINSZ, &ws) != 0) Die("cannot resize the pty");
  }

  void ClearOutput() { out_.clear(); }
  const std::string& Output() const { return out_; }

  // CPU time used so far: utime + stime from /proc (clock ticks), and the
  // scheduler's nanosecond count.
  double CpuSecondsStat() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos) Die("cannot read /proc/PID/stat");
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::stoull(field);
      if (i == 15) {
        stime = std::stoull(field);
        break;
      }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  double CpuSecondsPrecise() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
    unsigned long long ns = 0;
    in >> ns;
    return static_cast<double>(ns) / 1e9;
  }

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      if (ReadSome(10, false) == 0) usleep(1000);
    }
    close(fd_);
    pid_ = -1;
  }

 private:
  size_t ReadSome(int timeoutMs, bool mustLive = true) {
    pollfd p{fd_, POLLIN, 0};
    int r = poll(&p, 1, timeoutMs);
    if (r <= 0) return 0;
    char buffer[65536];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
      if ((n < 0 && errno == EINTR) || !mustLive) return 0;
      Die("the program ended early");
    }
    size_t from = out_.size() < 2 ? 0 : out_.size() - 2;
    out_.append(buffer, static_cast<size_t>(n));
    // As a terminal does: the device attributes when asked.
    for (size_t at = from; (at = out_.find("\x1b[c", at)) != std::string::npos; at += 3)
      Type("\x1b[?62c");
    return static_cast<size_t>(n);
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string out_;
};

struct Cpu {
  double stat, precise;
  Clock::time_point at;
};

Cpu Sample(const Game& g) { return {g.CpuSecondsStat(), g.CpuSecondsPrecise(), Clock::now()}; }

void PrintCpu(const char* what, const Cpu& a, const Cpu& b) {
  double wall = std::chrono::duration<double>(b.at - a.at).count();
  std::printf("%s: %.2f %% of one core (%.3f %% by scheduler time)\n", what,
              100.0 * (b.stat - a.stat) / wall, 100.0 * (b.precise - a.precise) / wall);
}

// The program left to wait for `seconds`: its CPU and the bytes it wrote.
void MeasureWaiting(Game& g, int seconds, const char* cpuWhat, const char* bytesWhat) {
  Cpu a = Sample(g);
  size_t bytes = g.PumpUntil(Clock::now() + std::chrono::seconds(seconds));
  Cpu b = Sample(g);
  PrintCpu(cpuWhat, a, b);
  std::printf("%s: %zu\n", bytesWhat, bytes);
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void WaitForMenu(Game& g) {
  g.WaitFor("Quit", 10);
  g.Quiet(300);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Die("usage: term_bench PROGRAM [--term NAME] [--samples N] [--skip-game]");
  std::string program = argv[1];
  std::string term = "xterm-256color";
  int samples = 300;
  bool game = true;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--term" && i + 1 < argc) {
      term = argv[++i];
    } else if (a == "--samples" && i + 1 < argc) {
      samples = std::max(2, std::atoi(argv[++i]));
    } else if (a == "--skip-game") {
      game = false;
    } else {
      Die("unknown argument " + a);
    }
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("terminal bench: %s on an 80 x 25 pty, TERM=%s\n", program.c_str(), term.c_str());

  // Start-up: from the start of the process to the last row of the menu's
  // key help arriving, which the program draws last.
  {
    std::vector<double> startups;
    for (int i = 0; i < 9; ++i) {
      auto t0 = Clock::now();
      Game g(program, term);
      auto t1 = g.WaitFor("Quit", 10);
      startups.push_back(Ms(t1 - t0));
    }
    std::printf("terminal start-up to the first full screen: median %.1f ms (9 runs)\n",
                Percentile(startups, 0.5));
  }

  {
    Game g(program, term);
    WaitForMenu(g);
    std::printf("terminal peak memory (menu): %.1f MB\n", g.PeakMemoryMb());

    // Idle in the menu: nothing to do but wait for a key.
    MeasureWaiting(g, 10, "terminal idle CPU (menu, 10 s)",
                   "terminal bytes written while idle (menu, 10 s)");

    // Key to screen: '1' toggles player 1; the change has arrived when the
    // new label's text has been read.
    std::vector<double> latencies, bytes;
    for (int i = 0; i < samples; ++i) {
      const char* want = i % 2 == 0 ? "CPU" : "MAN";
      g.ClearOutput();
      auto t0 = Clock::now();
      g.Type("1");
      auto t1 = g.WaitFor(want, 5);
      latencies.push_back(Ms(t1 - t0));
      g.Quiet(15);
      bytes.push_back(static_cast<double>(g.Output().size()));
    }
    std::printf(
        "terminal key-to-screen latency (toggle, %d samples): median %.3f ms, 99th percentile "
        "%.3f ms\n",
        samples, Percentile(latencies, 0.5), Percentile(latencies, 0.99));
    std::printf("terminal bytes written for one toggle: %.0f (median; min %.0f, max %.0f)\n",
                Percentile(bytes, 0.5), Percentile(bytes, 0), Percentile(bytes, 1));

    // A human turn: the cursor blinks, four screen updates a second.
    g.ClearOutput();
    g.Type("\r");
    g.WaitFor("Turn", 5);
    g.Quiet(100);
    MeasureWaiting(g, 10, "terminal human-turn CPU (cursor blinking, 10 s)",
                   "terminal bytes written while the cursor blinks (10 s)");

    // One cursor move. The move starts the blink afresh, so what comes in
    // the next 100 ms is the move alone.
    std::vector<double> moveBytes;
    for (int i = 0; i < 11; ++i) {
      g.Quiet(30);
      g.ClearOutput();
      g.Type("\x1bOC");  // Right, as sent in the keypad mode the program sets
      g.PumpUntil(Clock::now() + std::chrono::milliseconds(100));
      moveBytes.push_back(static_cast<double>(g.Output().size()));
    }
    std::printf("terminal bytes written for one cursor move: %.0f (median; min %.0f, max %.0f)\n",
                Percentile(moveBytes, 0.5), Percentile(moveBytes, 0), Percentile(moveBytes, 1));

    // Too small: the game stands still behind the size message, the cursor
    // does not blink, nothing is drawn.
    g.ClearOutput();
    g.Resize(79, 25);
    g.WaitFor("needs a terminal", 5);
    g.Quiet(100);
    MeasureWaiting(g, 5, "terminal CPU while too small (human turn, 5 s)",
                   "terminal bytes written while too small (5 s)");
    g.Resize(80, 25);
  }

  if (game) {
    // The computer against itself: 1 and 2 make both CPU, Enter starts;
    // the game is over when the menu's key help is back.
    Game g(program, term);
    WaitForMenu(g);
    g.Type("1");
    g.Quiet(100);
    g.Type("2");
    g.Quiet(100);
    g.ClearOutput();
    Cpu a = Sample(g);
    g.Type("\r");
    g.WaitFor("Suspension", 5);
    g.WaitFor("Start", 600);
    Cpu b = Sample(g);
    double seconds = std::chrono::duration<double>(b.at - a.at).count();
    char what[96];
    std::snprintf(what, sizeof what, "terminal CPU-vs-CPU game CPU (whole game, %.0f s)", seconds);
    PrintCpu(what, a, b);
    std::printf("terminal bytes written for the CPU-vs-CPU game: %zu\n", g.Output().size());
    std::printf("terminal peak memory (after a whole game): %.1f MB\n", g.PeakMemoryMb());
  }
  return 0;
}
