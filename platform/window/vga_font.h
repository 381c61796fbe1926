// The 8 x 16 code page 437 font, embedded at build time from the console
// font named by the CMake cache variable ZAVRO_FONT.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "platform/window/psf_font.h"

namespace window {

extern const GlyphBits kVgaGlyphs;
// The font's Unicode table, sorted by code point.
extern const std::span<const UnicodeGlyph> kVgaUnicode;

// The code page 437 code whose glyph shows code point cp, if the font has one.
std::optional<uint8_t> Cp437FromUnicode(char32_t cp);

// The code point of the UTF-8 sequence at text[i], moving i past the bytes
// it took; nothing for a stray byte or a sequence cut short or broken (i
// then moves past the bytes that belonged to it).
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& i);

}  // namespace window
