// Draws a terminal's screen, as tmux captures it with its colours
// (capture-pane -p -e), in the window version's VGA font and palette, so
// that a picture of the terminal version shows what its user sees.
//
//   zavro-render-capture CAPTURE.txt OUT.ppm
//
// Characters are mapped back to code page 437 through the font's Unicode
// table; colours are the terminal's 16 colours (SGR 30-37, 90-97, 40-47,
// 100-107, and 38;5 / 48;5 below 16) in the standard text palette, bold
// lighting up a dark foreground as text terminals do; reverse video swaps
// the colours.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/cp437.h"
#include "platform/kit/text_renderer.h"
#include "platform/kit/vga_font.h"

namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to the text palette's (black, blue, green, cyan, red, magenta, brown, grey).
constexpr uint8_t kAnsiToPalette[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint8_t FromAnsi(int n) { return static_cast<uint8_t>(kAnsiToPalette[n & 7] + (n >= 8 ? 8 : 0)); }

struct Style {
  uint8_t fg = 7, bg = 0;
  bool bold = false, reverse = false;
  platform::Cell Cell(uint8_t ch) const {
    uint8_t f = fg, b = bg;
    if (bold && f < 8) f = static_cast<uint8_t>(f + 8);
    if (reverse) std::swap(f, b);
    return {ch, f, b};
  }
};

void ApplySgr(const std::vector<int>& params, Style& st) {
  if (params.empty()) {
    st = Style{};
    return;
  }
  for (size_t i = 0; i < params.size(); ++i) {
    int p = params[i];
    if (p == 0) {
      st = Style{};
    } else if (p == 1) {
      st.bold = true;
    } else if (p == 22) {
      st.bold = false;
    } else if (p == 7) {
      st.reverse = true;
    } else if (p == 27) {
      st.reverse = false;
    } else if (p >= 30 && p <= 37) {
      st.fg = FromAnsi(p - 30);
    } else if (p >= 90 && p <= 97) {
      st.fg = FromAnsi(p - 90 + 8);
    } else if (p == 39) {
      st.fg = 7;
    } else if (p >= 40 && p <= 47) {
      st.bg = FromAnsi(p - 40);
    } else if (p >= 100 && p <= 107) {
      st.bg = FromAnsi(p - 100 + 8);
    } else if (p == 49) {
      st.bg = 0;
    } else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
      int n = params[i + 2];
      if (n < 16) (p == 38 ? st.fg : st.bg) = FromAnsi(n);
      i += 2;
    } else if ((p == 38 || p == 48) && i + 4 < params.size() && params[i + 1] == 2) {
      i += 4;  // direct colour: not used by the game
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CAPTURE.txt OUT.ppm\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  platform::TextScreen screen;
  Style st;
  int row = 0, col = 0;
  size_t i = 0;
  while (i < text.size() && row < platform::kRows) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\n') {
      ++row, col = 0, ++i;
      continue;
    }
    if (b == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      size_t j = i + 2;
      std::vector<int> params;
      int value = -1;
      while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) {
        if (text[j] == ';') {
          params.push_back(value < 0 ? 0 : value);
          value = -1;
        } else {
          value = (value < 0 ? 0 : value * 10) + (text[j] - '0');
        }
        ++j;
      }
      if (value >= 0 || !params.empty()) params.push_back(value < 0 ? 0 : value);
      if (j < text.size() && text[j] == 'm') ApplySgr(params, st);
      i = j + 1;
      continue;
    }
    // One character: as many bytes as its UTF-8 lead byte says.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    std::vector<uint8_t> ch = kit::Cp437FromUtf8(text.substr(i, len));
    i += len;
    if (col < platform::kCols) screen.cells[row][col] = st.Cell(ch.empty() ? '?' : ch[0]);
    ++col;
  }
  // What tmux leaves off the end of a line stays blank, grey on black.

  auto picture = std::make_unique<kit::Picture>();
  kit::RenderScreen(kit::kVgaGlyphs, screen, false, *picture);
  std::ofstream out(argv[2], std::ios::binary);
  out << "P6\n" << kit::kPictureWidth << " " << kit::kPictureHeight << "\n255\n";
  for (uint8_t index : picture->pixels) {
    const palette::Rgb& c = palette::kRgb[index];
    out.put(static_cast<char>(c.r)).put(static_cast<char>(c.g)).put(static_cast<char>(c.b));
  }
  if (!out) {
    std::fprintf(stderr, "%s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
