/*
 * Builder calls append events stamped with scriptTime_, and WaitInput plays them to the sink in
 * that order, next_ marking the first one not yet delivered. Each wait jumps now_ straight to the
 * event or the deadline, without sleeping. Present copies the frame for later reading.
 */
#include "platform/scripted/scripted_frontend.h"

#include <algorithm>

namespace platform::scripted {

ScriptedFrontEnd::ScriptedFrontEnd()
    : start_(Clock::time_point{} + std::chrono::hours(1)), now_(start_), scriptTime_(start_) {}

ScriptedFrontEnd& ScriptedFrontEnd::Key(int32_t code) {
  events_.push_back({scriptTime_, Kind::Key, code});
  return *this;
}

ScriptedFrontEnd& ScriptedFrontEnd::Tap(int32_t code) { return Key(code).Key(-code); }

ScriptedFrontEnd& ScriptedFrontEnd::Close() {
  events_.push_back({scriptTime_, Kind::Close, 0});
  return *this;
}

ScriptedFrontEnd& ScriptedFrontEnd::Hangup() {
  events_.push_back({scriptTime_, Kind::Hangup, 0});
  return *this;
}

ScriptedFrontEnd& ScriptedFrontEnd::Pass(double seconds) {
  scriptTime_ +=
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  return *this;
}

void ScriptedFrontEnd::Present(const TextScreen& screen, std::span<const CellPos> changed,
                               bool blinkOn) {
  ++presents;
  lastPresented = screen;
  lastChanged.assign(changed.begin(), changed.end());
  lastBlinkOn = blinkOn;
}

void ScriptedFrontEnd::WaitInput(std::optional<Clock::time_point> deadline, bool idle,
                                 InputSink& sink) {
  if (next_ == events_.size()) {
    // With no events left, an idle or endless wait could never finish; a timed one still runs to
    // its deadline.
    if (idle || !deadline) throw ScriptExhausted{};
    now_ = std::max(now_, *deadline);
    return;
  }
  Clock::time_point due = events_[next_].at;
  // An event due exactly at the deadline is delivered, so a poll with Now() as its deadline gets
  // what is due at that moment.
  if (deadline && due > *deadline) {
    now_ = std::max(now_, *deadline);
    return;
  }
  // The clock never runs back: an event due at 2 s, met at 5 s, leaves it at 5 s.
  now_ = std::max(now_, due);
  // Everything that happens at the same moment arrives together.
  while (next_ < events_.size() && events_[next_].at <= now_) {
    const Event& e = events_[next_++];
    switch (e.kind) {
      case Kind::Key: sink.Key(e.code); break;
      case Kind::Close: sink.Close(); break;
      case Kind::Hangup: sink.InputGone(); break;
    }
  }
}

double ScriptedFrontEnd::Elapsed() const {
  return std::chrono::duration<double>(now_ - start_).count();
}

}  // namespace platform::scripted
