// The 8 x 16 code page 437 font, embedded at build time from the console
// font named by the CMake cache variable ZAVRO_FONT.
#pragma once

#include <optional>
#include <span>

#include "platform/window/psf_font.h"

namespace window {

extern const GlyphBits kVgaGlyphs;
// The font's Unicode table, sorted by code point.
extern const std::span<const UnicodeGlyph> kVgaUnicode;

// The code page 437 code whose glyph shows code point cp, if the font has one.
std::optional<uint8_t> Cp437FromUnicode(char32_t cp);

}  // namespace window
