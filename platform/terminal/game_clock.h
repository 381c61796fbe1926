// The clock that the game runs on in the terminal version: real time, less
// the time the game has stood still (while the terminal was too small to
// show it). A wait for a point on this clock resumes where it was.
#pragma once

#include <optional>

#include "platform/frontend.h"

namespace platform::terminal {

class GameClock {
 public:
  // The game's time at real time `real`.
  Clock::time_point Now(Clock::time_point real) const {
    return (stoppedAt_ ? *stoppedAt_ : real) - stoodStill_;
  }
  bool Stopped() const { return stoppedAt_.has_value(); }
  // Stops the game's time at `real`; nothing when it is stopped already.
  void Stop(Clock::time_point real) {
    if (!stoppedAt_) stoppedAt_ = real;
  }
  // Lets it run on from where it stood; nothing when it runs.
  void Run(Clock::time_point real) {
    if (!stoppedAt_) return;
    stoodStill_ += real - *stoppedAt_;
    stoppedAt_.reset();
  }

 private:
  std::optional<Clock::time_point> stoppedAt_;
  Clock::duration stoodStill_{};
};

}  // namespace platform::terminal
