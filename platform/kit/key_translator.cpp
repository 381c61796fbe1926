#include "platform/kit/key_translator.h"

#include <string_view>

namespace kit {

namespace {

// The letter's code with Ctrl: A is 1, Z is 26.
constexpr int32_t CtrlCode(char lower) { return lower - 'a' + 1; }

// The character a shifted key types on a US keyboard.
char ShiftedUs(char c) {
  constexpr std::string_view kPlain = "1234567890-=[]\\;',./`";
  constexpr std::string_view kShifted = "!@#$%^&*()_+{}|:\"<>?~";
  size_t i = kPlain.find(c);
  return i == std::string_view::npos ? c : kShifted[i];
}

bool Named(int usage) { return usage > 0 && usage < kUsageCount; }

}  // namespace

bool IsCloseChord(int usage, const Modifiers& mods) {
  if (usage == kUsageF4 && mods.alt) return true;
  if (usage == kUsagePause && mods.ctrl) return true;
  return usage == kUsageCancel;
}

int32_t UsKeyCode(char unshifted, const Modifiers& mods) {
  if (unshifted >= 'a' && unshifted <= 'z') {
    if (mods.ctrl) return CtrlCode(unshifted);
    bool upper = mods.shift != mods.capsLock;
    return upper ? unshifted - 'a' + 'A' : unshifted;
  }
  return mods.shift ? ShiftedUs(unshifted) : unshifted;
}

std::optional<int32_t> CtrlLetterCode(char32_t typed) {
  if (typed >= 'a' && typed <= 'z') return CtrlCode(static_cast<char>(typed));
  if (typed >= 'A' && typed <= 'Z') return CtrlCode(static_cast<char>(typed - 'A' + 'a'));
  return std::nullopt;
}

void KeyTranslator::Press(int usage, int32_t code, std::vector<KeyInput>& out) {
  if (Named(usage)) held_[usage] = code;
  out.push_back({false, code});
}

void KeyTranslator::Release(int usage, std::vector<KeyInput>& out) {
  if (!Named(usage) || held_[usage] == 0) return;
  out.push_back({false, -held_[usage]});
  held_[usage] = 0;
}

void KeyTranslator::CloseChord(bool repeat, std::vector<KeyInput>& out) {
  if (!repeat) out.push_back({true, 0});
}

void KeyTranslator::Typed(int32_t code, std::vector<KeyInput>& out) {
  out.push_back({false, code});
  out.push_back({false, -code});
}

}  // namespace kit
