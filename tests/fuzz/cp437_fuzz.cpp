// Code page 437 and Unicode, from any bytes: the UTF-8 text they make gives
// codes whose glyphs give the same codes back, and any code point that has a
// code shows as that code's glyph.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/kit/cp437.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // No more codes than bytes, and each code's glyph is that code's (code 0
  // is shown blank, as the space).
  auto codes = kit::Cp437FromUtf8(text);
  FUZZ_CHECK(codes.size() <= size);
  for (uint8_t code : codes) {
    auto back = kit::Cp437FromUnicode(kit::Cp437ToUnicode(code));
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(*back == (code == 0 ? ' ' : code));
  }
  // The same bytes as code points, four at a time.
  for (size_t i = 0; i + 4 <= size; i += 4) {
    uint32_t cp;
    std::memcpy(&cp, data + i, 4);
    if (auto code = kit::Cp437FromUnicode(static_cast<char32_t>(cp))) {
      FUZZ_CHECK(*code != 0);
      FUZZ_CHECK(kit::Cp437ToUnicode(*code) == static_cast<char32_t>(cp));
    }
  }
  return 0;
}
