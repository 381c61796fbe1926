#include "platform/kit/key_translator.h"

namespace kit {

namespace {

// The letter's code with Ctrl: A is 1, Z is 26.
constexpr int32_t CtrlCode(char lower) { return lower - 'a' + 1; }

// The main keys of a US keyboard that type a character other than a
// letter: each key's usage, what it types alone and what with Shift. (The
// letters A to Z are the usages 4 to 29.)
struct UsKey {
  int usage;
  char plain, shifted;
};
constexpr int kUsageA = 4, kUsageZ = 29;
constexpr UsKey kUsKeys[] = {
    {30, '1', '!'},  {31, '2', '@'}, {32, '3', '#'},  {33, '4', '$'}, {34, '5', '%'},
    {35, '6', '^'},  {36, '7', '&'}, {37, '8', '*'},  {38, '9', '('}, {39, '0', ')'},
    {44, ' ', ' '},  {45, '-', '_'}, {46, '=', '+'},  {47, '[', '{'}, {48, ']', '}'},
    {49, '\\', '|'}, {51, ';', ':'}, {52, '\'', '"'}, {53, '`', '~'}, {54, ',', '<'},
    {55, '.', '>'},  {56, '/', '?'},
};

// The character a shifted key types on a US keyboard.
char ShiftedUs(char c) {
  for (const UsKey& k : kUsKeys) {
    if (k.plain == c) return k.shifted;
  }
  return c;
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

int UsKeyOf(char32_t typed) {
  if (typed >= 'a' && typed <= 'z') return kUsageA + static_cast<int>(typed - 'a');
  if (typed >= 'A' && typed <= 'Z') return kUsageA + static_cast<int>(typed - 'A');
  for (const UsKey& k : kUsKeys) {
    if (static_cast<char32_t>(k.plain) == typed || static_cast<char32_t>(k.shifted) == typed)
      return k.usage;
  }
  return 0;
}

char UsCharacterOf(int usage) {
  if (usage >= kUsageA && usage <= kUsageZ) return static_cast<char>('a' + (usage - kUsageA));
  for (const UsKey& k : kUsKeys) {
    if (k.usage == usage) return k.plain;
  }
  return 0;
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
