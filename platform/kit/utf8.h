// UTF-8: reading text one code point at a time, and writing code points.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The code point of the UTF-8 sequence at text[i], moving i past the bytes
// it took; nothing for a stray byte, a sequence cut short or broken, an
// overlong form (C0 B1 is no '1'), a surrogate or a code point past
// U+10FFFF (i then moves past the bytes that belonged to it).
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& i);

// Appends the UTF-8 bytes of the code point cp (at most U+10FFFF) to out.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace kit
