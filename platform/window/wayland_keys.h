// The Wayland keyboard in the key mapping's terms (key_map.h): the
// compositor sends Linux input key numbers, an XKB keymap and the state of
// the modifiers; this turns each press and release into the scancode,
// keycode, modifiers and typed text that an SDL key event would carry, and
// hands them to the same KeyReader, so both kinds of window give the
// same codes.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "platform/window/key_map.h"

namespace platform::window {

// The USB HID usage (SDL's scancode) of a Linux input key number, or
// SDL_SCANCODE_UNKNOWN.
SDL_Scancode ScancodeOfLinuxKey(uint32_t key);

class WaylandKeys {
 public:
  WaylandKeys();
  ~WaylandKeys();
  WaylandKeys(const WaylandKeys&) = delete;
  WaylandKeys& operator=(const WaylandKeys&) = delete;

  // The keymap as the compositor sends it (XKB text); false when it cannot
  // be read, and the previous one stays.
  bool SetKeymap(std::string_view text);
  // The keymap of these XKB rule names (for tests: "us", "de", ...).
  bool SetLayout(const char* layout);
  xkb_keymap* Keymap() const { return keymap_; }

  // wl_keyboard.modifiers.
  void Modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);

  // key: the Linux input key number of wl_keyboard.key.
  void Press(uint32_t key, bool repeat, std::vector<kit::KeyInput>& out);
  void Release(uint32_t key, std::vector<kit::KeyInput>& out);
  // The keyboard went to another window: every held key is released.
  void ReleaseAll(std::vector<kit::KeyInput>& out);
  // Whether the keymap repeats this key while it is held.
  bool Repeats(uint32_t key) const;
  // The scancode that the key's press gives the key mapping.
  SDL_Scancode ScancodeOf(uint32_t key) const;

 private:
  void Classify(uint32_t key, SDL_Scancode& sc, SDL_Keycode& sym) const;
  bool Use(xkb_keymap* keymap);

  xkb_context* context_;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  KeyReader translator_;
  std::set<uint32_t> held_;
};

}  // namespace platform::window
