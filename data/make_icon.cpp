// Makes the desktop icon from the game's own glyphs: two rows of the
// smiling-face discs between double grid lines, as the board shows them,
// scaled up and written as a PNG.
//
//   make_icon OUTPUT.png
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kit/text_renderer.h"
#include "platform/kit/vga_font.h"

namespace {

constexpr int kCellsWide = 4;
constexpr int kCellsHigh = 2;
constexpr int kScale = 2;
constexpr int kWidth = kCellsWide * kit::kGlyphWidth * kScale;    // 64
constexpr int kHeight = kCellsHigh * kit::kGlyphHeight * kScale;  // 64

void PutBigEndian(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  PutBigEndian(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTPUT.png\n");
    return 2;
  }
  // ║☻☺║ over ║☺☻║: white and grey discs between green lines.
  const platform::Cell cells[kCellsHigh][kCellsWide] = {
      {{186, 2, 0}, {2, 15, 0}, {1, 7, 0}, {186, 2, 0}},
      {{186, 2, 0}, {1, 7, 0}, {2, 15, 0}, {186, 2, 0}},
  };
  kit::Picture picture;
  for (int r = 0; r < kCellsHigh; ++r)
    for (int c = 0; c < kCellsWide; ++c)
      kit::RenderCell(kit::kVgaGlyphs, cells[r][c], r, c, nullptr, picture);

  std::vector<unsigned char> raw;  // filter byte 0, then RGB, per row
  for (int y = 0; y < kHeight; ++y) {
    raw.push_back(0);
    for (int x = 0; x < kWidth; ++x) {
      const palette::Rgb& rgb = palette::kRgb[picture.At(x / kScale, y / kScale)];
      raw.insert(raw.end(), {rgb.r, rgb.g, rgb.b});
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(),
               static_cast<uLong>(raw.size())) != Z_OK) {
    std::fprintf(stderr, "make_icon: compression failed\n");
    return 1;
  }
  packed.resize(packedSize);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  PutBigEndian(header, kWidth);
  PutBigEndian(header, kHeight);
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", "");

  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(png.data(), 1, png.size(), f) != png.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
