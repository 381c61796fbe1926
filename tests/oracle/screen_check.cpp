// Reads a screenshot of the window back into text cells with the program's
// font and compares it with an expected screen.
//
//   zavro-screen-check EXPECTED SHOT.ppm   exit 0 when they match; prints
//                                          the cursor's blink phase seen
//   zavro-screen-check --decode SHOT.ppm   prints the screen as text
//
// The screenshot is the window's whole drawable area (a binary PPM). The
// picture must sit in it as the window places it: scaled by the largest
// whole factor that fits, centred, with black around it. Each 8 x 16 cell
// (scaled) must be one glyph of the font in two palette colours, drawn
// block by block at the scale; the cursor's cell may also show the cursor
// over its glyph.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/text_renderer.h"
#include "platform/kit/vga_font.h"
#include "tests/oracle/ppm_image.h"
#include "tests/oracle/screen_dump.h"

namespace {

using kit::kGlyphHeight;
using kit::kGlyphWidth;
using platform::Cell;
using platform::kCols;
using platform::kRows;

using ppm_image::Image;
using ppm_image::PaletteRgb;
using ppm_image::ReadScreenshot;

std::optional<int> PaletteIndex(uint32_t rgb) {
  for (int i = 0; i < 16; ++i) {
    if (PaletteRgb(i) == rgb) return i;
  }
  return std::nullopt;
}

using Bits = std::array<uint8_t, kGlyphHeight>;

// The lowest code of each distinct glyph bitmap of the font.
const std::map<Bits, uint8_t>& GlyphCodes() {
  static const std::map<Bits, uint8_t> codes = [] {
    std::map<Bits, uint8_t> m;
    for (int g = 255; g >= 0; --g) {
      Bits b;
      for (int y = 0; y < kGlyphHeight; ++y) b[y] = kit::kVgaGlyphs[g * kGlyphHeight + y];
      m[b] = static_cast<uint8_t>(g);
    }
    return m;
  }();
  return codes;
}

// A cell as it looks: a blank cell is a space with both colours the same.
struct Look {
  bool known = false;
  Cell cell;
  friend bool operator==(const Look&, const Look&) = default;
};

// What two colours and a bitmap look like as a glyph of the font.
Look Identify(const Bits& bits, int fg, int bg) {
  Bits inverse;
  bool blank = fg == bg, allOn = true, allOff = true;
  for (int y = 0; y < kGlyphHeight; ++y) {
    inverse[y] = static_cast<uint8_t>(~bits[y]);
    allOn = allOn && bits[y] == 0xFF;
    allOff = allOff && bits[y] == 0;
  }
  if (blank || allOff) return {true, {' ', static_cast<uint8_t>(bg), static_cast<uint8_t>(bg)}};
  if (allOn) return {true, {' ', static_cast<uint8_t>(fg), static_cast<uint8_t>(fg)}};
  const auto& codes = GlyphCodes();
  auto a = codes.find(bits), b = codes.find(inverse);
  if (a != codes.end() && (b == codes.end() || a->second <= b->second)) {
    return {true, {a->second, static_cast<uint8_t>(fg), static_cast<uint8_t>(bg)}};
  }
  if (b != codes.end()) {
    return {true, {b->second, static_cast<uint8_t>(bg), static_cast<uint8_t>(fg)}};
  }
  return {};
}

// Two colours and a bitmap, written one way only: a blank cell has no bits
// and its colour twice; otherwise the lower colour index is the foreground.
struct Pattern {
  Bits bits;
  int fg, bg;
  friend bool operator==(const Pattern&, const Pattern&) = default;
};
Pattern Canonical(Bits bits, int fg, int bg) {
  bool allOn = true, allOff = true;
  for (uint8_t b : bits) allOn = allOn && b == 0xFF, allOff = allOff && b == 0;
  if (fg == bg || allOff) return {Bits{}, bg, bg};
  if (allOn) return {Bits{}, fg, fg};
  if (fg > bg) {
    for (uint8_t& b : bits) b = static_cast<uint8_t>(~b);
    std::swap(fg, bg);
  }
  return {bits, fg, bg};
}

Bits CellBits(const Cell& c, const kit::DrawnCursor* cursor) {
  Bits b;
  for (int y = 0; y < kGlyphHeight; ++y) {
    b[y] = kit::kVgaGlyphs[c.ch * kGlyphHeight + y];
    if (cursor && cursor->start / 2 <= y && y <= cursor->end / 2) b[y] = 0xFF;
  }
  return b;
}

// Where the picture sits in the screenshot: at the largest whole scale that
// fits, centred (negative offsets when the screenshot is smaller).
struct Placement {
  int scale, x, y;
};

Placement PlaceIn(int w, int h) {
  int scale = std::max(1, std::min(w / kit::kPictureWidth, h / kit::kPictureHeight));
  return {scale, (w - kit::kPictureWidth * scale) / 2, (h - kit::kPictureHeight * scale) / 2};
}

struct Shot {
  Placement place;
  const Image* img;
  std::string error;
};

// The cell's pixels as a bitmap in at most two palette colours, each scaled
// pixel a uniform block. Empty look when the cell is no such thing.
Look DecodeCell(const Shot& shot, int row, int col, Bits* bitsOut = nullptr, int* fgOut = nullptr,
                int* bgOut = nullptr) {
  const int s = shot.place.scale;
  std::vector<int> colours;
  Bits bits{};
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      int px = shot.place.x + (col * kGlyphWidth + x) * s;
      int py = shot.place.y + (row * kGlyphHeight + y) * s;
      uint32_t rgb = shot.img->At(px, py);
      for (int dy = 0; dy < s; ++dy) {
        for (int dx = 0; dx < s; ++dx) {
          if (shot.img->At(px + dx, py + dy) != rgb) return {};
        }
      }
      std::optional<int> index = PaletteIndex(rgb);
      if (!index) return {};
      size_t k = 0;
      while (k < colours.size() && colours[k] != *index) ++k;
      if (k == colours.size()) {
        if (colours.size() == 2) return {};
        colours.push_back(*index);
      }
      // The first colour met is taken as the background.
      if (k == 1) bits[y] |= static_cast<uint8_t>(0x80 >> x);
    }
  }
  int bg = colours[0], fg = colours.size() > 1 ? colours[1] : colours[0];
  if (bitsOut) *bitsOut = bits, *fgOut = fg, *bgOut = bg;
  return Identify(bits, fg, bg);
}

bool Locate(const Image& img, Shot& shot) {
  shot.img = &img;
  shot.place = PlaceIn(img.w, img.h);
  const auto& p = shot.place;
  if (p.x < 0 || p.y < 0) {
    shot.error = "the screenshot is smaller than the picture";
    return false;
  }
  int x1 = p.x + kit::kPictureWidth * p.scale, y1 = p.y + kit::kPictureHeight * p.scale;
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      bool inside = x >= p.x && x < x1 && y >= p.y && y < y1;
      if (!inside && img.At(x, y) != 0) {
        shot.error = "the border is not black at " + std::to_string(x) + "," + std::to_string(y);
        return false;
      }
    }
  }
  return true;
}

char Printable(uint8_t ch) { return ch >= 32 && ch < 127 ? static_cast<char>(ch) : '.'; }

std::string Describe(const Look& l) {
  if (!l.known) return "no glyph";
  char buf[64];
  std::snprintf(buf, sizeof buf, "'%c' (%d) %d on %d", Printable(l.cell.ch), l.cell.ch, l.cell.fg,
                l.cell.bg);
  return buf;
}

int Decode(const Shot& shot) {
  for (int r = 0; r < kRows; ++r) {
    std::string line;
    for (int c = 0; c < kCols; ++c) {
      Look l = DecodeCell(shot, r, c);
      line += l.known ? Printable(l.cell.ch) : '?';
    }
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

int Check(const Shot& shot, const platform::TextScreen& expected) {
  std::optional<kit::DrawnCursor> cursor = kit::CursorOf(expected, true);
  int mismatches = 0;
  std::string phase = "no cursor";
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const Cell& want = expected.cells[r][c];
      Look got = DecodeCell(shot, r, c);
      Look plain = Identify(CellBits(want, nullptr), want.fg, want.bg);
      if (cursor && cursor->row == r && cursor->col == c) {
        // Either phase of the blink, compared as pixels.
        if (got.known && got == plain) {
          phase = "blink off";
          continue;
        }
        Bits bits;
        int fg = 0, bg = 0;
        DecodeCell(shot, r, c, &bits, &fg, &bg);
        if (Canonical(bits, fg, bg) == Canonical(CellBits(want, &*cursor), want.fg, want.bg)) {
          phase = "blink on";
          continue;
        }
      } else if (got == plain) {
        continue;
      }
      if (++mismatches <= 20) {
        std::fprintf(stderr, "row %d col %d: expected %s, the window shows %s\n", r + 1, c + 1,
                     Describe(plain).c_str(), Describe(got).c_str());
      }
    }
  }
  if (mismatches > 0) {
    std::fprintf(stderr, "%d cells differ; the window shows:\n", mismatches);
    std::fflush(stderr);
    Decode(shot);
    return 1;
  }
  std::printf("%s\n", phase.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s EXPECTED|--decode SHOT.ppm\n", argv[0]);
    return 2;
  }
  Image img;
  if (!ReadScreenshot(argv[2], img)) {
    std::fprintf(stderr, "%s: not a binary PPM screenshot\n", argv[2]);
    return 2;
  }
  Shot shot;
  if (!Locate(img, shot)) {
    std::fprintf(stderr, "%s: %s\n", argv[2], shot.error.c_str());
    return 1;
  }
  if (std::string(argv[1]) == "--decode") return Decode(shot);
  platform::TextScreen expected;
  if (!screen_dump::Read(argv[1], expected)) {
    std::fprintf(stderr, "%s: not a screen dump\n", argv[1]);
    return 2;
  }
  return Check(shot, expected);
}
