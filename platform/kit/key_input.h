// What a front end's key translation hands the game: a key code, or a close
// request (Alt+F4, Ctrl+Break, the close button).
#pragma once

#include <cstdint>
#include <span>

#include "platform/frontend.h"

namespace kit {

struct KeyInput {
  bool close = false;
  int32_t code = 0;
  friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

// Hands the inputs to the sink in order; true when there was any.
inline bool Deliver(std::span<const KeyInput> inputs, platform::InputSink& sink) {
  for (const KeyInput& in : inputs) {
    if (in.close) {
      sink.Close();
    } else {
      sink.Key(in.code);
    }
  }
  return !inputs.empty();
}

}  // namespace kit
