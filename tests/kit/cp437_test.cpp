// Code page 437 and Unicode, both ways, and UTF-8.
#include "platform/kit/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "platform/kit/utf8.h"

using namespace kit;

namespace {

TEST(Cp437, CodesTheGameDrawsMapToTheirGlyphs) {
  // Code 0 is expected as a space, the same character as code 32, so it is the one code that
  // cannot be mapped back. Code 127 is a drawn glyph and not a control code.
  struct Case {
    uint8_t code;
    char32_t unicode;
  } cases[] = {
      {1, 0x263A},   {2, 0x263B},   {249, 0x2219}, {179, 0x2502}, {182, 0x2562}, {186, 0x2551},
      {187, 0x2557}, {188, 0x255D}, {196, 0x2500}, {197, 0x253C}, {199, 0x255F}, {200, 0x255A},
      {201, 0x2554}, {205, 0x2550}, {206, 0x256C}, {207, 0x2567}, {209, 0x2564}, {0, 0x0020},
      {127, 0x2302}, {176, 0x2591}, {219, 0x2588}, {223, 0x2580}, {130, 0x00E9}, {255, 0x00A0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode) << "code " << int(c.code);
  // Printable ASCII maps to itself. The loop stops before 127, which has its own glyph.
  for (int code = 32; code < 127; ++code)
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(code)), static_cast<char32_t>(code));
}

// Every code is its own character, one cell wide, and the upper half maps
// back: a typo in the table shows up as a duplicate or a wide character.
TEST(Cp437, TableIsOneToOneAndSingleWidth) {
  const char* old = std::setlocale(LC_CTYPE, nullptr);
  // Copied into a string because the next setlocale call may overwrite the text that the pointer
  // refers to.
  std::string saved = old ? old : "C";
  // wcwidth depends on the locale. Without a UTF-8 one it could report -1 for characters that are
  // fine.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::set<char32_t> seen;
  // Starts at 1: code 0 gives the same space as code 32 and would be reported as a duplicate.
  for (int code = 1; code < 256; ++code) {
    char32_t u = Cp437ToUnicode(static_cast<uint8_t>(code));
    EXPECT_TRUE(seen.insert(u).second) << "code " << code << " repeats U+" << std::hex << int(u);
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(u)), 1) << "code " << code;
    EXPECT_EQ(Cp437FromUnicode(u), code);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(Cp437, FromUnicode) {
  EXPECT_EQ(Cp437FromUnicode(U' '), 32);  // never 0, which is shown blank too
  EXPECT_EQ(Cp437FromUnicode(U'A'), 65);
  EXPECT_EQ(Cp437FromUnicode(U'\u263A'), 1);
  EXPECT_EQ(Cp437FromUnicode(U'\u2302'), 127);
  EXPECT_EQ(Cp437FromUnicode(U'\u00E9'), 130);
  // Control characters have no code, although codes 1, 27 and 127 exist: those stand for glyphs
  // with Unicode values of their own, as U+2302 for 127.
  for (char32_t ch : {U'\0', U'\x01', U'\x1B', U'\x7F', U'\u4E00', U'\U0001F600'})
    EXPECT_EQ(Cp437FromUnicode(ch), std::nullopt) << std::hex << int(ch);
}

TEST(Cp437, FromUtf8) {
  using V = std::vector<uint8_t>;
  // Input that cannot be mapped is dropped without a substitute, and reading goes on after it. A
  // broken sequence loses only its own bytes, so the x behind a lone 0xC3 survives.
  EXPECT_EQ(Cp437FromUtf8("az!"), (V{97, 122, 33}));
  EXPECT_EQ(Cp437FromUtf8("\xC3\xA9"), V{130});       // e acute
  EXPECT_EQ(Cp437FromUtf8("\xE2\x98\xBA"), V{1});     // smiling face
  EXPECT_EQ(Cp437FromUtf8("\xE2\x94\x82"), V{179});   // box drawing vertical
  EXPECT_EQ(Cp437FromUtf8("\xF0\x9F\x98\x80"), V{});  // not in the code page
  EXPECT_EQ(Cp437FromUtf8("\xC3"), V{});              // cut short
  EXPECT_EQ(Cp437FromUtf8("\x80x"), V{'x'});          // stray byte
  EXPECT_EQ(Cp437FromUtf8("\xC3x"), V{'x'});          // broken sequence
  EXPECT_EQ(Cp437FromUtf8("\x01\x7F"), V{});          // control codes
}

TEST(Utf8, NextCodePointMovesPastWhatItRead) {
  struct Case {
    std::string_view text;
    std::optional<char32_t> cp;
    size_t next;
  } cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9", U'\u00E9', 2},
      {"\xE2\x98\xBA", U'\u263A', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\x80", std::nullopt, 1},
      {"\xE2\x98", std::nullopt, 2},
      {"\xE2x", std::nullopt, 1},
      {"\xFF", std::nullopt, 1},
      // The largest and smallest of each length, and the code points around
      // the surrogates.
      {"\x7F", U'\x7F', 1},
      {"\xC2\x80", U'\u0080', 2},
      {"\xDF\xBF", U'\u07FF', 2},
      {"\xE0\xA0\x80", U'\u0800', 3},
      {"\xED\x9F\xBF", U'\uD7FF', 3},
      {"\xEE\x80\x80", U'\uE000', 3},
      {"\xEF\xBF\xBF", U'\uFFFF', 3},
      {"\xF0\x90\x80\x80", U'\U00010000', 4},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      // Overlong forms, each a whole sequence that gives nothing.
      {"\xC0\xB1", std::nullopt, 2},
      {"\xC1\xBF", std::nullopt, 2},
      {"\xE0\x80\xB1", std::nullopt, 3},
      {"\xE0\x9F\xBF", std::nullopt, 3},
      {"\xF0\x80\x80\xB1", std::nullopt, 4},
      {"\xF0\x8F\xBF\xBF", std::nullopt, 4},
      // Surrogates, and past U+10FFFF.
      {"\xED\xA0\x80", std::nullopt, 3},
      {"\xED\xBF\xBF", std::nullopt, 3},
      {"\xF4\x90\x80\x80", std::nullopt, 4},
      {"\xF7\xBF\xBF\xBF", std::nullopt, 4},
  };
  for (const Case& c : cases) {
    size_t i = 0;
    EXPECT_EQ(NextCodePoint(c.text, i), c.cp) << c.text;
    EXPECT_EQ(i, c.next) << c.text;
    if (!c.cp) continue;
    std::string written;
    AppendUtf8(written, *c.cp);
    EXPECT_EQ(written, c.text);
  }
}

TEST(Utf8, EveryGlyphWrittenReadsBackAsItself) {
  for (int code = 0; code < 256; ++code) {
    char32_t u = Cp437ToUnicode(static_cast<uint8_t>(code));
    std::string text;
    AppendUtf8(text, u);
    size_t i = 0;
    EXPECT_EQ(NextCodePoint(text, i), u) << "code " << code;
    // Also shows that no bytes were left unread.
    EXPECT_EQ(i, text.size()) << "code " << code;
  }
}

}  // namespace
