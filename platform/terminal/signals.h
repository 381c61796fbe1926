// The signals the terminal version listens to, and the last-ditch repair of
// the terminal when the program dies of a fatal one.
//
// Close requests (Ctrl+C, Ctrl+Backslash, SIGTERM), hang-ups, size changes
// and job control only set a flag and write a byte to a pipe, so that a
// wait in poll() wakes at once; the program acts on them in its own time
// (TakeSignals). Every other signal that would end the program (SIGSEGV,
// SIGABRT, SIGUSR1, SIGPIPE, SIGXCPU, the real-time signals, ...) writes the
// saved restore sequence to the terminal, puts its modes back and then takes
// its normal course.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string>

namespace platform::terminal {

enum SignalBits : unsigned {
  kInterrupt = 1u << 0,  // SIGINT or SIGQUIT: Ctrl+C or Ctrl+Backslash
  kTerminate = 1u << 1,  // SIGTERM
  kHangUp = 1u << 2,     // SIGHUP: the terminal went away
  kResize = 1u << 3,     // SIGWINCH
  kSuspend = 1u << 4,    // SIGTSTP: Ctrl+Z
  kContinue = 1u << 5,   // SIGCONT
};

// Installs the handlers (a signal that was ignored when the program started,
// such as SIGHUP under nohup or SIGTSTP without job control, stays ignored)
// and returns the pipe's read end, which becomes readable when a signal
// arrives. Call once, before curses starts, so that curses keeps its hands
// off these signals.
int InstallSignalHandlers();

// The signals that arrived since the last call; empties the pipe.
unsigned TakeSignals();

// Stops the process as SIGTSTP would have (the terminal must already be
// given back) and returns once it is continued; returns at once when it
// has been continued since its signals were last taken.
void StopSelf();

// While it lives, the terminal's modes can be set from the background (the
// shell may have taken the terminal back after a Ctrl+Z already): SIGTTOU
// is held, so that giving the terminal back never stops the program on
// its own before it stops itself.
class TerminalFromBackground {
 public:
  TerminalFromBackground();
  ~TerminalFromBackground();
  TerminalFromBackground(const TerminalFromBackground&) = delete;
  TerminalFromBackground& operator=(const TerminalFromBackground&) = delete;

 private:
  sigset_t saved_;
};

// What a fatal signal writes to fd and the terminal modes it sets on it.
// Until ClearEmergencyRestore, a fatal signal, or a third close request that
// the program has not taken (it has stopped listening), restores these.
void SetEmergencyRestore(int fd, const std::string& bytes, const termios& modes);
void ClearEmergencyRestore();

// Writes all of data to fd, going on after interruptions, giving up on an
// error; safe in a signal handler.
void WriteAll(int fd, const char* data, size_t length);

}  // namespace platform::terminal
