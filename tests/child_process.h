// A front end under test in a child process of its own, so that its signal
// handlers, its terminal and its display connection end with it. The child
// reports on a pipe: a line once it is ready for the parent to act, and a
// line with what its wait brought.
#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>

namespace test_support {

class Child {
 public:
  // Runs body(reportFd) in a new process; the child ends when body returns.
  explicit Child(const std::function<void(int reportFd)>& body) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      body(fds[1]);
      _exit(0);
    }
    close(fds[1]);
    report_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Reap();
    }
    if (report_ >= 0) close(report_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }

  // The next line the child reports, waiting at most `limit`; meanwhile
  // drain() (if given) reads whatever drainFd has, e.g. a terminal's output
  // that would otherwise fill up and block the child. Empty when the child
  // reported nothing in time or ended first.
  std::string ReadLine(std::chrono::milliseconds limit, int drainFd = -1) {
    auto until = std::chrono::steady_clock::now() + limit;
    std::string line;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      until - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) return "";
      pollfd fds[2] = {{report_, POLLIN, 0}, {drainFd, POLLIN, 0}};
      int n = poll(fds, drainFd >= 0 ? 2 : 1, static_cast<int>(left));
      if (n < 0) continue;
      if (drainFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
        char junk[4096];
        if (read(drainFd, junk, sizeof junk) <= 0) drainFd = -1;
      }
      if (fds[0].revents & (POLLIN | POLLHUP)) {
        char c;
        if (read(report_, &c, 1) != 1) return "";
        if (c == '\n') return line;
        line += c;
      }
    }
  }

  // The child's exit status, once it has ended (-1 if it died of a signal).
  int Reap() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int report_ = -1;
};

// Writes a whole line to the parent.
inline void Report(int fd, const std::string& line) {
  std::string out = line + "\n";
  const char* p = out.data();
  size_t left = out.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace test_support
