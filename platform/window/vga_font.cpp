#include "platform/window/vga_font.h"

#include <algorithm>

namespace window {

std::optional<uint8_t> Cp437FromUnicode(char32_t cp) {
  auto it = std::lower_bound(kVgaUnicode.begin(), kVgaUnicode.end(), cp,
                             [](const UnicodeGlyph& u, char32_t c) { return u.cp < c; });
  if (it == kVgaUnicode.end() || it->cp != cp) return std::nullopt;
  return it->glyph;
}

}  // namespace window
