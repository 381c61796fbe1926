#include "platform/terminal/key_decoder.h"

#include <curses.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "platform/kit/cp437.h"
#include "platform/kit/keys.h"

namespace platform::terminal {

namespace {

using keys::FunctionKey, keys::kDelete, keys::kDown, keys::kEnd, keys::kHome, keys::kInsert,
    keys::kLeft, keys::kPageDown, keys::kPageUp, keys::kRight, keys::kShiftTab, keys::kUp;

// The byte that starts a control sequence, or is the Esc key on its own.
constexpr uint32_t kEscByte = 27;

// No control sequence, and no report a terminal sends unasked or that the
// program asks for, is longer (counted from its Esc): one that runs on is
// broken off there and dropped, so that nothing long is ever held.
constexpr size_t kLongestSequence = 256;
constexpr size_t kLongestString = 1024;

// The cursor keys by the final letter of Esc [ or Esc O, or 0.
int32_t CursorLetterCode(uint32_t ch) {
  switch (ch) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return FunctionKey(1);
    case 'Q': return FunctionKey(2);
    case 'R': return FunctionKey(3);
    case 'S': return FunctionKey(4);
    default: return 0;
  }
}

// The arrows with Shift (Esc [) or Ctrl (Esc O) in rxvt's layout.
int32_t LowerCaseArrowCode(uint32_t ch) {
  switch (ch) {
    case 'a': return kUp;
    case 'b': return kDown;
    case 'c': return kRight;
    case 'd': return kLeft;
    default: return 0;
  }
}

// Esc O, an optional modifier and a letter that curses did not recognise:
// the cursor keys in the other cursor mode, the keypad in application mode,
// F1 to F4. Returns 0 for anything else.
//
// In application mode the keypad's digit keys send Esc O p to Esc O y only
// without Num Lock (with it they send their digits, in rxvt-unicode, mlterm
// and st as in xterm), so these are the keys printed under the digits.
int32_t Ss3Code(uint32_t ch) {
  if (int32_t code = CursorLetterCode(ch)) return code;
  if (int32_t code = LowerCaseArrowCode(ch)) return code;
  switch (ch) {
    case 'p': return kInsert;
    case 'q': return kEnd;
    case 'r': return kDown;
    case 's': return kPageDown;
    case 't': return kLeft;
    case 'u': return 0;  // 5 stands for no key
    case 'v': return kRight;
    case 'w': return kHome;
    case 'x': return kUp;
    case 'y': return kPageUp;
    case 'n': return kDelete;
    case 'M': return keys::kEnter;
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'o': return '/';
    case 'X': return '=';
    default: return 0;
  }
}

// The parameters of a control sequence: numbers separated by ';', each
// field's sub-parameters (after ':') left out; an empty field is -1.
std::vector<int> Fields(const std::string& params) {
  std::vector<int> fields;
  int value = -1;
  bool inSub = false;
  for (char c : params) {
    if (c == ';') {
      fields.push_back(value);
      value = -1;
      inSub = false;
    } else if (c == ':') {
      inSub = true;
    } else if (!inSub && c >= '0' && c <= '9' && value < 100000) {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
    }
  }
  fields.push_back(value);
  return fields;
}

// A character typed on its own, or 0 when it gives no code.
int32_t CharacterCode(uint32_t ch) {
  if (ch == '\r' || ch == '\n') return keys::kEnter;
  if (ch == 127) return keys::kBackspace;         // the Backspace key of most terminals
  if (ch < 128) return static_cast<int32_t>(ch);  // 0 stays 0: no code
  // The upper half only: 1-31 are the control codes.
  if (auto code = kit::Cp437FromUnicode(static_cast<char32_t>(ch)); code && *code >= 128)
    return *code;
  return 0;
}

// The key of Esc [ parameters final that curses did not recognise: the
// cursor and editing keys with or without modifiers (Shift, Ctrl and Alt
// change nothing about them), and characters sent with their modifiers as
// numbers. Reports of the terminal's own (mouse, cursor position, device
// attributes, pasted-text markers) and anything unknown give 0.
int32_t CsiCode(const std::string& params, const std::string& intermediates, uint32_t final) {
  if (!intermediates.empty()) return 0;
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return 0;  // < = > ?: a report
  std::vector<int> f = Fields(params);
  int first = f[0];
  if (final == '~' || final == '^' || final == '@') {  // rxvt: ^ Ctrl, @ Ctrl+Shift
    switch (first) {
      case 1:
      case 7: return kHome;
      case 4:
      case 8: return kEnd;
      case 2: return kInsert;
      case 3: return kDelete;
      case 5: return kPageUp;
      case 6: return kPageDown;
      case 11:
      case 12:
      case 13:
      case 14:
      case 15: return FunctionKey(first - 10);
      case 17:
      case 18:
      case 19:
      case 20:
      case 21: return FunctionKey(first - 11);
      case 23: return FunctionKey(11);
      case 24: return FunctionKey(12);
      case 27:  // a character with modifiers: 27; modifiers; character
        return final == '~' && f.size() == 3 && f[2] > 0
                   ? CharacterCode(static_cast<uint32_t>(f[2]))
                   : 0;
      default: return 0;  // 200 and 201 mark pasted text
    }
  }
  if (final == 'u') return first > 0 ? CharacterCode(static_cast<uint32_t>(first)) : 0;
  // st's Insert and Delete while the keypad is numeric: its insert mode
  // on or off, and delete a character.
  if ((final == 'h' || final == 'l') && f.size() == 1 && first == 4) return kInsert;
  if (final == 'P' && params.empty()) return kDelete;
  if (f.size() > 2 || (first != -1 && first != 1)) return 0;  // a report (cursor position)
  if (int32_t code = CursorLetterCode(final)) return code;
  if (params.empty()) {
    if (final == 'Z') return kShiftTab;
    return LowerCaseArrowCode(final);
  }
  return 0;
}

bool IsChar(const RawKey& k, uint32_t ch) { return !k.function && k.code == ch; }
bool InRange(const RawKey& k, uint32_t lo, uint32_t hi) {
  return !k.function && k.code >= lo && k.code <= hi;
}
// Esc ], P, _ or ^: a string (OSC, DCS, APC, PM).
bool IsStringIntro(const RawKey& k) {
  return IsChar(k, ']') || IsChar(k, 'P') || IsChar(k, '_') || IsChar(k, '^');
}

// Reads the sequence that starts with burst[i], the byte after an Esc:
// adds its key's code (if any) and returns how many items it took, or 0
// when burst[i] does not start a complete sequence.
size_t ReadSequence(std::span<const RawKey> burst, size_t i, std::vector<int32_t>& codes) {
  auto emit = [&codes](int32_t code) {
    if (code != 0) codes.push_back(code);
  };
  const size_t start = i;
  const RawKey& intro = burst[i++];
  if (IsChar(intro, '[')) {
    // Parameters, intermediates, then one final byte.
    std::string params, intermediates;
    const size_t end = start - 1 + kLongestSequence;  // counted from the Esc
    while (i < burst.size() && i < end && InRange(burst[i], 0x30, 0x3F))
      params += static_cast<char>(burst[i++].code);
    while (i < burst.size() && i < end && InRange(burst[i], 0x20, 0x2F))
      intermediates += static_cast<char>(burst[i++].code);
    if (i == end) return i - start;
    if (i < burst.size() && InRange(burst[i], 0x40, 0x7E)) {
      emit(CsiCode(params, intermediates, burst[i++].code));
      return i - start;
    }
    // Cut short: Alt+[ when nothing followed it, else a broken sequence,
    // dropped as far as it went.
    return params.empty() && intermediates.empty() ? 0 : i - start;
  }
  if (IsChar(intro, 'O')) {
    const size_t end = start - 1 + kLongestSequence;
    while (i < burst.size() && i < end && InRange(burst[i], 0x30, 0x3F)) ++i;  // a modifier
    if (i == end) return i - start;
    if (i < burst.size() && InRange(burst[i], 0x40, 0x7E)) {
      emit(Ss3Code(burst[i++].code));
      return i - start;
    }
    return i == start + 1 ? 0 : i - start;
  }
  if (IsStringIntro(intro)) {
    // A string (a terminal's report), up to BEL or Esc backslash, dropped
    // whole: an Esc with anything else, or a key that curses recognised,
    // breaks it off there. With nothing after it, it was Alt with that key.
    for (; i < burst.size(); ++i) {
      if (i == start - 1 + kLongestString) return i - start;
      if (IsChar(burst[i], 7)) return i + 1 - start;
      if (IsChar(burst[i], kEscByte) && i + 1 < burst.size() && IsChar(burst[i + 1], '\\'))
        return i + 2 - start;
      if (burst[i].function || IsChar(burst[i], kEscByte)) break;
    }
    return i == start + 1 ? 0 : i - start;
  }
  return 0;
}

bool StartsSequence(const RawKey& k) {
  return IsChar(k, '[') || IsChar(k, 'O') || IsStringIntro(k);
}

// Where a sequence starting at items[0] (an Esc, perhaps a second Esc for
// Alt, then [, O or a string's start) stands.
struct SequenceShape {
  enum Kind { NotOne, Unfinished, Complete } kind = NotOne;
  size_t length = 0;  // of a complete one
};

SequenceShape ShapeOf(std::span<const RawKey> items, bool altAllowed = true) {
  if (items.empty() || !IsChar(items[0], kEscByte)) return {};
  if (items.size() == 1) return {SequenceShape::Unfinished};
  if (altAllowed && IsChar(items[1], kEscByte)) {
    SequenceShape inner = ShapeOf(items.subspan(1), false);
    if (inner.kind == SequenceShape::Complete) ++inner.length;
    return inner;
  }
  if (IsStringIntro(items[1])) {
    // Broken off with nothing in it, it was Alt with its key.
    for (size_t i = 2; i < items.size(); ++i) {
      if (i == kLongestString) return {SequenceShape::Complete, i};
      if (IsChar(items[i], 7)) return {SequenceShape::Complete, i + 1};
      if (IsChar(items[i], kEscByte) && i + 1 == items.size()) return {SequenceShape::Unfinished};
      if (IsChar(items[i], kEscByte) && IsChar(items[i + 1], '\\'))
        return {SequenceShape::Complete, i + 2};
      if (items[i].function || IsChar(items[i], kEscByte))
        return i == 2 ? SequenceShape{} : SequenceShape{SequenceShape::Complete, i};
    }
    return {SequenceShape::Unfinished};
  }
  const bool csi = IsChar(items[1], '[');
  if (!csi && !IsChar(items[1], 'O')) return {};
  size_t i = 2;
  while (i < items.size() && i < kLongestSequence && InRange(items[i], 0x30, 0x3F)) ++i;
  while (csi && i < items.size() && i < kLongestSequence && InRange(items[i], 0x20, 0x2F)) ++i;
  if (i == kLongestSequence) return {SequenceShape::Complete, i};
  if (i == items.size()) return {SequenceShape::Unfinished};
  if (InRange(items[i], 0x40, 0x7E)) return {SequenceShape::Complete, i + 1};
  return {};
}

// The markers around pasted text: Esc [ 200 ~ and Esc [ 201 ~.
constexpr std::string_view kPasteStart = "\033[200~";
constexpr std::string_view kPasteEnd = "\033[201~";

bool IsText(std::span<const RawKey> items, std::string_view text) {
  if (items.size() != text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (!IsChar(items[i], static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// Where the end marker is in items, or how long a start of it is at their
// end (0: none): returns {position, complete}.
std::pair<size_t, bool> FindPasteEnd(std::span<const RawKey> items) {
  for (size_t i = 0; i < items.size(); ++i) {
    size_t n = std::min(kPasteEnd.size(), items.size() - i);
    if (!IsText(items.subspan(i, n), kPasteEnd.substr(0, n))) continue;
    return {i, n == kPasteEnd.size()};
  }
  return {items.size(), false};
}

}  // namespace

int32_t FunctionKeyCode(uint32_t keyCode) {
  switch (keyCode) {
    case KEY_UP: return kUp;
    case KEY_DOWN: return kDown;
    case KEY_LEFT: return kLeft;
    case KEY_RIGHT: return kRight;
    case KEY_HOME: return kHome;
    case KEY_END: return kEnd;
    case KEY_PPAGE: return kPageUp;
    case KEY_NPAGE: return kPageDown;
    case KEY_IC: return kInsert;
    case KEY_DC: return kDelete;
    case KEY_BTAB: return kShiftTab;
    // With Shift, as terminals name them.
    case KEY_SR: return kUp;
    case KEY_SF: return kDown;
    case KEY_SLEFT: return kLeft;
    case KEY_SRIGHT: return kRight;
    case KEY_SHOME: return kHome;
    case KEY_SEND: return kEnd;
    case KEY_SPREVIOUS: return kPageUp;
    case KEY_SNEXT: return kPageDown;
    case KEY_SIC: return kInsert;
    case KEY_SDC: return kDelete;
    case KEY_BACKSPACE: return keys::kBackspace;
    case KEY_ENTER:
      return keys::kEnter;  // the keypad's Enter
    // The keypad's corner keys in application mode, without Num Lock (its
    // centre, KEY_B2, is no key).
    case KEY_A1: return kHome;
    case KEY_A3: return kPageUp;
    case KEY_C1: return kEnd;
    case KEY_C3: return kPageDown;
    default: break;
  }
  if (keyCode >= static_cast<uint32_t>(KEY_F(1)) && keyCode <= static_cast<uint32_t>(KEY_F(10)))
    return FunctionKey(1 + static_cast<int>(keyCode - KEY_F(1)));
  if (keyCode == static_cast<uint32_t>(KEY_F(11))) return FunctionKey(11);
  if (keyCode == static_cast<uint32_t>(KEY_F(12))) return FunctionKey(12);
  return 0;
}

uint32_t NamedKeyBase(std::string_view name) {
  // The cursor and editing keys with a modifier number (kUP5: Ctrl+Up).
  static constexpr struct {
    std::string_view prefix;
    int key;
  } kModified[] = {{"kUP", KEY_UP},    {"kDN", KEY_DOWN}, {"kLFT", KEY_LEFT},  {"kRIT", KEY_RIGHT},
                   {"kHOM", KEY_HOME}, {"kEND", KEY_END}, {"kPRV", KEY_PPAGE}, {"kNXT", KEY_NPAGE},
                   {"kIC", KEY_IC},    {"kDC", KEY_DC}};
  // The keypad's keys in application mode without Num Lock, as xterm's
  // description names those beyond its standard five.
  static constexpr struct {
    std::string_view name;
    int key;
  } kKeypadKeys[] = {{"ka2", KEY_UP},   {"kb1", KEY_LEFT}, {"kb3", KEY_RIGHT},
                     {"kc2", KEY_DOWN}, {"kpZRO", KEY_IC}, {"kpDOT", KEY_DC}};
  for (const auto& k : kKeypadKeys)
    if (name == k.name) return static_cast<uint32_t>(k.key);
  for (const auto& m : kModified) {
    if (!name.starts_with(m.prefix)) continue;
    std::string_view rest = name.substr(m.prefix.size());
    if (rest.empty() || (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '8'))
      return static_cast<uint32_t>(m.key);
  }
  return 0;
}

int32_t NamedKeypadCode(std::string_view name) {
  // The keypad's operators, which Num Lock does not change (its 5 without
  // Num Lock, kp5, is no key).
  static constexpr struct {
    std::string_view name;
    char ch;
  } kKeypad[] = {{"kpADD", '+'}, {"kpSUB", '-'}, {"kpMUL", '*'}, {"kpDIV", '/'}, {"kpCMA", ','}};
  for (const auto& k : kKeypad)
    if (name == k.name) return k.ch;
  return 0;
}

std::vector<int32_t> DecodeKeys(std::span<const RawKey> burst) {
  std::vector<int32_t> codes;
  size_t i = 0;
  auto emit = [&codes](int32_t code) {
    if (code != 0) codes.push_back(code);
  };
  while (i < burst.size()) {
    const RawKey& k = burst[i++];
    if (k.function) {
      emit(FunctionKeyCode(k.code));
      continue;
    }
    if (k.code != kEscByte) {
      emit(CharacterCode(k.code));
      continue;
    }
    // An Esc: on its own it is the Esc key. Before a key that curses
    // recognised, or before an Esc that starts a sequence, it stands for
    // Alt, which changes nothing: the key is read next.
    if (i == burst.size()) {
      emit(keys::kEsc);
      continue;
    }
    const RawKey& next = burst[i];
    if (next.function) continue;
    if (IsChar(next, kEscByte)) {
      if (!(i + 1 < burst.size() && StartsSequence(burst[i + 1]))) emit(keys::kEsc);
      continue;
    }
    if (size_t used = ReadSequence(burst, i, codes)) {
      i += used;
      continue;
    }
    // Alt with a character: the character's code.
    emit(CharacterCode(next.code));
    ++i;
  }
  return codes;
}

std::vector<int32_t> KeyReader::Add(std::span<const RawKey> items, Clock::time_point now) {
  std::vector<RawKey> fresh(items.begin(), items.end());
  if (!taken_.empty()) {
    // The start of a sequence was taken as it stood a moment ago: is this
    // its rest?
    // (After a lone Esc, a second Esc is a key of its own.)
    const bool alt = taken_.size() > 1;
    std::vector<RawKey> joined = std::move(taken_);
    taken_.clear();
    joined.insert(joined.end(), fresh.begin(), fresh.end());
    SequenceShape shape = ShapeOf(joined, alt);
    if (now <= takenUntil_ && shape.kind == SequenceShape::Unfinished) {
      taken_ = std::move(joined);
      takenUntil_ = now + kLateRest;
      return {};
    }
    if (now <= takenUntil_ && shape.kind == SequenceShape::Complete) {
      SawSpan(now - takenSince_);
      std::span<const RawKey> sequence(joined.data(), shape.length);
      if (IsChar(sequence[1], kEscByte)) sequence = sequence.subspan(1);
      if (IsText(sequence, kPasteStart)) pasting_ = true;
      fresh.assign(joined.begin() + static_cast<std::ptrdiff_t>(shape.length), joined.end());
    }
  }
  const bool wasHolding = !held_.empty();
  std::vector<RawKey> all = std::move(held_);
  held_.clear();
  all.insert(all.end(), fresh.begin(), fresh.end());

  std::vector<int32_t> codes;
  auto decode = [&](size_t from, size_t to) {
    std::vector<int32_t> more = DecodeKeys(std::span<const RawKey>(all).subspan(from, to - from));
    codes.insert(codes.end(), more.begin(), more.end());
  };
  // Keys are read up to a sequence still unfinished at the end, which is
  // held; pasted text is skipped from its start marker to its end marker.
  size_t from = 0, i = 0, hold = all.size();
  while (i < all.size()) {
    std::span<const RawKey> rest = std::span<const RawKey>(all).subspan(i);
    if (pasting_) {
      auto [at, complete] = FindPasteEnd(rest);
      if (!complete) {
        hold = i + at;  // the start of the end marker, if it is there
        break;
      }
      pasting_ = false;
      i += at + kPasteEnd.size();
      from = i;
      continue;
    }
    if (!IsChar(all[i], kEscByte)) {
      ++i;
      continue;
    }
    SequenceShape shape = ShapeOf(rest);
    if (shape.kind == SequenceShape::Unfinished) {
      hold = i;
      break;
    }
    if (shape.kind == SequenceShape::NotOne) {
      ++i;
      continue;
    }
    // A held sequence whose rest has come in pieces: the link's gaps.
    if (i == 0 && wasHolding) SawSpan(now - heldSince_);
    std::span<const RawKey> sequence = rest.subspan(0, shape.length);
    if (IsChar(sequence[1], kEscByte)) sequence = sequence.subspan(1);
    if (IsText(sequence, kPasteStart)) {
      decode(from, i);
      pasting_ = true;
      from = i + shape.length;
    }
    i += shape.length;
  }
  if (!pasting_) decode(from, hold);
  if (hold < all.size()) {
    // The same Esc as before keeps its time; a new one starts the wait.
    if (!(wasHolding && hold == 0)) heldSince_ = now;
    held_.assign(all.begin() + static_cast<std::ptrdiff_t>(hold), all.end());
  }
  return codes;
}

void KeyReader::SawSpan(Clock::duration span) {
  if (span <= Clock::duration::zero()) return;
  auto covered = 2 * std::chrono::ceil<std::chrono::milliseconds>(span);
  wait_ = std::min(std::max(wait_, covered), std::max(kLongestWait, baseWait_));
}

std::optional<KeyReader::Clock::time_point> KeyReader::Deadline() const {
  // The rest of pasted text is waited for however long it takes.
  if (held_.empty() || pasting_) return std::nullopt;
  return heldSince_ + wait_;
}

std::vector<int32_t> KeyReader::Expire() {
  std::vector<int32_t> codes;
  if (!pasting_) {
    codes = DecodeKeys(held_);
    taken_ = std::move(held_);
    takenSince_ = heldSince_;
    takenUntil_ = heldSince_ + wait_ + kLateRest;
  }
  held_.clear();
  return codes;
}

std::chrono::milliseconds EscWait(const char* escDelay) {
  constexpr std::chrono::milliseconds kSlowLinkWait{100};
  if (escDelay == nullptr || *escDelay == '\0') return kSlowLinkWait;
  char* end = nullptr;
  long ms = std::strtol(escDelay, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 60'000) return kSlowLinkWait;
  return std::chrono::milliseconds(ms);
}

}  // namespace platform::terminal
