/*
 * Turns Wayland key events, which carry Linux key numbers, into the SDL scancodes, keycodes and
 * modifier bits that translator_ takes. A keymap from SetKeymap or SetLayout has to be in place
 * first, as Press does nothing without its state, and Modifiers keeps that state current. Classify
 * names a key by its position and then corrects that by what the keymap puts there. Press and
 * Release both use it, and held_ remembers the keys that are down so that ReleaseAll can let them
 * go.
 */
#include "platform/window/wayland_keys.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace platform::window {

namespace {

// Linux input key numbers (linux/input-event-codes.h) and the USB HID
// usages of the same keys, for the keys of PC keyboards.
struct KeyPair {
  uint16_t linux;
  uint16_t usage;
};
constexpr KeyPair kKeys[] = {
    {1, 41},    {2, 30},    {3, 31},    {4, 32},    {5, 33},    {6, 34},    {7, 35},    {8, 36},
    {9, 37},    {10, 38},   {11, 39},   {12, 45},   {13, 46},   {14, 42},   {15, 43},   {16, 20},
    {17, 26},   {18, 8},    {19, 21},   {20, 23},   {21, 28},   {22, 24},   {23, 12},   {24, 18},
    {25, 19},   {26, 47},   {27, 48},   {28, 40},   {29, 224},  {30, 4},    {31, 22},   {32, 7},
    {33, 9},    {34, 10},   {35, 11},   {36, 13},   {37, 14},   {38, 15},   {39, 51},   {40, 52},
    {41, 53},   {42, 225},  {43, 49},   {44, 29},   {45, 27},   {46, 6},    {47, 25},   {48, 5},
    {49, 17},   {50, 16},   {51, 54},   {52, 55},   {53, 56},   {54, 229},  {55, 85},   {56, 226},
    {57, 44},   {58, 57},   {59, 58},   {60, 59},   {61, 60},   {62, 61},   {63, 62},   {64, 63},
    {65, 64},   {66, 65},   {67, 66},   {68, 67},   {69, 83},   {70, 71},   {71, 95},   {72, 96},
    {73, 97},   {74, 86},   {75, 92},   {76, 93},   {77, 94},   {78, 87},   {79, 89},   {80, 90},
    {81, 91},   {82, 98},   {83, 99},   {85, 148},  {86, 100},  {87, 68},   {88, 69},   {89, 135},
    {90, 146},  {91, 147},  {92, 138},  {93, 136},  {94, 139},  {95, 140},  {96, 88},   {97, 228},
    {98, 84},   {99, 70},   {100, 230}, {102, 74},  {103, 82},  {104, 75},  {105, 80},  {106, 79},
    {107, 77},  {108, 81},  {109, 78},  {110, 73},  {111, 76},  {113, 127}, {114, 129}, {115, 128},
    {116, 102}, {117, 103}, {119, 72},  {121, 133}, {122, 144}, {123, 145}, {124, 137}, {125, 227},
    {126, 231}, {127, 101}, {128, 120}, {129, 121}, {131, 122}, {133, 124}, {135, 125}, {136, 126},
    {137, 123}, {138, 117}, {139, 118}, {183, 104}, {184, 105}, {185, 106}, {186, 107}, {187, 108},
    {188, 109}, {189, 110}, {190, 111}, {191, 112}, {192, 113}, {193, 114}, {194, 115}, {223, 155},
};

constexpr std::array<uint16_t, 256> UsageTable() {
  std::array<uint16_t, 256> t{};
  // Numbers that are not listed keep 0, which ScancodeOfLinuxKey takes as unknown. The table is
  // built at compile time, so a Linux number above 255 in the list would not compile.
  for (const KeyPair& k : kKeys) t[k.linux] = k.usage;
  return t;
}
constexpr std::array<uint16_t, 256> kUsageOfLinuxKey = UsageTable();

// Keys whose keycode is the character the keymap puts on them unshifted.
bool IsCharacterPosition(SDL_Scancode sc) {
  // SDL's numbers run from A to Z and on through 1 to 9 and 0, so one range holds letters and
  // digits. Return, Escape, Backspace and Tab lie between that range and Space, and stay out.
  return (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_0) ||
         (sc >= SDL_SCANCODE_SPACE && sc <= SDL_SCANCODE_SLASH) ||
         sc == SDL_SCANCODE_NONUSBACKSLASH || sc == SDL_SCANCODE_INTERNATIONAL1 ||
         sc == SDL_SCANCODE_INTERNATIONAL3;
}

// SDL's keycode of a key that types no character.
SDL_Keycode KeycodeOfKey(SDL_Scancode sc) {
  // These five have control characters or 127 as their SDL keycodes, not the scancode with the
  // mask bit. The macro alone would give values that a comparison with SDLK_RETURN and the like
  // never matches.
  switch (sc) {
    case SDL_SCANCODE_RETURN: return SDLK_RETURN;
    case SDL_SCANCODE_ESCAPE: return SDLK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return SDLK_BACKSPACE;
    case SDL_SCANCODE_TAB: return SDLK_TAB;
    case SDL_SCANCODE_DELETE: return SDLK_DELETE;
    default: return SDL_SCANCODE_TO_KEYCODE(sc);
  }
}

constexpr uint32_t kXkbOffset = 8;  // XKB's key numbers are Linux's plus 8

// The keys that type no character, by the symbol the keymap puts on them
// unshifted: a keymap may put them anywhere (a virtual keyboard's does).
struct SymKey {
  xkb_keysym_t sym;
  SDL_Scancode sc;
};
// The keypad's digit keys appear under both their movement symbol and their digit, so either one
// on the unshifted level leads to the same scancode. Num Lock is left to the modifier bits.
constexpr SymKey kSymKeys[] = {
    {XKB_KEY_Escape, SDL_SCANCODE_ESCAPE},
    {XKB_KEY_Return, SDL_SCANCODE_RETURN},
    {XKB_KEY_BackSpace, SDL_SCANCODE_BACKSPACE},
    {XKB_KEY_Tab, SDL_SCANCODE_TAB},
    {XKB_KEY_ISO_Left_Tab, SDL_SCANCODE_TAB},
    {XKB_KEY_Delete, SDL_SCANCODE_DELETE},
    {XKB_KEY_Insert, SDL_SCANCODE_INSERT},
    {XKB_KEY_Home, SDL_SCANCODE_HOME},
    {XKB_KEY_End, SDL_SCANCODE_END},
    {XKB_KEY_Prior, SDL_SCANCODE_PAGEUP},
    {XKB_KEY_Next, SDL_SCANCODE_PAGEDOWN},
    {XKB_KEY_Left, SDL_SCANCODE_LEFT},
    {XKB_KEY_Right, SDL_SCANCODE_RIGHT},
    {XKB_KEY_Up, SDL_SCANCODE_UP},
    {XKB_KEY_Down, SDL_SCANCODE_DOWN},
    {XKB_KEY_Pause, SDL_SCANCODE_PAUSE},
    {XKB_KEY_Break, SDL_SCANCODE_PAUSE},
    {XKB_KEY_Cancel, SDL_SCANCODE_CANCEL},
    {XKB_KEY_Print, SDL_SCANCODE_PRINTSCREEN},
    {XKB_KEY_Scroll_Lock, SDL_SCANCODE_SCROLLLOCK},
    {XKB_KEY_Num_Lock, SDL_SCANCODE_NUMLOCKCLEAR},
    {XKB_KEY_Caps_Lock, SDL_SCANCODE_CAPSLOCK},
    {XKB_KEY_Shift_L, SDL_SCANCODE_LSHIFT},
    {XKB_KEY_Shift_R, SDL_SCANCODE_RSHIFT},
    {XKB_KEY_Control_L, SDL_SCANCODE_LCTRL},
    {XKB_KEY_Control_R, SDL_SCANCODE_RCTRL},
    {XKB_KEY_Alt_L, SDL_SCANCODE_LALT},
    {XKB_KEY_Alt_R, SDL_SCANCODE_RALT},
    {XKB_KEY_ISO_Level3_Shift, SDL_SCANCODE_RALT},
    {XKB_KEY_Meta_L, SDL_SCANCODE_LGUI},
    {XKB_KEY_Meta_R, SDL_SCANCODE_RGUI},
    {XKB_KEY_Super_L, SDL_SCANCODE_LGUI},
    {XKB_KEY_Super_R, SDL_SCANCODE_RGUI},
    {XKB_KEY_Menu, SDL_SCANCODE_APPLICATION},
    {XKB_KEY_KP_Enter, SDL_SCANCODE_KP_ENTER},
    {XKB_KEY_KP_Divide, SDL_SCANCODE_KP_DIVIDE},
    {XKB_KEY_KP_Multiply, SDL_SCANCODE_KP_MULTIPLY},
    {XKB_KEY_KP_Subtract, SDL_SCANCODE_KP_MINUS},
    {XKB_KEY_KP_Add, SDL_SCANCODE_KP_PLUS},
    {XKB_KEY_KP_Insert, SDL_SCANCODE_KP_0},
    {XKB_KEY_KP_0, SDL_SCANCODE_KP_0},
    {XKB_KEY_KP_End, SDL_SCANCODE_KP_1},
    {XKB_KEY_KP_1, SDL_SCANCODE_KP_1},
    {XKB_KEY_KP_Down, SDL_SCANCODE_KP_2},
    {XKB_KEY_KP_2, SDL_SCANCODE_KP_2},
    {XKB_KEY_KP_Next, SDL_SCANCODE_KP_3},
    {XKB_KEY_KP_3, SDL_SCANCODE_KP_3},
    {XKB_KEY_KP_Left, SDL_SCANCODE_KP_4},
    {XKB_KEY_KP_4, SDL_SCANCODE_KP_4},
    {XKB_KEY_KP_Begin, SDL_SCANCODE_KP_5},
    {XKB_KEY_KP_5, SDL_SCANCODE_KP_5},
    {XKB_KEY_KP_Right, SDL_SCANCODE_KP_6},
    {XKB_KEY_KP_6, SDL_SCANCODE_KP_6},
    {XKB_KEY_KP_Home, SDL_SCANCODE_KP_7},
    {XKB_KEY_KP_7, SDL_SCANCODE_KP_7},
    {XKB_KEY_KP_Up, SDL_SCANCODE_KP_8},
    {XKB_KEY_KP_8, SDL_SCANCODE_KP_8},
    {XKB_KEY_KP_Prior, SDL_SCANCODE_KP_9},
    {XKB_KEY_KP_9, SDL_SCANCODE_KP_9},
    {XKB_KEY_KP_Delete, SDL_SCANCODE_KP_PERIOD},
    {XKB_KEY_KP_Decimal, SDL_SCANCODE_KP_PERIOD},
    {XKB_KEY_KP_Separator, SDL_SCANCODE_KP_PERIOD},
};

std::optional<SDL_Scancode> ScancodeOfSym(xkb_keysym_t sym) {
  // SDL numbers F1 to F12 and F13 to F24 in two separate runs, so each needs its own offset: F14
  // is SDL_SCANCODE_F13 + 1.
  if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12)
    return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (sym - XKB_KEY_F1));
  if (sym >= XKB_KEY_F13 && sym <= XKB_KEY_F24)
    return static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + (sym - XKB_KEY_F13));
  for (const SymKey& k : kSymKeys) {
    if (k.sym == sym) return k.sc;
  }
  return std::nullopt;
}

}  // namespace

SDL_Scancode ScancodeOfLinuxKey(uint32_t key) {
  // SDL scancodes are USB HID usages, so the entry needs only a cast: Linux key 30 gives usage 4,
  // which is SDL_SCANCODE_A.
  if (key >= kUsageOfLinuxKey.size() || kUsageOfLinuxKey[key] == 0) return SDL_SCANCODE_UNKNOWN;
  return static_cast<SDL_Scancode>(kUsageOfLinuxKey[key]);
}

// The context is null if libxkbcommon could not make one; SetKeymap and SetLayout then return
// false.
WaylandKeys::WaylandKeys() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

WaylandKeys::~WaylandKeys() {
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
}

// Takes over the caller's reference to keymap: it is either stored or released here. On failure
// the former keymap and state stay in use. A new state starts with no modifiers set, until
// Modifiers is called.
bool WaylandKeys::Use(xkb_keymap* keymap) {
  if (keymap == nullptr) return false;
  xkb_state* state = xkb_state_new(keymap);
  if (state == nullptr) {
    xkb_keymap_unref(keymap);
    return false;
  }
  // The old pair is dropped only now that the new state exists, so keymap_ and state_ change
  // together.
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  state_ = state;
  return true;
}

bool WaylandKeys::SetKeymap(std::string_view text) {
  if (context_ == nullptr) return false;
  // The compositor's copy may end in a NUL.
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  // The length is passed along, so the text needs no NUL at its end. Text that does not compile
  // gives null, which Use turns into false.
  return Use(xkb_keymap_new_from_buffer(context_, text.data(), text.size(),
                                        XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

bool WaylandKeys::SetLayout(const char* layout) {
  if (context_ == nullptr) return false;
  xkb_rule_names names = {};
  // The fields left null make libxkbcommon use its defaults for rules, model, variant and options.
  names.layout = layout;
  return Use(xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

void WaylandKeys::Modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
  // Wayland reports the layout as a single group number, already worked out. It goes in as the
  // locked layout, with the depressed and latched ones at 0.
  if (state_) xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

bool WaylandKeys::Repeats(uint32_t key) const {
  return keymap_ && xkb_keymap_key_repeats(keymap_, key + kXkbOffset);
}

void WaylandKeys::Classify(uint32_t key, SDL_Scancode& sc, SDL_Keycode& sym) const {
  // The answer by position comes first and stands wherever the keymap has nothing better to say.
  sc = ScancodeOfLinuxKey(key);
  sym = KeycodeOfKey(sc);
  if (keymap_ == nullptr || state_ == nullptr) return;
  // The key as its unshifted symbol names it.
  const xkb_keycode_t kc = key + kXkbOffset;
  const xkb_keysym_t* syms = nullptr;
  // The active layout counts but the modifiers do not: level 0 is the unshifted symbol, so a key
  // is named alike with Shift up or down.
  xkb_layout_index_t layout = xkb_state_key_get_layout(state_, kc);
  int n = xkb_keymap_key_get_syms_by_level(keymap_, kc, layout, 0, &syms);
  if (n <= 0) return;
  // A named key takes its scancode from the symbol, not from its place: with Escape mapped to the
  // Caps Lock key, Linux key 58 becomes SDL_SCANCODE_ESCAPE.
  if (std::optional<SDL_Scancode> named = ScancodeOfSym(syms[0])) {
    sc = *named;
    sym = KeycodeOfKey(sc);
    return;
  }
  uint32_t ch = xkb_keysym_to_utf32(syms[0]);
  if (ch < ' ' || ch == 0x7f) return;  // a dead key, or none a PC keyboard has
  // On a French layout Linux key 16 types a: the keycode becomes 'a', while the scancode stays
  // SDL_SCANCODE_Q, since that position is a character key.
  sym = static_cast<SDL_Keycode>(ch);
  // A character where PC keyboards have another key: where a US keyboard
  // has it.
  if (!IsCharacterPosition(sc)) sc = static_cast<SDL_Scancode>(kit::UsKeyOf(ch));
}

SDL_Scancode WaylandKeys::ScancodeOf(uint32_t key) const {
  SDL_Scancode sc;
  SDL_Keycode sym;
  Classify(key, sc, sym);
  return sc;
}

void WaylandKeys::Press(uint32_t key, bool repeat, std::vector<kit::KeyInput>& out) {
  if (state_ == nullptr) return;
  const xkb_keycode_t kc = key + kXkbOffset;
  SDL_Scancode sc = ScancodeOfLinuxKey(key);
  auto active = [&](const char* name) {
    // The result is -1 for a modifier name that the keymap lacks, hence the test for more than 0.
    // The effective set takes in locked modifiers, without which Caps Lock and Num Lock would not
    // show.
    return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  uint16_t mod = 0;
  // The left-hand bit is enough for either side, because KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each
  // cover left and right.
  if (active(XKB_MOD_NAME_SHIFT)) mod |= KMOD_LSHIFT;
  if (active(XKB_MOD_NAME_CTRL)) mod |= KMOD_LCTRL;
  if (active(XKB_MOD_NAME_ALT)) mod |= KMOD_LALT;
  if (active(XKB_MOD_NAME_CAPS)) mod |= KMOD_CAPS;
  if (active(XKB_MOD_NAME_NUM)) mod |= KMOD_NUM;

  SDL_Keycode sym = 0;
  Classify(key, sc, sym);
  // A repeated press adds nothing, as the set holds each key once.
  held_.insert(key);
  translator_.Down(sc, sym, mod, repeat, out);
  // The text it types, as SDL sends it: none with Ctrl or Alt, and no
  // control characters.
  if ((mod & (KMOD_CTRL | KMOD_ALT)) == 0) {
    char text[64];
    int len = xkb_state_key_get_utf8(state_, kc, text, sizeof text);
    if (len > 0 && static_cast<unsigned char>(text[0]) >= ' ' && text[0] != 0x7f)
      translator_.Text(std::string_view(text, static_cast<size_t>(len)), out);
  }
  // Any text was handed over just above, so the press need not wait for another event to settle
  // it.
  translator_.Flush(out);
}

void WaylandKeys::Release(uint32_t key, std::vector<kit::KeyInput>& out) {
  held_.erase(key);
  // The key is classified again, so that a key the keymap has moved is released under its mapped
  // scancode and not the one of its position.
  translator_.Up(ScancodeOf(key), out);
  translator_.Flush(out);
}

void WaylandKeys::ReleaseAll(std::vector<kit::KeyInput>& out) {
  // Release erases from held_, so the loop runs over a copy; erasing the current element would
  // break the iteration.
  std::set<uint32_t> held = held_;
  for (uint32_t key : held) Release(key, out);
}

}  // namespace platform::window
