// Code page 437, the character set of the text screen, and Unicode: one
// table for every front end, the tools and the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kit {

// The Unicode character of each code page 437 code. Code 0 is shown blank,
// as a space; the control codes 1-31 and 127 are their glyphs (1 is U+263A).
char32_t Cp437ToUnicode(uint8_t code);

// The code whose glyph shows a Unicode character, if there is one (a space
// is 32, never 0).
std::optional<uint8_t> Cp437FromUnicode(char32_t ch);

// The codes of UTF-8 text, one per character that has one; stray bytes and
// broken sequences give nothing.
std::vector<uint8_t> Cp437FromUtf8(std::string_view text);

}  // namespace kit
