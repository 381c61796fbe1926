// The PSF reader from any bytes: it reads a font or says why not, never
// reads past the data; a font it reads has the file's glyphs and a table
// sorted by code point with each code point once, and the code page 437
// check of any such font says either nothing or why.
#include <algorithm>
#include <cstdint>
#include <span>

#include "tests/fuzz/fuzz_check.h"
#include "tools/psf_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tools::PsfResult r = tools::ReadPsf1(std::span<const uint8_t>(data, size));
  if (!r.ok) {
    FUZZ_CHECK(!r.error.empty());
    return 0;
  }
  FUZZ_CHECK(r.error.empty());
  constexpr size_t kHeader = 4;
  FUZZ_CHECK(size >= kHeader + kit::kGlyphBytes);
  FUZZ_CHECK(std::equal(r.font.glyphs.begin(), r.font.glyphs.end(), data + kHeader));
  const auto& u = r.font.unicode;
  for (size_t k = 1; k < u.size(); ++k) FUZZ_CHECK(u[k - 1].cp < u[k].cp);
  for (const auto& entry : u) FUZZ_CHECK(entry.cp <= 0xFFFF);
  std::string why = tools::NotCodePage437(r.font);
  FUZZ_CHECK(why.empty() || why.find("not a code page 437 font") != std::string::npos);
  return 0;
}
