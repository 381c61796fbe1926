// The 8 x 16 code page 437 font: 256 glyphs of 8 x 16 pixels, embedded at
// build time (by tools/font_embed.cpp) from the console font named by the
// CMake cache variable ZAVRO_FONT.
#pragma once

#include <array>
#include <cstdint>

namespace kit {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kGlyphCount = 256;
constexpr int kGlyphBytes = kGlyphCount * kGlyphHeight;  // 4096

// Glyph g's pixel row y is glyphs[g * 16 + y]; bit 7 is the leftmost pixel.
using GlyphBits = std::array<uint8_t, kGlyphBytes>;

extern const GlyphBits kVgaGlyphs;

}  // namespace kit
