// The terminal version's pure parts: the plain stand-ins of code page 437, key decoding, colour
// choice and the too-small message.
#include <curses.h>
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/keys.h"
#include "platform/terminal/colors.h"
#include "platform/terminal/fallback.h"
#include "platform/terminal/game_clock.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/size_message.h"
#include "platform/terminal/terminal_query.h"
#include "platform/terminal/title.h"

using namespace platform::terminal;

namespace {

// ---- Code page 437 ----

TEST(Cp437, FallbackUsesLinesForBoxesAndAsciiForTheRest) {
  // Double and single lines share one piece: 186 and 179 both come out Vertical, 205 and 196 both
  // Horizontal. Mixed tees keep only their direction, so 199 and 207 are matched by where the stem
  // points.
  struct Case {
    uint8_t code;
    Line line;
  } lines[] = {
      {179, Line::Vertical},   {186, Line::Vertical},    {196, Line::Horizontal},
      {205, Line::Horizontal}, {201, Line::TopLeft},     {187, Line::TopRight},
      {200, Line::BottomLeft}, {188, Line::BottomRight}, {197, Line::Cross},
      {206, Line::Cross},      {199, Line::TeeRight},    {182, Line::TeeLeft},
      {209, Line::TeeDown},    {207, Line::TeeUp},       {219, Line::Block},
  };
  // The code is streamed as int because a uint8_t would print as a character instead of its
  // number.
  for (const Case& c : lines) EXPECT_EQ(Cp437Fallback(c.code).line, c.line) << int(c.code);
  // Codes 179 to 218 are code page 437's whole run of box-drawing characters. Each needs some line
  // piece, also the ones the table above leaves out, such as 180.
  for (int code = 179; code <= 218; ++code)
    EXPECT_NE(Cp437Fallback(static_cast<uint8_t>(code)).line, Line::None) << code;

  // The two discs and the dot have to stay three different characters even in plain ASCII, where
  // nothing but the character tells them apart.
  EXPECT_EQ(Cp437Fallback(1).ascii, 'O');
  EXPECT_EQ(Cp437Fallback(2).ascii, '@');
  EXPECT_EQ(Cp437Fallback(249).ascii, '.');
  for (int code = 0; code < 256; ++code) {
    Fallback f = Cp437Fallback(static_cast<uint8_t>(code));
    EXPECT_TRUE(f.ascii >= 32 && f.ascii < 127) << "code " << code;
    // Printable ASCII stands for itself and has no line piece; a line set here would turn ordinary
    // text into box parts.
    if (code >= 32 && code < 127) {
      EXPECT_EQ(f.ascii, code);
      EXPECT_EQ(f.line, Line::None);
    }
  }
}

// ---- Keys ----

RawKey Ch(uint32_t ch) { return {false, ch}; }
// A key as curses names it. The flag keeps its number apart from a character's: ncurses has KEY_UP
// as 259, which with the flag false would be read as the letter U+0103.
RawKey Fn(uint32_t key) { return {true, key}; }
// Gives one raw key per byte. The loop goes through unsigned char so that a byte from 0x80 up
// keeps its value: 0xE9 becomes 233, where a signed char would widen to 4294967273. A literal
// passed here ends at its first NUL, which is why the NUL case below is built from Ch(0).
std::vector<RawKey> Str(std::string_view s) {
  std::vector<RawKey> keys;
  for (unsigned char c : s) keys.push_back(Ch(c));
  return keys;
}

using keys::FunctionKey, keys::kBackspace, keys::kDelete, keys::kDown, keys::kEnd, keys::kEnter,
    keys::kEsc, keys::kHome, keys::kInsert, keys::kLeft, keys::kPageDown, keys::kPageUp,
    keys::kRight, keys::kUp;

// Each burst is one whole call to DecodeKeys, so the end of the vector counts as the end of the
// input: a last Esc is the Esc key, "\x1b[" is Alt+[, and a sequence with parameters but no final
// byte is dropped. Keys curses has named (Fn) and bytes it left alone (Ch) may be mixed in one
// burst.
TEST(KeyDecoder, DecodesBursts) {
  struct Case {
    const char* what;
    // Some literals are written in two parts, "\x1b" and "1", because a hex escape takes in every
    // hex digit after it: "\x1b1" would be a single escape and not Esc followed by 1.
    std::vector<RawKey> burst;
    // Empty where the burst must give no key. An ignored key leaves no entry behind, so {NUL, '1'}
    // gives one code and not two.
    std::vector<int32_t> codes;
  } cases[] = {
      {"CR is Enter", {Ch('\r')}, {kEnter}},
      {"LF is Enter", {Ch('\n')}, {kEnter}},
      {"printable ASCII", Str("1 2Zz~"), {'1', ' ', '2', 'Z', 'z', '~'}},
      {"Shift+1", {Ch('!')}, {33}},
      {"a control code", {Ch(9)}, {9}},
      {"NUL gives nothing", {Ch(0), Ch('1')}, {'1'}},
      {"DEL is Backspace", {Ch(127)}, {kBackspace}},
      {"arrows",
       {Fn(KEY_UP), Fn(KEY_DOWN), Fn(KEY_LEFT), Fn(KEY_RIGHT)},
       {kUp, kDown, kLeft, kRight}},
      {"keypad Enter", {Fn(KEY_ENTER)}, {kEnter}},
      {"keypad corners and centre in application mode",
       {Fn(KEY_A1), Fn(KEY_A3), Fn(KEY_B2), Fn(KEY_C1), Fn(KEY_C3)},
       {kHome, kPageUp, kEnd, kPageDown}},
      {"keypad in application mode, curses not knowing it",
       Str("\x1bOq\x1bOx\x1bOM\x1bOk\x1bOm\x1bOj\x1bOo\x1bOn\x1bOp"),
       {kEnd, kUp, kEnter, '+', '-', '*', '/', kDelete, kInsert}},
      {"keypad without Num Lock (5 moves nowhere)",
       Str("\x1b[E\x1bOE\x1b[1~\x1b[4~\x1b[2~"),
       {kHome, kEnd, kInsert}},
      {"arrows in the other cursor mode",
       Str("\x1b[A\x1bOB\x1b[1C\x1bOD"),
       {kUp, kDown, kRight, kLeft}},
      {"VT220 editing keys",
       Str("\x1b[1~\x1b[4~\x1b[3~\x1b[6~"),
       {kHome, kEnd, kDelete, kPageDown}},
      {"cursor block keys", {Fn(KEY_HOME), Fn(KEY_END), Fn(KEY_DC)}, {kHome, kEnd, kDelete}},
      {"F1 and F12", {Fn(KEY_F(1)), Fn(KEY_F(12))}, {FunctionKey(1), FunctionKey(12)}},
      {"unknown function keys give nothing", {Fn(KEY_RESIZE), Fn(KEY_MOUSE), Fn(KEY_MAX + 7)}, {}},
      {"a Latin-1 letter", {Ch(0xE9)}, {130}},
      {"a character outside the code page", {Ch(0x263A), Ch(0x4E2D), Ch('z')}, {'z'}},
      {"C1 controls give nothing", {Ch(0x9B)}, {}},

      // Esc and Alt.
      {"Esc alone", {Ch(27)}, {kEsc}},
      {"Esc Esc", {Ch(27), Ch(27)}, {kEsc, kEsc}},
      {"Esc after a key", Str("1\x1b"), {'1', kEsc}},
      {"Alt+char is the char",
       Str("\x1b"
           "1"),
       {'1'}},
      {"Alt+char then more",
       Str("\x1b"
           "1z"),
       {'1', 'z'}},
      {"Alt+Z and Alt+z", Str("\x1bZ\x1bz"), {'Z', 'z'}},
      {"Alt+Enter", Str("\x1b\r"), {kEnter}},
      {"Alt+Esc", Str("\x1b\x1b\x1b"), {kEsc, kEsc, kEsc}},
      {"Alt+[ at the end", Str("1\x1b["), {'1', '['}},
      {"Alt+O at the end", Str("\x1bO"), {'O'}},
      {"Alt+a non-ASCII letter", {Ch(27), Ch(0xE9)}, {130}},
      {"Alt with an arrow curses read", {Ch(27), Fn(KEY_UP)}, {kUp}},
      {"Alt with an arrow sequence", Str("\x1b\x1b[B\x1b\x1bOC"), {kDown, kRight}},
      {"Esc then an arrow: Alt+arrow", {Ch(27), Fn(KEY_DOWN), Ch('z')}, {kDown, 'z'}},

      // Modifiers with the cursor keys and the keypad.
      {"Shift, Alt, Ctrl with arrows",
       Str("\x1b[1;2A\x1b[1;3B\x1b[1;5C\x1b[1;8D"),
       {kUp, kDown, kRight, kLeft}},
      {"a modified arrow in the SS3 form", Str("\x1bO5A\x1bO2D"), {kUp, kLeft}},
      {"rxvt's Shift and Ctrl arrows",
       Str("\x1b[a\x1b[d\x1bOb\x1bOc"),
       {kUp, kLeft, kDown, kRight}},
      {"modified editing keys",
       Str("\x1b[1;5H\x1b[3;2~\x1b[5;5~\x1b[7^"),
       {kHome, kDelete, kPageUp, kHome}},
      {"modified keypad keys in application mode",
       Str("\x1bO5q\x1bO2M\x1bO3k"),
       {kEnd, kEnter, '+'}},
      {"modified F1", Str("\x1b[1;2P"), {FunctionKey(1)}},
      {"shifted keys curses named",
       {Fn(KEY_SR), Fn(KEY_SF), Fn(KEY_SLEFT), Fn(KEY_SRIGHT), Fn(KEY_SHOME), Fn(KEY_SDC)},
       {kUp, kDown, kLeft, kRight, kHome, kDelete}},
      {"a character sent with its modifiers", Str("\x1b[27;5;122~\x1b[49;3u"), {'z', '1'}},

      // What is not a key.
      {"an unknown control sequence is dropped whole", Str("\x1b[25~1"), {'1'}},
      {"a terminal report", Str("\x1b]11;rgb:0000/0000/0000\x07Z"), {'Z'}},
      {"a report ended by ST", Str("\x1bP1$r0m\x1b\\Z"), {'Z'}},
      {"Esc ] alone is Alt with its key", Str("\x1b]"), {']'}},
      {"an unended string is a report cut short", Str("\x1b]1"), {}},
      {"cursor position and device reports", Str("\x1b[38;47R\x1b[?64;6c\x1b[>1;10;0c2"), {'2'}},
      {"SGR mouse reports", Str("\x1b[<0;35;7M\x1b[<0;35;7m1"), {'1'}},
      {"focus reports", Str("\x1b[I\x1b[O2"), {'2'}},
      {"pasted-text markers alone (the reader skips what they enclose)",
       Str("\x1b[200~z\x1b[201~"),
       {'z'}},
      {"a sequence cut short at the end", Str("1\x1b[2;"), {'1'}},
      {"a sequence cut by a key", {Ch(27), Ch('['), Ch('2'), Fn(KEY_UP)}, {kUp}},
  };
  // Modifiers are read and then left out: in "\x1b[3;2~" the 3 names Delete and the 2 only says
  // Shift, so the code is plain kDelete. Where a character is sent with its modifiers, the number
  // is the character: "\x1b[27;5;122~" gives 122, 'z', and "\x1b[49;3u" gives 49, '1'.
  for (const Case& c : cases) EXPECT_EQ(DecodeKeys(c.burst), c.codes) << c.what;
}

// NamedKeyBase takes a key's extended terminfo name and returns the curses key it is a variant of,
// or 0 for none. The last digit is xterm's modifier number, such as 2 for Shift, 3 for Alt and 5
// for Ctrl, and does not change the answer: kUP5 is KEY_UP.
TEST(KeyDecoder, NamedKeysWithModifiersAreTheirKeys) {
  EXPECT_EQ(NamedKeyBase("kUP5"), static_cast<uint32_t>(KEY_UP));
  EXPECT_EQ(NamedKeyBase("kDN3"), static_cast<uint32_t>(KEY_DOWN));
  EXPECT_EQ(NamedKeyBase("kLFT2"), static_cast<uint32_t>(KEY_LEFT));
  EXPECT_EQ(NamedKeyBase("kRIT8"), static_cast<uint32_t>(KEY_RIGHT));
  EXPECT_EQ(NamedKeyBase("kHOM6"), static_cast<uint32_t>(KEY_HOME));
  EXPECT_EQ(NamedKeyBase("kDC5"), static_cast<uint32_t>(KEY_DC));
  // rxvt-unicode and xterm name Shift+Up and Shift+Down without a number.
  EXPECT_EQ(NamedKeyBase("kUP"), static_cast<uint32_t>(KEY_UP));
  EXPECT_EQ(NamedKeyBase("kDN"), static_cast<uint32_t>(KEY_DOWN));
  // xterm's keypad in application mode without Num Lock.
  EXPECT_EQ(NamedKeyBase("ka2"), static_cast<uint32_t>(KEY_UP));
  // The letter is the keypad's row from the top and the digit its column, so c2 is the key marked
  // 2, and b1 and b3 are those marked 4 and 6.
  EXPECT_EQ(NamedKeyBase("kc2"), static_cast<uint32_t>(KEY_DOWN));
  EXPECT_EQ(NamedKeyBase("kb1"), static_cast<uint32_t>(KEY_LEFT));
  EXPECT_EQ(NamedKeyBase("kb3"), static_cast<uint32_t>(KEY_RIGHT));
  // The keypad's 0 is Insert while Num Lock is off.
  EXPECT_EQ(NamedKeyBase("kpZRO"), static_cast<uint32_t>(KEY_IC));
  // Near misses must give 0 and not the closest key: 9 is past the modifier digits, 55 is one
  // digit too many, UP5 lacks the k, and ka22 puts a modifier on a keypad name, which takes none.
  for (const char* other : {"kUP9", "kUP55", "kf13", "kxIN", "", "UP5", "kp5", "ka22"})
    EXPECT_EQ(NamedKeyBase(other), 0u) << other;
  // Curses has no KEY_ constant for the keypad's operators, so this second lookup returns the
  // character code itself. The two lookups do not overlap here: kUP5, known to NamedKeyBase, gives
  // 0.
  EXPECT_EQ(NamedKeypadCode("kpADD"), '+');
  EXPECT_EQ(NamedKeypadCode("kp5"), 0);  // 5 without Num Lock
  EXPECT_EQ(NamedKeypadCode("kUP5"), 0);
}

// What xterm, rxvt-unicode, mlterm and st send (recorded under X with
// xdotool) for the keypad in either mode, with and without Num Lock, and
// for modified arrows and Alt (xterm and mlterm with Alt as Esc, as the
// program asks for), read as the raw bytes curses leaves to the decoder.
TEST(KeyDecoder, RealTerminalsKeys) {
  // The order in which the byte strings below press the keys. Where a terminal sends something for
  // the middle 5 (OE, [E or Ou) it comes between Page Down and Insert and must give nothing, so
  // twelve sequences make these eleven codes.
  const std::vector<int32_t> kNavigation = {kUp,     kDown,     kLeft,   kRight,  kHome, kEnd,
                                            kPageUp, kPageDown, kInsert, kDelete, kEnter};
  // With Num Lock the keypad sends plain characters, here in the arrows' order first: 8, 2, 4, 6,
  // then 7, 1, 5, 0 and the point.
  const std::vector<int32_t> kDigits = {'8', '2', '4', '6', '7', '1', '5', '0', '.'};
  // Shift with the four arrows, Ctrl+Up, Alt+z, Alt+1 and Alt+Up, in that order; each has to come
  // out as the key without its modifier.
  const std::vector<int32_t> kModified = {kUp, kDown, kLeft, kRight, kUp, 'z', '1', kUp};
  struct Case {
    const char* what;
    // In the row for st's numeric keypad "\x1b[4h" is Insert and "\x1b[P" is Delete, while
    // "\x1b[1;2P" in DecodesBursts is F1. The decoder therefore has to look at the parameters too,
    // and not at the final letter alone.
    const char* bytes;
    std::vector<int32_t> codes;
  } cases[] = {
      {"xterm, numeric keypad, no Num Lock",
       "\x1bOA\x1bOB\x1bOD\x1bOC\x1bOH\x1bOF\x1b[5~\x1b[6~\x1bOE\x1b[2~\x1b[3~\r", kNavigation},
      {"xterm, application keypad, no Num Lock",
       "\x1bOA\x1bOB\x1bOD\x1bOC\x1bOH\x1bOF\x1b[5~\x1b[6~\x1bOE\x1b[2~\x1b[3~\x1bOM", kNavigation},
      {"rxvt-unicode, numeric keypad, no Num Lock",
       "\x1bOA\x1bOB\x1bOD\x1bOC\x1b[7~\x1b[8~\x1b[5~\x1b[6~\x1b[2~\x1b[3~\r", kNavigation},
      {"rxvt-unicode and mlterm, application keypad, no Num Lock",
       "\x1bOx\x1bOr\x1bOt\x1bOv\x1bOw\x1bOq\x1bOy\x1bOs\x1bOu\x1bOp\x1bOn\x1bOM", kNavigation},
      {"mlterm, numeric keypad, no Num Lock (Delete sends nothing)",
       "\x1bOA\x1bOB\x1bOD\x1bOC\x1bOH\x1bOF\x1b[5~\x1b[6~\x1b[E\x1b[2~\x1b[3~\r", kNavigation},
      {"st, numeric keypad, no Num Lock",
       "\x1bOA\x1bOB\x1bOD\x1bOC\x1b[1~\x1b[4~\x1b[5~\x1b[6~\x1b[E\x1b[4h\x1b[P\r", kNavigation},
      {"st, application keypad, no Num Lock",
       "\x1bOx\x1bOr\x1bOt\x1bOv\x1b[1~\x1b[4~\x1b[5~\x1b[6~\x1b[E\x1b[2~\x1b[3~\r", kNavigation},
      {"all four, either keypad mode, with Num Lock", "82467150.", kDigits},
      {"xterm, mlterm and st: Shift, Ctrl and Alt",
       "\x1b[1;2A\x1b[1;2B\x1b[1;2D\x1b[1;2C\x1b[1;5A\x1bz\x1b"
       "1\x1b[1;3A",
       kModified},
      {"mlterm's Alt+Up", "\x1b\x1b[1;3A", {kUp}},
      {"rxvt-unicode: Shift, Ctrl and Alt",
       "\x1b[a\x1b[b\x1b[d\x1b[c\x1bOa\x1bz\x1b"
       "1\x1b\x1bOA",
       kModified},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeKeys(Str(c.bytes)), c.codes) << c.what;
}

// ---- Reading keys as they arrive ----

using ReaderClock = KeyReader::Clock;
using std::chrono::milliseconds;

// Feeds the reader what arrives at each time, as the front end does: a
// held Esc is taken once its deadline passes with nothing read.
std::vector<int32_t> Arrive(KeyReader& reader,
                            const std::vector<std::pair<int, std::string>>& arrivals) {
  // Times are offsets from the clock's epoch and are handed to the reader, so these tests never
  // sleep and do not depend on how fast the machine runs.
  const ReaderClock::time_point t0{};
  std::vector<int32_t> codes;
  auto add = [&codes](std::vector<int32_t> more) {
    codes.insert(codes.end(), more.begin(), more.end());
  };
  for (const auto& [ms, bytes] : arrivals) {
    ReaderClock::time_point now = t0 + milliseconds(ms);
    // What is held must be settled before the new bytes go in; the other way round a late "[A"
    // would join its Esc and give Up. The deadline itself already counts as passed: with a wait of
    // 100 ms a rest at 99 is in time and one at 100 is late.
    if (auto due = reader.Deadline(); due && *due <= now) add(reader.Expire());
    add(reader.Add(Str(bytes.c_str()), now));
  }
  // After the last arrival nothing more can complete a sequence, so what is still held is taken as
  // it stands. Without this a final Esc would be missing from the result.
  if (reader.Deadline()) add(reader.Expire());
  return codes;
}

// The cases fall into three spans after the Esc. Within the wait the rest completes the key. Past
// it the Esc is given alone and the rest is swallowed, even when it comes in pieces itself. Much
// later the same bytes are typing: "Or" after 300 ms gives nothing, "O2" after 1200 ms gives O and
// 2.
TEST(KeyReader, ASequenceSplitAfterItsEscIsItsKeyWithinTheWaitAndNothingLater) {
  struct Case {
    const char* what;
    // Milliseconds since the start and the bytes that came then. In the case with pieces at 0, 60
    // and 100 the "[" does not restart the wait: the deadline stays at 100, so "[" is given there
    // and the "A" is dropped as late.
    std::vector<std::pair<int, std::string>> arrivals;
    std::vector<int32_t> codes;
  } cases[] = {
      {"whole", {{0, "\x1b[A"}}, {kUp}},
      {"the rest at once", {{0, "\x1b"}, {0, "[A"}}, {kUp}},
      {"the rest 50 ms later", {{0, "\x1b"}, {50, "[A"}}, {kUp}},
      {"the rest 80 ms later", {{0, "\x1b"}, {80, "[B"}}, {kDown}},
      {"the rest just inside the wait", {{0, "\x1b"}, {99, "OC"}}, {kRight}},
      {"cut after its parameters", {{0, "\x1b[1;"}, {60, "2D"}}, {kLeft}},
      {"cut twice", {{0, "\x1b"}, {30, "[1"}, {90, ";5A"}}, {kUp}},
      // Taken as it stands, Esc [ is Alt+[ (no key of the game's): only a
      // lone Esc is the Esc key.
      {"the wait runs from the Esc", {{0, "\x1b"}, {60, "["}, {100, "A"}}, {'['}},
      {"the rest at the deadline: Esc, rest dropped", {{0, "\x1b"}, {100, "[A"}}, {kEsc}},
      {"the rest 150 ms later", {{0, "\x1b"}, {150, "[1;2A"}}, {kEsc}},
      {"the rest 300 ms later", {{0, "\x1b"}, {300, "Or"}}, {kEsc}},
      {"cut after Esc O, the rest 300 ms later", {{0, "\x1bO"}, {300, "r"}}, {'O'}},
      {"the rest late and cut again",
       {{0, "\x1b"}, {200, "[1;"}, {260, "2B"}, {300, "1"}},
       {kEsc, '1'}},
      {"keys after a late rest count", {{0, "\x1b"}, {300, "[A12"}}, {kEsc, '1', '2'}},
      {"a key after a lone Esc counts", {{0, "\x1b"}, {300, "1"}}, {kEsc, '1'}},
      {"a second later it is typing", {{0, "\x1b"}, {1200, "O2"}}, {kEsc, 'O', '2'}},
      {"Alt+z", {{0, "\x1b"}, {50, "z"}}, {'z'}},
      {"keys before the Esc go at once", {{0, "1\x1b"}, {300, "2"}}, {'1', kEsc, '2'}},
      {"Esc Esc", {{0, "\x1b\x1b"}}, {kEsc, kEsc}},
  };
  for (const Case& c : cases) {
    // A new reader for each case: it carries held bytes, a late rest still to be dropped and a
    // wait that may have grown, all of which would leak into the next case.
    KeyReader reader(milliseconds(100));
    EXPECT_EQ(Arrive(reader, c.arrivals), c.codes) << c.what;
  }
}

// Deadline has a value only while something is held. The front end relies on that to know whether
// it must wake up and call Expire.
TEST(KeyReader, HoldsOnlyWhatMayStillBecomeASequence) {
  KeyReader reader(milliseconds(100));
  const ReaderClock::time_point t0{};
  EXPECT_EQ(reader.Add(Str("\x1b[A1"), t0), (std::vector<int32_t>{kUp, '1'}));
  EXPECT_FALSE(reader.Deadline());
  // The 2 is given at once and only the Esc is kept back, so keys typed before an Esc are not
  // delayed by it.
  EXPECT_EQ(reader.Add(Str("2\x1b"), t0), std::vector<int32_t>{'2'});
  // The deadline is the time handed to Add plus the wait.
  EXPECT_EQ(reader.Deadline(), t0 + milliseconds(100));
  EXPECT_EQ(reader.Expire(), std::vector<int32_t>{kEsc});
  EXPECT_FALSE(reader.Deadline());  // at the end of the input nothing is left to wait for
}

// Keys, Alt with keys, the terminal's reports and pasted text, each with a
// key before and after it, and the codes of the whole.
struct Whole {
  const char* what;
  // Laid out as the key 1, then what is tested from index 1 on, then the key 2 unless the Esc must
  // be last. The cut tests index into the string by these places, so a new entry has to keep to
  // them.
  std::string bytes;
  std::vector<int32_t> codes;
  bool sequence = true;  // what follows the first key is one sequence
};
// Inside the paste markers an arrow, an Esc and the start of a string sequence give nothing; only
// the end marker counts there. Literals are split before a 2 that follows \x07, since the hex
// escape would otherwise take the digit in.
const Whole kWholes[] = {
    {"Up", "1\x1b[A2", {'1', kUp, '2'}},
    {"Down in the other cursor mode", "1\x1bOB2", {'1', kDown, '2'}},
    {"Ctrl+Right", "1\x1b[1;5C2", {'1', kRight, '2'}},
    {"rxvt-unicode's Alt+Up", "1\x1b\x1b[A2", {'1', kUp, '2'}},
    {"rxvt-unicode's Alt+Up, other cursor mode", "1\x1b\x1bOA2", {'1', kUp, '2'}},
    {"mlterm's Alt+Up", "1\x1b\x1b[1;3A2", {'1', kUp, '2'}},
    {"Esc", "1\x1b", {'1', kEsc}, false},
    {"Alt+z", "1\x1bz2", {'1', 'z', '2'}, false},
    {"a colour answer",
     "1\x1b]4;17;rgb:1111/2222/2121\x07"
     "2",
     {'1', '2'}},
    {"a colour answer ended by ST", "1\x1b]4;17;rgb:1111/2222/2121\x1b\\2", {'1', '2'}},
    {"a DCS answer", "1\x1bP1$r0;1m\x1b\\2", {'1', '2'}},
    {"device attributes", "1\x1b[?64;1;2;6;22c2", {'1', '2'}},
    {"a cursor position", "1\x1b[12;40R2", {'1', '2'}},
    {"a paste", "1\x1b[200~12\rRz\x1b[A\x1b\x1b]x\x1b[201~2", {'1', '2'}},
};

// Adds the pieces all at the same instant, so no wait can run out between them, and then ends the
// input with Expire. With nothing held Expire has to add no codes, as for the plain Up entry.
std::vector<int32_t> AddAll(KeyReader& reader, const std::vector<std::string>& pieces,
                            ReaderClock::time_point at) {
  std::vector<int32_t> codes;
  for (const std::string& piece : pieces) {
    std::vector<int32_t> more = reader.Add(Str(piece), at);
    codes.insert(codes.end(), more.begin(), more.end());
  }
  std::vector<int32_t> more = reader.Expire();  // the end of the input
  codes.insert(codes.end(), more.begin(), more.end());
  return codes;
}

// How a read happens to cut the bytes must not show in the keys, as long as the rest comes within
// the wait.
TEST(KeyReader, AnyCutWithinTheWaitGivesTheKeysOfTheWhole) {
  for (const Whole& w : kWholes) {
    SCOPED_TRACE(w.what);
    KeyReader whole(milliseconds(100));
    // The uncut bytes are checked first; if they already give other codes, the comparisons of the
    // cuts below would say nothing about cutting.
    ASSERT_EQ(AddAll(whole, {w.bytes}, {}), w.codes);
    // Cut once at every byte, the rest at once and 60 ms later; and a byte
    // at a time.
    for (size_t cut = 1; cut < w.bytes.size(); ++cut) {
      // Both gaps are shorter than the 100 ms wait, so no cut may turn an arrow into Esc and loose
      // characters.
      for (int gap : {0, 60}) {
        KeyReader reader(milliseconds(100));
        const ReaderClock::time_point t0{};
        std::vector<int32_t> codes = reader.Add(Str(w.bytes.substr(0, cut)), t0);
        // This loop adds the rest without calling Expire, so a deadline that is too early would go
        // unnoticed. The front end would have acted on it, which is why it is checked here.
        if (auto due = reader.Deadline(); due && *due <= t0 + milliseconds(gap)) {
          ADD_FAILURE() << "held past its wait at cut " << cut;
        }
        std::vector<int32_t> more = AddAll(reader, {w.bytes.substr(cut)}, t0 + milliseconds(gap));
        codes.insert(codes.end(), more.begin(), more.end());
        EXPECT_EQ(codes, w.codes) << "cut at " << cut << ", the rest " << gap << " ms later";
      }
    }
    std::vector<std::string> bytes;
    // The arguments mean one copy of c, a string of a single byte.
    for (char c : w.bytes) bytes.emplace_back(1, c);
    KeyReader bytewise(milliseconds(100));
    EXPECT_EQ(AddAll(bytewise, bytes, {}), w.codes) << "a byte at a time";
  }
}

TEST(KeyReader, ALateRestGivesNoKeys) {
  // Cut at every byte, the rest 300 ms later, past the wait: the keys are
  // those of what came first, taken as it stood; the rest gives none but
  // the key after it. So a late Alt+arrow is never Esc and then the arrow,
  // and a late report never keys. (Cut after the first of Alt's two Escs,
  // the rest is a whole key of its own, Esc then the arrow, as if typed so:
  // after an Esc that suspends a game the arrows do nothing.)
  for (const Whole& w : kWholes) {
    // Esc alone has no rest, and Alt+z cut after its Esc is, when the z comes late, Esc and then a
    // typed z. There the rest does give a key, so the rule does not hold for them.
    if (!w.sequence) continue;
    SCOPED_TRACE(w.what);
    std::string tail = w.bytes.substr(w.bytes.size() - 1);
    // Starts after the Esc, or after the second one where index 2 is an Esc too, and stops while
    // at least one byte is left before the tail. For "1\x1b[A2" the cuts are 2 and 3: head "1\x1b"
    // with rest "[A" gives 1, Esc, 2, and head "1\x1b[" with rest "A" gives 1, [, 2.
    for (size_t cut = w.bytes[2] == '\x1b' ? 3 : 2; cut + 1 < w.bytes.size(); ++cut) {
      std::string head = w.bytes.substr(0, cut);
      KeyReader alone(milliseconds(100));
      // The expected codes come from a second reader that sees only the head and then the end of
      // the input, so they follow what a cut head means without a table for every cut.
      std::vector<int32_t> want = AddAll(alone, {head}, {});
      if (tail == "2") want.push_back('2');
      KeyReader reader(milliseconds(100));
      // The tail comes 1700 ms after the rest, long enough to count as a key of its own and not as
      // more of what is being dropped.
      std::vector<int32_t> got = Arrive(
          reader, {{0, head}, {300, w.bytes.substr(cut, w.bytes.size() - cut - 1)}, {2000, tail}});
      EXPECT_EQ(got, want) << "cut at " << cut;
    }
  }
}

// A late rest shows the reader how slow the link is, and it lengthens its wait for the next Esc.
// In the first case Esc at 0 and A at 300 leave the wait at 600 ms, so the sequences from 2000 to
// 2300 and from 4000 to 4300 are whole keys. The first one is still lost, as its Esc had gone out
// at 100.
TEST(KeyReader, OnALinkThatSplitsEveryByteTheWaitGrowsToItsGaps) {
  struct Case {
    const char* what;
    std::chrono::milliseconds wait;
    // In the case with 700 ms gaps the wait has grown to 1000 by the second Esc, at 3000. The "["
    // at 3700 is therefore held with it, but the deadline at 4000 passes before the "A" at 4400:
    // "[" is given and the "A" dropped.
    std::vector<std::pair<int, std::string>> arrivals;
    std::vector<int32_t> codes;
    // What Wait returns after the last arrival. It stays as it was after a rest in time, and a
    // starting wait above one second, such as 1500, is not cut down to the one-second bound.
    std::chrono::milliseconds grown;
  } cases[] = {
      // 150 ms between bytes: the first Up comes too late for its Esc;
      // after it every Up is Up.
      {"bytes 150 ms apart",
       milliseconds(100),
       {{0, "\x1b"},
        {150, "["},
        {300, "A"},
        {2000, "\x1b"},
        {2150, "["},
        {2300, "A"},
        {4000, "\x1b"},
        {4150, "O"},
        {4300, "B"}},
       {kEsc, kUp, kDown},
       milliseconds(600)},
      // The terminal's answer to the device attributes at the start, cut
      // the same way, teaches the reader before any key comes.
      {"a report first",
       milliseconds(100),
       {{0, "\x1b"},
        {150, "["},
        {300, "?"},
        {450, "6"},
        {600, "c"},
        {2000, "\x1b"},
        {2150, "["},
        {2300, "A"}},
       {kEsc, kUp},
       milliseconds(1000)},
      {"a quick rest does not lengthen it",
       milliseconds(100),
       {{0, "\x1b"}, {20, "[A"}},
       {kUp},
       milliseconds(100)},
      // Never longer than a second: gaps of 700 ms stay too late (Esc [
      // taken as it stands is Alt+[).
      {"gaps of 700 ms",
       milliseconds(100),
       {{0, "\x1b"},
        {700, "["},
        {1400, "A"},
        {3000, "\x1b"},
        {3700, "["},
        {4400, "A"},
        {6000, "1"}},
       {kEsc, '[', '1'},
       milliseconds(1000)},
      {"a longer ESCDELAY is the bound",
       milliseconds(1500),
       {{0, "\x1b"}, {2000, "[A"}},
       {kEsc},
       milliseconds(1500)},
  };
  for (const Case& c : cases) {
    KeyReader reader(c.wait);
    EXPECT_EQ(Arrive(reader, c.arrivals), c.codes) << c.what;
    EXPECT_EQ(reader.Wait(), c.grown) << c.what;
  }
}

// In a paste only the end marker matters, and it may itself be cut anywhere. Here its pieces come
// at 500 ms, 5 s and 9 s and it is still recognised.
TEST(KeyReader, PastedTextGivesNoKeysHoweverLongItTakes) {
  KeyReader reader(milliseconds(100));
  const ReaderClock::time_point t0{};
  EXPECT_EQ(reader.Add(Str("1\x1b[200~12\r"), t0), std::vector<int32_t>{'1'});
  EXPECT_FALSE(reader.Deadline());  // nothing to time out in a paste
  // This Esc may be the start of the end marker. It is kept without a deadline, since a timeout
  // would give it as the Esc key in the middle of pasted text.
  EXPECT_EQ(reader.Add(Str("zR\x1b"), t0 + milliseconds(500)), std::vector<int32_t>{});
  EXPECT_FALSE(reader.Deadline());
  EXPECT_EQ(reader.Add(Str("[20"), t0 + std::chrono::seconds(5)), std::vector<int32_t>{});
  // The "1~" completes the end marker, so the 2 after it is a typed key again and the last Esc is
  // held with a normal deadline, counted from this Add.
  EXPECT_EQ(reader.Add(Str("1~2\x1b"), t0 + std::chrono::seconds(9)), std::vector<int32_t>{'2'});
  EXPECT_EQ(reader.Deadline(), t0 + std::chrono::seconds(9) + milliseconds(100));
  // The start marker as a late rest still starts a paste.
  KeyReader late(milliseconds(100));
  // "[200~" comes 200 ms after the Esc was given up. Were it only dropped as a late rest, the 12
  // behind it would come out as keys; it has to open the paste all the same.
  EXPECT_EQ(Arrive(late, {{0, "\x1b"}, {300, "[200~12"}, {400, "\x1b[201~"}, {500, "2"}}),
            (std::vector<int32_t>{kEsc, '2'}));
}

// EscWait turns the variable's text into the wait. A null pointer, an empty text, a word and a
// negative number all give the default of 100 ms.
TEST(KeyReader, TheWaitIsEscdelayWhenSet) {
  EXPECT_EQ(EscWait(nullptr), milliseconds(100));
  EXPECT_EQ(EscWait(""), milliseconds(100));
  EXPECT_EQ(EscWait("25"), milliseconds(25));
  // Zero is a valid setting and must not be mistaken for a number that could not be read.
  EXPECT_EQ(EscWait("0"), milliseconds(0));
  EXPECT_EQ(EscWait("slow"), milliseconds(100));
  EXPECT_EQ(EscWait("-5"), milliseconds(100));
  // With a wait of 10 ms a rest after 20 ms is already late, so the arrow is lost and only Esc
  // remains.
  KeyReader quick(EscWait("10"));
  EXPECT_EQ(Arrive(quick, {{0, "\x1b"}, {20, "[A"}}), std::vector<int32_t>{kEsc});
}

// A key without a meaning has to be left out of the result, not put in as 0. An empty result
// passes, as the inner loops then have nothing to check.
TEST(KeyDecoder, NoKeyGivesZero) {
  // Goes past KEY_MAX because ncurses numbers the keys it knows only by extended terminfo names
  // from there on.
  for (uint32_t key = KEY_MIN; key <= KEY_MAX + 200; ++key) {
    RawKey k = Fn(key);
    for (int32_t code : DecodeKeys({&k, 1})) EXPECT_NE(code, 0) << key;
  }
  // Covers the control codes, Latin-1 and all of code page 437's characters, the highest of which
  // is U+266B.
  for (uint32_t ch = 0; ch < 0x3000; ++ch) {
    RawKey k = Ch(ch);
    for (int32_t code : DecodeKeys({&k, 1})) EXPECT_NE(code, 0) << ch;
  }
}

// ---- The game's clock ----

TEST(GameClock, AWaitResumesWhereItStoodWhenTheClockRunsAgain) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  const platform::Clock::time_point t0{seconds(1000)};
  GameClock clock;
  EXPECT_EQ(clock.Now(t0), t0);
  // The deadline is in game time, so only readings of clock.Now may be compared with it.
  auto deadline = clock.Now(t0) + seconds(1);  // a computer's one-second wait

  // 400 ms of the second are used up here and 600 ms remain for after the stop.
  clock.Stop(t0 + milliseconds(400));
  EXPECT_TRUE(clock.Stopped());
  clock.Stop(t0 + seconds(3));  // stopped already: no change
  // While stopped the clock shows the moment of the first Stop. Had the second call counted, this
  // would be t0 + 3 s.
  EXPECT_EQ(clock.Now(t0 + seconds(10)), t0 + milliseconds(400));

  clock.Run(t0 + seconds(10));
  EXPECT_FALSE(clock.Stopped());
  clock.Run(t0 + seconds(11));  // running already: no change
  // The stop lasted from 0.4 s to 10 s, which is 9.6 s. At 10.599 s the game's time is thus 0.999
  // s, and at 10.6 s it is exactly the deadline. Had the second Run moved the restart to 11 s, the
  // deadline would come a second later.
  EXPECT_LT(clock.Now(t0 + milliseconds(10'599)), deadline);
  EXPECT_EQ(clock.Now(t0 + milliseconds(10'600)), deadline);

  clock.Stop(t0 + seconds(20));  // a second stop adds up
  clock.Run(t0 + seconds(25));
  // 9.6 s and 5 s of standing still make 14.6 s, and 26 less 14.6 is 11.4.
  EXPECT_EQ(clock.Now(t0 + seconds(26)), t0 + milliseconds(11'400));
}

// ---- The title ----

TEST(Title, XtermFamilyGetsTheStandardSequenceAndTheTitleStack) {
  // The status-line strings are empty here, so the terminal's name alone decides. Variants after a
  // dash or a dot count as their family, as in screen.xterm-256color.
  for (const char* term : {"xterm", "xterm-256color", "xterm-direct", "tmux-256color", "screen",
                           "screen.xterm-256color", "rxvt-unicode-256color", "alacritty", "foot",
                           "st-256color", "xterm-kitty"}) {
    TitleSequences t = ChooseTitleSequences(term, "", "");
    EXPECT_EQ(t.begin, "\x1b]2;") << term;
    EXPECT_EQ(t.end, "\x07") << term;
    // Push saves the title on the terminal's own stack and pop brings it back, so the earlier
    // title can be restored without having to read it.
    EXPECT_EQ(t.push, "\x1b[22;0t") << term;
    EXPECT_EQ(t.pop, "\x1b[23;0t") << term;
  }
}

TEST(Title, OthersUseTheirStatusLineOrNothing) {
  // For a name outside the xterm family the two strings passed in are used as they are, before and
  // after the title's text. Nothing is known of a title stack there, so pop stays empty.
  TitleSequences withStatus = ChooseTitleSequences("sun-color", "\x1b]l", "\x1b\\");
  EXPECT_EQ(withStatus.begin, "\x1b]l");
  EXPECT_EQ(withStatus.end, "\x1b\\");
  EXPECT_TRUE(withStatus.pop.empty());
  // Sharing the first letters is not enough: stterm and xtermish must not pass for st and xterm.
  for (const char* term : {"linux", "vt100", "vt220", "dumb", "", "stterm", "xtermish", "ansi"})
    EXPECT_FALSE(ChooseTitleSequences(term, "", "").CanSet()) << term;
  // A start without an end cannot set a title, because the terminal would go on taking the text
  // that follows as part of it.
  EXPECT_FALSE(ChooseTitleSequences("linux", "\x1b]l", "").CanSet());
}

// ---- Colours ----

TEST(Colors, ModeFollowsWhatTheTerminalCanDo) {
  // The last two numbers are colours and pairs. At 256 colours the second flag decides between
  // Redefined and Sixteen, but it counts only with room above the first 16: with 8 or 16 colours
  // it changes nothing. The third flag gives Direct.
  struct Case {
    ColorCaps caps;
    ColorMode mode;
  } cases[] = {
      {{false, false, false, 0, 0}, ColorMode::None},
      {{true, false, false, 8, 64}, ColorMode::Eight},
      {{true, true, false, 8, 64}, ColorMode::Eight},  // the Linux console
      {{true, false, false, 16, 256}, ColorMode::Sixteen},
      {{true, false, false, 256, 65536}, ColorMode::Sixteen},   // tmux-256color
      {{true, true, false, 256, 65536}, ColorMode::Redefined},  // xterm-256color
      {{true, true, false, 16, 256}, ColorMode::Sixteen},       // no room above the first 16
      {{true, false, true, 1 << 24, 65536}, ColorMode::Direct},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseColorMode(c.caps), c.mode) << c.caps.colors << " colours";
}

TEST(Colors, PaletteLandsOnTheRightTerminalColours) {
  // Palette order: black, blue, green, cyan, red, magenta, brown, grey.
  const int base[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                       COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  for (int i = 0; i < 16; ++i) {
    CursesColor sixteen = MapColor(i, ColorMode::Sixteen);
    // The low three bits choose the hue through the table and bit 8 the bright half. Yellow, 14,
    // is base[6], COLOR_YELLOW or 3, plus 8: terminal colour 11.
    EXPECT_EQ(sixteen.number, base[i & 7] + (i & 8)) << i;
    EXPECT_FALSE(sixteen.bold);
    CursesColor eight = MapColor(i, ColorMode::Eight);
    EXPECT_EQ(eight.number, base[i & 7]) << i;
    // With eight colours the bright half has no numbers of its own, so bold stands for it: 12 is
    // red with bold and 4 is red without.
    EXPECT_EQ(eight.bold, i >= 8) << i;
    // The own entries lie above the terminal's first 16 and keep the palette's order, with no
    // reordering through the table.
    EXPECT_EQ(MapColor(i, ColorMode::Redefined).number, kFirstOwnColor + i);
  }
}

TEST(Colors, DirectColoursAreThePaletteRgb) {
  // In this mode the number is the colour itself, red in the top byte, then green, then blue.
  EXPECT_EQ(MapColor(14, ColorMode::Direct).number, 0xFFFF55);
  EXPECT_EQ(MapColor(6, ColorMode::Direct).number, 0xAA5500);
  EXPECT_EQ(MapColor(15, ColorMode::Direct).number, 0xFFFFFF);
  // Black and blue stay clear of the numbers terminals take as indexed.
  EXPECT_EQ(MapColor(0, ColorMode::Direct).number, 0x000100);
  // Blue would be 0x0000AA, 170, which is below 256. One step of green lifts it to 0x0001AA, 426,
  // a difference too small to see.
  EXPECT_EQ(MapColor(1, ColorMode::Direct).number, 0x0001AA);
  std::set<int> seen;
  for (int i = 0; i < 16; ++i) {
    int n = MapColor(i, ColorMode::Direct).number;
    EXPECT_GE(n, 256);
    // The insert fails on a number already in the set, so this also shows that lifting the dark
    // colours has not made two of the sixteen the same.
    EXPECT_TRUE(seen.insert(n).second) << i;
  }
}

// ---- The palette probe ----

// The answers of a terminal to the probe's questions: each own entry as
// xterm gives it back (16 bits a channel, ended as the question was), or
// another colour for one entry.
std::string Answers(int wrongEntry = -1, const char* end = "\a") {
  std::string text;
  char entry[64];
  for (int i = 0; i < 16; ++i) {
    palette::Rgb c = palette::kRgb[static_cast<size_t>(i)];
    // wrongEntry is a terminal colour number such as 17, not a palette index, so the default of -1
    // matches no entry.
    if (kFirstOwnColor + i == wrongEntry) c = {0, 0, 95};  // the 256-colour cube's
    // Writing each 8-bit channel twice gives the same shade in 16 bits: 0x55 becomes 5555.
    std::snprintf(entry, sizeof entry, "\033]4;%d;rgb:%02x%02x/%02x%02x/%02x%02x%s",
                  kFirstOwnColor + i, c.r, c.r, c.g, c.g, c.b, c.b, end);
    text += entry;
  }
  return text;
}

TEST(PaletteProbe, AnswersAreReadHoweverCutAndTypedKeysAreKept) {
  // The answer to the device attributes question is what ends the probe: Done turns true with it,
  // whether or not any colours came before. A terminal that ignores the colour questions therefore
  // does not leave the probe waiting for them.
  const std::string da1 = "\033[?64;1;2;6;22c";
  struct Case {
    const char* name;
    std::string input;
    // Honoured needs all sixteen entries to come back in the palette's colours; one wrong entry is
    // enough to make it false. It does not depend on Done.
    bool done, honoured;
    // The bytes that belong to no answer, in the order they came, so that keys typed during the
    // probe are not lost. In the row with keys around the answers, the lone Esc before the device
    // attributes is kept while the answer is taken out. Octal escapes end after three digits, so
    // "\0332" is Esc and then 2.
    std::string kept;
  } cases[] = {
      {"xterm", Answers() + da1, true, true, ""},
      {"xterm, ended by ST", Answers(-1, "\033\\") + da1, true, true, ""},
      {"every colour, no DA1 yet", Answers(), false, true, ""},
      {"one entry left as the cube's", Answers(17) + da1, true, false, ""},
      {"only DA1 (Konsole, mosh)", da1, true, false, ""},
      {"nothing", "", false, false, ""},
      {"keys around the answers", "1z\033[A" + Answers() + "\033" + da1 + "2\r", true, true,
       "1z\033[A\0332\r"},
      {"Alt+Up and an Alt+] typed", "\033\033[A\033]x" + da1, true, false, "\033\033[A\033]x"},
      {"a key's Esc [ c is no DA1", std::string("\033[c\033[1;5A"), false, false,
       "\033[c\033[1;5A"},
      {"an unfinished answer at the end", "\033]4;16;rgb:00", false, false, "\033]4;16;rgb:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole, cut once at every byte, and a byte at a time.
    std::vector<std::vector<std::string>> ways = {{c.input}};
    // An empty input has no cuts, and its list of single bytes is empty too, so that way checks a
    // reader to which nothing was ever added.
    for (size_t cut = 1; cut < c.input.size(); ++cut)
      ways.push_back({c.input.substr(0, cut), c.input.substr(cut)});
    std::vector<std::string> bytes;
    for (char ch : c.input) bytes.emplace_back(1, ch);
    ways.push_back(bytes);
    for (const auto& pieces : ways) {
      // Replies gather over calls to Add, so each way of cutting starts from a new object.
      ProbeReplies replies;
      for (const std::string& piece : pieces) replies.Add(piece);
      ASSERT_EQ(replies.Done(), c.done) << pieces.size() << " pieces";
      ASSERT_EQ(replies.Honoured(), c.honoured) << pieces.size() << " pieces";
      ASSERT_EQ(replies.TakeKept(), c.kept) << pieces.size() << " pieces";
    }
  }
}

TEST(PaletteProbe, TheDeviceAttributesInPiecesShowALinkThatCutsThem) {
  using std::chrono::milliseconds;
  const ProbeReplies::Clock::time_point t0{};
  ProbeReplies whole;
  // The answer came in one piece, so its span is zero; the 30 ms before it arrived do not count.
  whole.Add("1\033[?6c", t0 + milliseconds(30));
  EXPECT_EQ(whole.AnswerSpan(), milliseconds(0));
  ProbeReplies cut;
  // The colour answers share this piece with the first two bytes of the device attributes. The
  // span is measured for the latter only, from its first byte here to its final c at 450 ms, and
  // is not the largest single gap of 300.
  cut.Add(Answers() + "\033[", t0);
  cut.Add("?6", t0 + milliseconds(150));
  cut.Add("c", t0 + milliseconds(450));
  EXPECT_TRUE(cut.Done());
  EXPECT_EQ(cut.AnswerSpan(), milliseconds(450));
}

// Each channel has one to four hex digits and is scaled by the largest value of its own width. So
// a is 10/15 of 255, or 170, and aab is 2731/4095 of 255, again 170. Cutting off or padding digits
// would not treat the widths alike.
TEST(PaletteProbe, ColourSpecsScaleEveryWidth) {
  struct Case {
    const char* value;
    std::optional<std::array<int, 3>> rgb;
  } cases[] = {
      {"rgb:aaaa/5555/ffff", std::array{170, 85, 255}},
      {"rgb:aa/55/ff", std::array{170, 85, 255}},
      {"rgb:a/5/f", std::array{170, 85, 255}},
      {"rgb:aab/556/fff", std::array{170, 85, 255}},
      {"rgb:0/00/000", std::array{0, 0, 0}},
      {"rgb:aaaaa/00/00", std::nullopt},
      {"rgb:aa/55", std::nullopt},
      {"rgb:aa/55/ff/00", std::nullopt},
      {"rgb:aa//ff", std::nullopt},
      {"rgb:ag/00/00", std::nullopt},
      {"#aa55ff", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<palette::Rgb> got = ParseColorValue(c.value);
    ASSERT_EQ(got.has_value(), c.rgb.has_value()) << c.value;
    if (got) {
      // Reached only when both sides hold a value, as the check above has shown. The extra
      // parentheses keep the comma in the array's type from splitting the macro's arguments.
      EXPECT_EQ((std::array<int, 3>{got->r, got->g, got->b}), *c.rgb) << c.value;
    }
  }
}

TEST(PaletteProbe, PutsBackOnlyItsOwnEntries) {
  std::string reset = ResetOwnColorsBytes();
  // The entries are listed one by one because this sequence without numbers resets the whole
  // palette, also colours the user had changed.
  EXPECT_EQ(reset, "\033]104;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30;31\a");
  // What is set is what is asked for and what is put back.
  ProbeReplies replies;
  std::string set = SetOwnColorsBytes();
  // Walks over the set sequences one at a time and feeds each, its closing BEL included, to the
  // probe as if the terminal had sent it back. If the setting and checking sides used different
  // colours or entries, Honoured would stay false.
  for (size_t at = 0; (at = set.find("\033]4;", at)) != std::string::npos; ++at) {
    size_t end = set.find('\a', at);
    replies.Add(set.substr(at, end + 1 - at));
  }
  EXPECT_TRUE(replies.Honoured());
  // Ten characters are the whole first question and the Esc of the next, which shows that entry
  // 17's question follows with nothing between.
  EXPECT_EQ(QueryOwnColorsBytes().substr(0, 10), "\033]4;16;?\a\033");
  EXPECT_TRUE(QueryOwnColorsBytes().ends_with("\033]4;31;?\a"));
}

// ---- The too-small message ----

TEST(SizeMessage, ATerminalTooLargeForCursesIsNamedWithItsSize) {
  // 1000 x 1000 is still within the upper limit, so it gets the ordinary wording. It lacks neither
  // columns nor rows, so no advice on enlarging the window follows.
  EXPECT_EQ(SizeMessage(1000, 1000),
            "ZAVRO Othello needs a terminal of at least 80 x 25; this one is 1000 x 1000.");
  // One side over the limit is enough for the other wording. In the next check, 1001 x 10 is both
  // too wide and too low, and being too large takes precedence.
  EXPECT_EQ(SizeMessage(80, 32768),
            "ZAVRO Othello can use a terminal of at most 1000 x 1000; this one is 80 x 32768.");
  EXPECT_EQ(SizeMessage(1001, 10),
            "ZAVRO Othello can use a terminal of at most 1000 x 1000; this one is 1001 x 10.");
}

TEST(SizeMessage, NamesBothSizesAndWrapsAtSpaces) {
  // The advice is the difference to 80 x 25: 80 less 60 is 20 columns and 25 less 20 is 5 rows.
  std::string message = SizeMessage(60, 20);
  EXPECT_EQ(message,
            "ZAVRO Othello needs a terminal of at least 80 x 25; this one is 60 x 20. Make the "
            "window 20 columns wider and 5 rows taller, or its font smaller.");
  // A side that is large enough is left out of the advice, and a difference of one takes the
  // singular.
  EXPECT_TRUE(SizeMessage(80, 24).ends_with(
      "this one is 80 x 24. Make the window 1 row taller, or its font smaller."));
  EXPECT_TRUE(SizeMessage(79, 40).ends_with(
      "this one is 79 x 40. Make the window 1 column wider, or its font smaller."));
  // Widths 1 and 5 are narrower than some of the words, so those are cut inside; from 12 on the
  // breaks fall only at spaces.
  for (int width : {1, 5, 12, 40, 60, 79, 200}) {
    std::vector<std::string> lines = WrapWords(message, width);
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(static_cast<int>(line.size()), width) << line;
      EXPECT_FALSE(line.empty());
      if (width >= 12) {  // every word fits: the lines put back are the text
        if (!joined.empty()) joined += ' ';
        joined += line;
      }
    }
    // For the narrow widths the pieces of a cut word would be joined with spaces in the middle, so
    // only the wider ones can be compared with the text.
    if (width >= 12) {
      EXPECT_EQ(joined, message) << width;
    }
  }
  EXPECT_EQ(WrapWords(message, 200).size(), 1u);
  // A word longer than the line is cut into full lines, with what remains on the last: 3, 3 and 2
  // letters.
  EXPECT_EQ(WrapWords("abcdefgh", 3), (std::vector<std::string>{"abc", "def", "gh"}));
  // At width 0 no line can hold even one character, so the result is no lines at all.
  EXPECT_TRUE(WrapWords(message, 0).empty());
}

}  // namespace
