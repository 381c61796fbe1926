// Draws a terminal's screen, as tmux captures it with its colours
// (capture-pane -p -e), in the window version's VGA font and palette, so
// that a picture of the terminal version shows what its user sees.
//
//   zavro-render-capture CAPTURE.txt OUT.ppm
//
// The capture is read as the terminal end-to-end tests read it
// (tests/oracle/tmux_capture.h). Characters are mapped back to code page 437;
// colours are the terminal's 16 colours (SGR 30-37, 90-97, 40-47, 100-107,
// and 38;5 / 48;5 below 16) in the standard text palette, bold lighting up
// a dark foreground as text terminals do; reverse video swaps the colours.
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
#include "tests/oracle/tmux_capture.h"

namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to the text palette's (black, blue, green, cyan, red, magenta, brown, grey).
constexpr uint8_t kAnsiToPalette[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A colour of the 16 as the palette's index; any other as the default.
uint8_t FromTerminal(const capture::Colour& c, uint8_t byDefault) {
  if (c.kind != capture::Colour::Kind::Indexed || c.index >= 16) return byDefault;
  return static_cast<uint8_t>(kAnsiToPalette[c.index & 7] + (c.index >= 8 ? 8 : 0));
}

platform::Cell CellOf(const capture::Cell& in) {
  uint8_t f = FromTerminal(in.style.fg, 7), b = FromTerminal(in.style.bg, 0);
  if (in.style.Has('b') && f < 8) f = static_cast<uint8_t>(f + 8);
  if (in.style.Has('r')) std::swap(f, b);
  std::vector<uint8_t> ch = kit::Cp437FromUtf8(in.ch);
  return {ch.empty() ? static_cast<uint8_t>('?') : ch[0], f, b};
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
  capture::Screen captured = capture::Parse(text);
  for (int r = 0; r < platform::kRows && r < static_cast<int>(captured.size()); ++r) {
    for (int c = 0; c < platform::kCols && c < static_cast<int>(captured[r].size()); ++c)
      screen.cells[r][c] = CellOf(captured[r][c]);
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
