/*
 * Converts between text encodings for the font: UTF-8 bytes to code points, and code points to
 * glyph codes by a search of the font's table.
 */
#include "platform/window/vga_font.h"

#include <algorithm>

namespace window {

std::optional<uint8_t> Cp437FromUnicode(char32_t cp) {
  // The binary search needs the table's sort order. It stops at the first entry not below cp,
  // which may be a higher one or the end, hence the test that follows.
  auto it = std::lower_bound(kVgaUnicode.begin(), kVgaUnicode.end(), cp,
                             [](const UnicodeGlyph& u, char32_t c) { return u.cp < c; });
  if (it == kVgaUnicode.end() || it->cp != cp) return std::nullopt;
  return it->glyph;
}

// i must be below text.size() on entry, as text[i] is read unchecked. Each call moves i by at
// least one, so a loop over broken text still ends. For E2 96 88, the lead byte gives 2 and extra
// 2, then cp becomes 0x96 and finally 0x2588.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& i) {
  auto b = static_cast<unsigned char>(text[i]);
  size_t extra;
  char32_t cp;
  if (b < 0x80) {
    extra = 0, cp = b;
  } else if ((b & 0xE0) == 0xC0) {
    extra = 1, cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2, cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3, cp = b & 0x07;
  } else {
    ++i;  // a stray byte
    return std::nullopt;
  }
  size_t k = 1;
  for (; k <= extra && i + k < text.size(); ++k) {
    auto c = static_cast<unsigned char>(text[i + k]);
    // A byte that does not continue the sequence is left unread, so the next call starts with it.
    if ((c & 0xC0) != 0x80) break;
    cp = (cp << 6) | (c & 0x3F);
  }
  i += k;
  if (k <= extra) return std::nullopt;  // cut short
  return cp;
}

}  // namespace window
