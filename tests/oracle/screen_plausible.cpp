// Tells whether a screenshot of the window shows a screen that the game can
// show at some moment, whatever it has been through: the picture at the
// largest whole scale that fits, centred, black around it; every cell of the
// frame exactly as on the reference screen (the start-up menu, from the
// scripted front end); and in each field that changes during a run one of
// the things the game prints there, or the block cursor where it can stand.
//
//   zavro-screen-plausible REFERENCE SHOT.ppm
//
// Exit status 0 when it is such a screen, 1 when not (the reasons on
// standard error), 2 for unreadable input. On success it prints what the
// screen shows, one "name: value" line each:
//   scale: S at X,Y
//   board: 64 characters, row 1 A..H first: '-' empty, '+' legal-move dot,
//          'B' black disc, 'W' white disc, '#' the block cursor
//   player1: MAN|CPU and the disc count ("--" while blank)
//   player2: the same
//   status1: the 14 cells of row 12, in quotes
//   status2: the 14 cells of row 13, in quotes
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/kit/vga_font.h"
#include "tests/oracle/ppm_image.h"
#include "tests/oracle/screen_dump.h"

namespace {

using kit::kGlyphHeight;
using kit::kGlyphWidth;
using platform::Cell;
using platform::kCols;
using platform::kRows;

constexpr int kWidth = kCols * kGlyphWidth, kHeight = kRows * kGlyphHeight;

using ppm_image::Image;
using ppm_image::ReadScreenshot;

struct View {
  const Image& img;
  int scale, x, y;

  // Whether the cell (0-based) shows this character in these colours, each
  // font pixel a uniform block of scale x scale.
  bool Shows(int row, int col, const Cell& want) const {
    for (int gy = 0; gy < kGlyphHeight; ++gy) {
      uint8_t bits = kit::kVgaGlyphs[want.ch * kGlyphHeight + gy];
      for (int gx = 0; gx < kGlyphWidth; ++gx) {
        uint32_t rgb = ppm_image::PaletteRgb((bits & (0x80 >> gx)) ? want.fg : want.bg);
        int px = x + (col * kGlyphWidth + gx) * scale, py = y + (row * kGlyphHeight + gy) * scale;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            if (img.At(px + dx, py + dy) != rgb) return false;
          }
        }
      }
    }
    return true;
  }

  // The full block cursor: the whole cell in one colour other than black.
  bool ShowsBlock(int row, int col) const {
    for (int c = 1; c < 16; ++c) {
      if (Shows(row, col, {' ', static_cast<uint8_t>(c), static_cast<uint8_t>(c)})) return true;
    }
    return false;
  }
};

// A text in one colour run after another, on black.
struct Run {
  std::string text;
  int fg;
};
std::vector<Cell> Text(std::initializer_list<Run> runs) {
  std::vector<Cell> cells;
  for (const Run& r : runs) {
    for (char ch : r.text) {
      cells.push_back({static_cast<uint8_t>(ch), static_cast<uint8_t>(r.fg), 0});
    }
  }
  return cells;
}

// A field of the screen that the game rewrites, and what it may show there.
struct Field {
  const char* name;
  int row, col;  // 1-based, the first cell
  std::vector<std::vector<Cell>> choices;
  int cursorCol = 0;  // a cell of the field where the block cursor may show
};

std::vector<Field> Fields() {
  std::vector<Field> f;
  for (int p = 1; p <= 2; ++p) {
    int row = p == 1 ? 7 : 10;
    f.push_back({"kind", row, 55, {Text({{"MAN", 14}}), Text({{"CPU", 6}})}});
    Field count{"count", row, 67, {Text({{"  ", 10}})}};
    for (int n = 0; n <= 64; ++n) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%2d", n);
      count.choices.push_back(Text({{buf, 10}}));
    }
    f.push_back(count);
  }
  Field status1{"status line 1", 12, 55, {Text({{std::string(14, ' '), 2}})}};
  for (const char* player : {"Player 1 ", "Player 2 "}) {
    status1.choices.push_back(Text({{player, 2}, {"Turn ", 10}}));
    status1.choices.push_back(Text({{player, 2}, {" PASS", 10}}));
  }
  status1.choices.push_back(Text({{"  GAME  OVER  ", 2}}));
  status1.choices.push_back(Text({{"Game Suspended", 2}}));
  // Printed in whatever colour the last label of the suspension left.
  for (int fg : {2, 6, 14}) status1.choices.push_back(Text({{" Game Aborted.", fg}}));
  // A computer's turn waits with the cursor on the last cell of "Turn ".
  status1.cursorCol = 68;
  f.push_back(status1);
  Field status2{"status line 2", 13, 55, {Text({{std::string(14, ' '), 10}})}};
  for (const char* text :
       {"Press any key.", "Player 1  Win!", "Player 2  Win!", "  Draw  Game  "}) {
    status2.choices.push_back(Text({{text, 10}}));
  }
  f.push_back(status2);
  // The key help of the three modes, row by row.
  const std::vector<Cell> blank = Text({{std::string(18, ' '), 2}});
  const std::vector<std::vector<std::vector<Cell>>> help = {
      {Text({{"1", 10}, {" ...... 1P Toggle", 2}}), Text({{"Arrow", 10}, {" ..... Cursor", 2}})},
      {Text({{"2", 10}, {" ...... 2P Toggle", 2}}), Text({{"Z", 10}, {" ...... Set Piece", 2}})},
      {Text({{"Enter", 10}, {" ...... Start", 2}}), Text({{"Enter", 10}, {" ... Continue", 2}}),
       blank},
      {blank, Text({{"R", 10}, {" ..... Game Reset", 2}})},
      {Text({{"ESC", 10}, {" ......... Quit", 2}}), Text({{"ESC", 10}, {" ... Suspension", 2}})},
  };
  for (int i = 0; i < 5; ++i) f.push_back({"key help", 17 + i, 53, help[i]});
  return f;
}

bool IsSquareCentre(int row, int col) {  // 1-based
  return row >= 6 && row <= 20 && row % 2 == 0 && col >= 15 && col <= 43 && (col - 15) % 4 == 0;
}

std::string Printable(const std::vector<Cell>& cells) {
  std::string s;
  for (const Cell& c : cells) s += c.ch >= 32 && c.ch < 127 ? static_cast<char>(c.ch) : '.';
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s REFERENCE SHOT.ppm\n", argv[0]);
    return 2;
  }
  platform::TextScreen reference;
  if (!screen_dump::Read(argv[1], reference)) {
    std::fprintf(stderr, "%s: not a screen dump\n", argv[1]);
    return 2;
  }
  Image img;
  if (!ReadScreenshot(argv[2], img)) {
    std::fprintf(stderr, "%s: not a binary PPM with 8-bit samples\n", argv[2]);
    return 2;
  }
  if (img.w < kWidth || img.h < kHeight) {
    std::fprintf(stderr, "the window is %dx%d, smaller than the picture\n", img.w, img.h);
    return 1;
  }
  // The largest whole scale that fits, centred (an odd pixel left over goes
  // to the right and the bottom).
  int scale = std::min(img.w / kWidth, img.h / kHeight);
  View view{img, scale, (img.w - kWidth * scale) / 2, (img.h - kHeight * scale) / 2};
  int errors = 0;
  auto problem = [&](const std::string& what) {
    if (++errors <= 20) std::fprintf(stderr, "%s\n", what.c_str());
  };

  for (int py = 0; py < img.h && errors == 0; ++py) {
    for (int px = 0; px < img.w; ++px) {
      bool inside = px >= view.x && px < view.x + kWidth * scale && py >= view.y &&
                    py < view.y + kHeight * scale;
      if (!inside && img.At(px, py) != 0) {
        problem("not black outside the picture at " + std::to_string(px) + "," +
                std::to_string(py) + " (the picture should be at scale " + std::to_string(scale) +
                " at " + std::to_string(view.x) + "," + std::to_string(view.y) + ")");
        break;
      }
    }
  }
  if (errors > 0) return 1;

  // Cells that belong to a field or a square are checked there; every other
  // cell is the frame's.
  const std::vector<Field> fields = Fields();
  bool dynamic[kRows + 1][kCols + 1] = {};
  for (const Field& f : fields) {
    for (size_t i = 0; i < f.choices[0].size(); ++i) dynamic[f.row][f.col + i] = true;
  }
  std::string board;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      if (IsSquareCentre(r, c)) {
        struct Look {
          char name;
          Cell cell;
        };
        static const Look looks[] = {
            {'-', {' ', 0, 0}}, {'+', {249, 10, 0}}, {'B', {1, 7, 0}}, {'W', {2, 15, 0}}};
        char seen = '?';
        for (const Look& l : looks) {
          if (view.Shows(r - 1, c - 1, l.cell)) seen = l.name;
        }
        if (seen == '?' && view.ShowsBlock(r - 1, c - 1)) seen = '#';
        if (seen == '?') {
          problem("square " + std::string(1, static_cast<char>('A' + (c - 15) / 4)) +
                  std::to_string((r - 6) / 2 + 1) + " shows none of its contents");
        }
        board += seen;
      } else if (!dynamic[r][c] && !view.Shows(r - 1, c - 1, reference.cells[r - 1][c - 1])) {
        const Cell& want = reference.cells[r - 1][c - 1];
        char buf[128];
        std::snprintf(buf, sizeof buf, "row %d col %d: the frame's %d in %d on %d is not there", r,
                      c, want.ch, want.fg, want.bg);
        problem(buf);
      }
    }
  }

  std::vector<std::string> shown;
  for (const Field& f : fields) {
    const std::vector<Cell>* match = nullptr;
    for (const auto& choice : f.choices) {
      bool all = true;
      for (size_t i = 0; i < choice.size() && all; ++i) {
        int col = f.col + static_cast<int>(i);
        all = view.Shows(f.row - 1, col - 1, choice[i]) ||
              (col == f.cursorCol && view.ShowsBlock(f.row - 1, col - 1));
      }
      if (all) {
        match = &choice;
        break;
      }
    }
    if (!match) {
      problem(std::string(f.name) + " at row " + std::to_string(f.row) + " col " +
              std::to_string(f.col) + " shows none of the game's texts");
      shown.push_back("?");
    } else {
      shown.push_back(Printable(*match));
    }
  }
  if (errors > 0) {
    if (errors > 20) std::fprintf(stderr, "... %d problems in all\n", errors);
    return 1;
  }
  auto count = [](const std::string& s) { return s == "  " ? std::string("--") : s; };
  std::printf("scale: %d at %d,%d\n", scale, view.x, view.y);
  std::printf("board: %s\n", board.c_str());
  std::printf("player1: %s %s\n", shown[0].c_str(), count(shown[1]).c_str());
  std::printf("player2: %s %s\n", shown[2].c_str(), count(shown[3]).c_str());
  std::printf("status1: \"%s\"\n", shown[4].c_str());
  std::printf("status2: \"%s\"\n", shown[5].c_str());
  return 0;
}
