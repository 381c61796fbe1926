/*
 * Checks the raw bytes of a PSF1 font against the one size accepted here, copies out the glyph
 * bits and turns the Unicode table into a list sorted by code point. A second function compares
 * that list with code page 437. Reading stops at the first problem, and the error goes out in a
 * fresh result, so a half-filled font never reaches the caller. The comparison is a binary search,
 * so it relies on the order the reader leaves behind.
 */
#include "tools/psf_font.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/kit/cp437.h"

namespace tools {

using kit::kGlyphBytes;
using kit::kGlyphCount;
using kit::kGlyphHeight;

namespace {

constexpr uint8_t kMagic0 = 0x36;
constexpr uint8_t kMagic1 = 0x04;
constexpr uint8_t kMode512 = 0x01;     // 512 glyphs instead of 256
constexpr uint8_t kModeHasTab = 0x02;  // a Unicode table follows the glyphs
constexpr uint8_t kModeSeq = 0x04;     // the table may hold sequences
constexpr uint16_t kSeparator = 0xFFFF;
constexpr uint16_t kStartSeq = 0xFFFE;
constexpr size_t kHeaderSize = 4;

PsfResult Fail(std::string error) {
  PsfResult r;
  r.error = std::move(error);
  return r;
}

}  // namespace

PsfResult ReadPsf1(std::span<const uint8_t> data) {
  if (data.size() < kHeaderSize) {
    return Fail("too short for a PSF1 header (" + std::to_string(data.size()) + " bytes)");
  }
  if (data[0] != kMagic0 || data[1] != kMagic1) return Fail("not a PSF1 font (bad magic)");
  uint8_t mode = data[2];
  int height = data[3];
  int count = (mode & kMode512) ? 512 : 256;
  if (count != kGlyphCount) {
    return Fail("has " + std::to_string(count) + " glyphs, expected " +
                std::to_string(kGlyphCount));
  }
  if (height != kGlyphHeight) {
    return Fail("glyphs are 8 x " + std::to_string(height) + ", expected 8 x " +
                std::to_string(kGlyphHeight));
  }
  // The copy and the subspan below both rely on this check; neither tests the length itself.
  if (data.size() < kHeaderSize + kGlyphBytes) {
    return Fail("short file: " + std::to_string(data.size()) + " bytes, the glyphs need " +
                std::to_string(kHeaderSize + kGlyphBytes));
  }

  PsfResult result;
  std::copy_n(data.begin() + kHeaderSize, kGlyphBytes, result.font.glyphs.begin());

  if (mode & (kModeHasTab | kModeSeq)) {
    std::span<const uint8_t> table = data.subspan(kHeaderSize + kGlyphBytes);
    size_t pos = 0;
    // Reads one little-endian 16-bit value: bytes 0x41 0x00 give 0x0041. A single leftover byte
    // counts as the end of the table.
    auto next = [&](uint16_t& v) {
      if (pos + 2 > table.size()) return false;
      v = static_cast<uint16_t>(table[pos] | (table[pos + 1] << 8));
      pos += 2;
      return true;
    };
    for (int g = 0; g < kGlyphCount; ++g) {
      bool inSequence = false;
      for (;;) {
        uint16_t v;
        // Every glyph needs its own separator, even one that lists no code points. Bytes after the
        // last separator are ignored.
        if (!next(v)) return Fail("Unicode table ends early, at glyph " + std::to_string(g));
        if (v == kSeparator) break;
        if (v == kStartSeq) {
          inSequence = true;  // the rest of this entry is sequences
          continue;
        }
        if (!inSequence) result.font.unicode.push_back({v, static_cast<uint8_t>(g)});
      }
    }
    auto& u = result.font.unicode;
    // Entries were added in glyph order, and a stable sort keeps that order among equal code
    // points. If glyphs 5 and 9 both list one, unique keeps the entry for 5.
    std::stable_sort(u.begin(), u.end(), [](auto& a, auto& b) { return a.cp < b.cp; });
    u.erase(std::unique(u.begin(), u.end(), [](auto& a, auto& b) { return a.cp == b.cp; }),
            u.end());
  }
  result.ok = true;
  return result;
}

std::string NotCodePage437(const PsfFont& font) {
  for (int code = 1; code < kGlyphCount; ++code) {
    char32_t cp = kit::Cp437ToUnicode(static_cast<uint8_t>(code));
    auto it = std::lower_bound(font.unicode.begin(), font.unicode.end(), cp,
                               [](const UnicodeGlyph& u, char32_t c) { return u.cp < c; });
    // A code point the table lacks is no mismatch, so an empty table passes.
    if (it == font.unicode.end() || it->cp != cp || it->glyph == code) continue;
    char text[128];
    std::snprintf(text, sizeof text,
                  "its Unicode table shows U+%04X at glyph %d, where code page 437 has it at %d: "
                  "not a code page 437 font",
                  static_cast<unsigned>(cp), it->glyph, code);
    return text;
  }
  return "";
}

}  // namespace tools
