/*
 * Converts between UTF-8 bytes and code points by shifts and masks: the lead byte fixes the
 * length, and each continuation byte carries six bits.
 */
#include "platform/kit/utf8.h"

namespace kit {

// i must be below text.size(), since text[i] is read unchecked. It moves on by at least one byte
// even on failure, so a loop over the text ends.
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
    // The byte that breaks a sequence is left for the next call: E2 41 fails with i on the 41.
    if ((c & 0xC0) != 0x80) break;
    cp = (cp << 6) | (c & 0x3F);
  }
  i += k;
  if (k <= extra) return std::nullopt;  // cut short
  // Each code point has one form, the shortest; surrogates and what lies
  // past U+10FFFF are no characters.
  constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra]) return std::nullopt;
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return std::nullopt;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC, for example, becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace kit
