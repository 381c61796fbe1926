#include "platform/kit/utf8.h"

namespace kit {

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
    if ((c & 0xC0) != 0x80) break;
    cp = (cp << 6) | (c & 0x3F);
  }
  i += k;
  if (k <= extra) return std::nullopt;  // cut short
  return cp;
}

}  // namespace kit
