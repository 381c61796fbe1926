#include "platform/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform::terminal {

namespace {

static_assert(std::atomic<unsigned>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

std::atomic<unsigned> pending{0};
// Close requests since the program last took its signals.
std::atomic<int> untakenCloses{0};
int pipeRead = -1;
int pipeWrite = -1;

// The emergency restore, written once before it is armed.
std::atomic<bool> restoreArmed{false};
int restoreFd = -1;
char restoreBytes[1024];
size_t restoreLength = 0;
termios restoreModes{};

// Every signal whose default action ends the process, apart from the close
// requests (SIGINT, SIGQUIT, SIGTERM), SIGHUP and SIGKILL; the real-time
// signals are added where they are installed.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGABRT, SIGTRAP,
                                 SIGSYS,  SIGUSR1, SIGUSR2,   SIGPIPE, SIGALRM, SIGSTKFLT,
                                 SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};

void EmergencyRestore() {
  if (!restoreArmed.exchange(false)) return;
  WriteAll(restoreFd, restoreBytes, restoreLength);
  tcsetattr(restoreFd, TCSADRAIN, &restoreModes);
}

void Wake() {
  char byte = 0;
  // A full pipe already holds a wake-up; the flags carry what happened.
  ssize_t ignored = write(pipeWrite, &byte, 1);
  (void)ignored;
}

void OnSignal(int sig) {
  int savedErrno = errno;
  unsigned bit = 0;
  switch (sig) {
    case SIGINT:
    case SIGQUIT: bit = kInterrupt; break;
    case SIGTERM: bit = kTerminate; break;
    case SIGHUP: bit = kHangUp; break;
    case SIGWINCH: bit = kResize; break;
    case SIGTSTP: bit = kSuspend; break;
    case SIGCONT: bit = kContinue; break;
    default: break;
  }
  pending.fetch_or(bit);
  if ((sig == SIGINT || sig == SIGQUIT || sig == SIGTERM) && untakenCloses.fetch_add(1) + 1 >= 3 &&
      restoreArmed.load()) {
    // The program has not looked at two earlier requests: it is stuck.
    // Give the terminal back and leave rather than hold it hostage.
    EmergencyRestore();
    static const char message[] =
        "zavro-othello-term: not responding; ended by repeated interrupts\n";
    WriteAll(STDERR_FILENO, message, sizeof message - 1);
    _exit(1);
  }
  Wake();
  errno = savedErrno;
}

// Gives the terminal back, then lets the signal end the program as it would
// have without this handler (status 128 + n, a core file where that signal
// makes one).
void OnFatalSignal(int sig) {
  int savedErrno = errno;
  EmergencyRestore();
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  // A fault comes back when the handler returns; anything else has ended
  // the program by now.
  errno = savedErrno;
}

void Catch(int sig, void (*handler)(int), int flags, bool keepIgnored) {
  struct sigaction old = {};
  sigaction(sig, nullptr, &old);
  if (keepIgnored && old.sa_handler == SIG_IGN) return;
  struct sigaction act = {};
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  act.sa_flags = flags;
  if (sigaction(sig, &act, nullptr) != 0)
    throw std::system_error(errno, std::generic_category(), "sigaction");
}

}  // namespace

int InstallSignalHandlers() {
  if (pipeRead < 0) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
      throw std::system_error(errno, std::generic_category(), "pipe");
    pipeRead = fds[0];
    pipeWrite = fds[1];
  }
  // SA_RESTART keeps reads and writes going; poll() still returns EINTR.
  Catch(SIGINT, OnSignal, SA_RESTART, false);
  Catch(SIGQUIT, OnSignal, SA_RESTART, false);
  Catch(SIGTERM, OnSignal, SA_RESTART, false);
  Catch(SIGHUP, OnSignal, SA_RESTART, true);
  Catch(SIGWINCH, OnSignal, SA_RESTART, false);
  Catch(SIGTSTP, OnSignal, SA_RESTART, true);
  Catch(SIGCONT, OnSignal, SA_RESTART, false);

  // The fatal handlers run on their own stack, so that a stack overflow
  // can still restore the terminal.
  static char altStack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = altStack;
  ss.ss_size = sizeof altStack;
  sigaltstack(&ss, nullptr);
  for (int sig : kFatalSignals) Catch(sig, OnFatalSignal, SA_ONSTACK | SA_NODEFER, true);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    Catch(sig, OnFatalSignal, SA_ONSTACK | SA_NODEFER, true);
  return pipeRead;
}

unsigned TakeSignals() {
  char buffer[256];
  while (read(pipeRead, buffer, sizeof buffer) > 0) {
  }
  untakenCloses.store(0);
  return pending.exchange(0);
}

void StopSelf() {
  // A job that was stopped with a wrapper of its own (a shell script that
  // did not exec the program): the shell saw the wrapper stop, took the
  // terminal back and may have continued the job already. Stopping now
  // would leave the program stopped behind a running job.
  if (pending.load() & kContinue) return;
  struct sigaction dfl = {};
  struct sigaction old = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &old);
  sigset_t set, saved;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, &saved);
  raise(SIGTSTP);  // stopped here until continued
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  sigaction(SIGTSTP, &old, nullptr);
}

void SetEmergencyRestore(int fd, const std::string& bytes, const termios& modes) {
  restoreArmed.store(false);
  restoreFd = fd;
  restoreLength = std::min(bytes.size(), sizeof restoreBytes);
  std::memcpy(restoreBytes, bytes.data(), restoreLength);
  restoreModes = modes;
  restoreArmed.store(true);
}

void ClearEmergencyRestore() { restoreArmed.store(false); }

void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

TerminalFromBackground::TerminalFromBackground() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTTOU);
  sigprocmask(SIG_BLOCK, &set, &saved_);
}

TerminalFromBackground::~TerminalFromBackground() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace platform::terminal
