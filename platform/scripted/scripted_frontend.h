// A front end for tests: it replays a script of key codes, close requests
// and passing time on a virtual clock, so a whole run of the program takes
// milliseconds and its screen can be read afterwards.
//
// Events are laid out on a timeline: each event happens at the script's
// current time, and Pass(seconds) moves that time on. The program sees an
// event when its own (virtual) clock reaches the event's time, which happens
// only while it waits. When the script has run out and the program waits
// idle for a key, the run ends by throwing ScriptExhausted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontend.h"

namespace platform::scripted {

struct ScriptExhausted {};

class ScriptedFrontEnd final : public FrontEnd {
 public:
  ScriptedFrontEnd();

  // Building the script.
  ScriptedFrontEnd& Key(int32_t code);     // one code as it is (press or release)
  ScriptedFrontEnd& Tap(int32_t code);     // a press and its release
  ScriptedFrontEnd& Close();               // a close request
  ScriptedFrontEnd& Pass(double seconds);  // time passes with nothing happening
  ScriptedFrontEnd& Hangup();              // input is gone for good

  // The FrontEnd contract.
  Clock::time_point Now() override { return now_; }
  uint64_t TimeOfDaySeed() override { return seed; }
  void SetTitle(std::string_view text) override { title = text; }
  void Present(const TextScreen& screen, std::span<const CellPos> changed, bool blinkOn) override;
  void WaitInput(std::optional<Clock::time_point> deadline, bool idle, InputSink& sink) override;

  // Seconds of virtual time since the front end was made.
  double Elapsed() const;

  uint64_t seed = 12345;
  std::string title;
  int presents = 0;
  TextScreen lastPresented;
  std::vector<CellPos> lastChanged;
  bool lastBlinkOn = false;

 private:
  enum class Kind { Key, Close, Hangup };
  struct Event {
    Clock::time_point at;
    Kind kind;
    int32_t code;
  };
  Clock::time_point start_;
  Clock::time_point now_;
  Clock::time_point scriptTime_;
  std::vector<Event> events_;
  size_t next_ = 0;
};

}  // namespace platform::scripted
