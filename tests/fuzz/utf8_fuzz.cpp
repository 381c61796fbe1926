// UTF-8 from any bytes: each step moves on, and each code point read is a
// character (no surrogate, none past U+10FFFF) whose shortest form is
// exactly the bytes it was read from; and any character written reads back
// as itself.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kit/utf8.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (size_t i = 0; i < text.size();) {
    size_t start = i;
    std::optional<char32_t> cp = kit::NextCodePoint(text, i);
    FUZZ_CHECK(i > start && i <= text.size() && i - start <= 4);
    if (!cp) continue;
    FUZZ_CHECK(*cp <= 0x10FFFF && (*cp < 0xD800 || *cp > 0xDFFF));
    std::string written;
    kit::AppendUtf8(written, *cp);
    FUZZ_CHECK(written == text.substr(start, i - start));
  }
  // The same bytes as code points, four at a time.
  for (size_t k = 0; k + 4 <= size; k += 4) {
    uint32_t value;
    std::memcpy(&value, data + k, 4);
    char32_t cp = value % 0x110000;
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string written;
    kit::AppendUtf8(written, cp);
    size_t i = 0;
    FUZZ_CHECK(kit::NextCodePoint(written, i) == cp);
    FUZZ_CHECK(i == written.size());
  }
  return 0;
}
