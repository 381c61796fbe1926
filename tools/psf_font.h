// A reader for PSF1 console fonts: the 8-pixel-wide bitmap fonts of the
// Linux console. A PSF1 file is a 4-byte header (magic 0x36 0x04, a mode
// byte, the glyph height in bytes), the glyphs one byte per pixel row with
// the leftmost pixel in the top bit, and, when the mode says so, a table that
// lists the Unicode code points each glyph shows.
//
// The build takes the 8 x 16 code page 437 font of the window and web
// versions from such a file and embeds what this reader returns.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/kit/vga_font.h"

namespace tools {

// One entry of a font's Unicode table: the glyph that shows code point cp.
struct UnicodeGlyph {
  char32_t cp;
  uint8_t glyph;
  friend bool operator==(const UnicodeGlyph&, const UnicodeGlyph&) = default;
};

struct PsfFont {
  kit::GlyphBits glyphs{};
  // Sorted by code point, one entry per code point (the first glyph that
  // lists it wins). Empty when the file has no table. Sequences of several
  // code points for one glyph are left out.
  std::vector<UnicodeGlyph> unicode;
};

struct PsfResult {
  bool ok = false;
  std::string error;  // what is wrong with the data, when !ok
  PsfFont font;
};

// Reads a PSF1 font of exactly 256 glyphs of 8 x 16 pixels from the
// uncompressed file contents.
PsfResult ReadPsf1(std::span<const uint8_t> data);

// Why the font's Unicode table says its glyphs are not code page 437's: the
// first character of code page 437 (codes 1 to 255) that the table shows at
// another glyph. Empty when the table agrees, or when there is no table.
std::string NotCodePage437(const PsfFont& font);

}  // namespace tools
