// The Linux virtual console: its font has only the glyphs it was made with
// (256 or 512), and the console draws any other character as the font's
// replacement glyph. Where the terminal is such a console, the screen's
// characters are chosen from what its font has.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace platform::terminal {

// A console font's Unicode map: the glyph (font position) that shows each
// character it knows.
struct ConsoleFont {
  std::unordered_map<char32_t, uint16_t> glyphOf;

  // Whether the font shows this character with a glyph of its own (not the
  // replacement glyph that stands for every unknown character).
  bool Shows(char32_t ch) const;
  std::optional<uint16_t> GlyphOf(char32_t ch) const;
};

// Whether fd is a Linux virtual console (it answers the keyboard-type
// request, which no pseudo-terminal does).
bool IsLinuxConsole(int fd);

// The Unicode map of the console's current font; nothing where fd is no
// console or the map cannot be read.
std::optional<ConsoleFont> ReadConsoleFont(int fd);

// The character to draw for each code page 437 code with this font: the
// code's own character where the font has it, otherwise a stand-in it has
// (a single line for a double one, a plain ASCII character at the end). The
// two discs (1 and 2) and the legal-move dot (249) always get three
// different glyphs, the hollow disc a hollow stand-in and the filled one a
// filled stand-in, so that they differ by shape also where the console
// cannot show bright colours.
std::array<char32_t, 256> ChooseStandIns(const ConsoleFont& font);

// The full block (code 219) when the font has one: the cursor is drawn with
// it in the cell's own colour on the Linux console.
constexpr char32_t kFullBlock = 0x2588;

}  // namespace platform::terminal
