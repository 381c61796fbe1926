// Makes the desktop icon at one of its sizes from the game's own glyphs:
// the smiling-face discs between double grid lines, as the board shows them.
// Each size has cells of its own drawn at a whole scale, so every pixel is
// one of the palette's colours: sharp at every size, never resampled.
//
//   make_icon SIZE OUTPUT.png      (SIZE: 16, 32, 48, 64, 128 or 256)
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kit/text_renderer.h"
#include "platform/kit/vga_font.h"
#include "platform/palette.h"

namespace {

constexpr uint8_t kGridLine = 186;  // ║
constexpr uint8_t kFace = 1;        // ☺
constexpr uint8_t kDarkFace = 2;    // ☻

constexpr platform::Cell kLine{kGridLine, palette::kGreen, palette::kBlack};
constexpr platform::Cell kWhiteDisc{kDarkFace, palette::kWhite, palette::kBlack};
constexpr platform::Cell kGreyDisc{kFace, palette::kLightGrey, palette::kBlack};

// One size of the icon: rows of cells, each glyph pixel drawn as a square of
// scale x scale.
struct Layout {
  int size;
  int scale;
  std::vector<std::vector<platform::Cell>> rows;
};

// ║☻☺║ over ║☺☻║, the board's middle at the start of a game; at 16 and 48
// pixels, where four cells do not fit whole, the two discs alone.
const std::vector<Layout> kLayouts = {
    {16, 1, {{kWhiteDisc, kGreyDisc}}},
    {32, 1, {{kLine, kWhiteDisc, kGreyDisc, kLine}, {kLine, kGreyDisc, kWhiteDisc, kLine}}},
    {48, 3, {{kWhiteDisc, kGreyDisc}}},
    {64, 2, {{kLine, kWhiteDisc, kGreyDisc, kLine}, {kLine, kGreyDisc, kWhiteDisc, kLine}}},
    {128, 4, {{kLine, kWhiteDisc, kGreyDisc, kLine}, {kLine, kGreyDisc, kWhiteDisc, kLine}}},
    {256, 8, {{kLine, kWhiteDisc, kGreyDisc, kLine}, {kLine, kGreyDisc, kWhiteDisc, kLine}}},
};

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

// The icon as a PNG: 8-bit RGB, or the empty string when compression fails.
std::string DrawIcon(const Layout& layout) {
  kit::Picture picture;
  for (size_t r = 0; r < layout.rows.size(); ++r)
    for (size_t c = 0; c < layout.rows[r].size(); ++c)
      kit::RenderCell(kit::kVgaGlyphs, layout.rows[r][c], static_cast<int>(r), static_cast<int>(c),
                      nullptr, picture);

  std::vector<unsigned char> raw;  // filter byte 0, then RGB, per row
  for (int y = 0; y < layout.size; ++y) {
    raw.push_back(0);
    for (int x = 0; x < layout.size; ++x) {
      const palette::Rgb& rgb = palette::kRgb[picture.At(x / layout.scale, y / layout.scale)];
      raw.insert(raw.end(), {rgb.r, rgb.g, rgb.b});
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(),
                static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    return "";
  packed.resize(packedSize);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  PutBigEndian(header, static_cast<uint32_t>(layout.size));
  PutBigEndian(header, static_cast<uint32_t>(layout.size));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", "");
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  const Layout* layout = nullptr;
  if (argc == 3)
    for (const Layout& l : kLayouts)
      if (std::to_string(l.size) == argv[1]) layout = &l;
  if (!layout) {
    std::fprintf(stderr, "usage: make_icon SIZE OUTPUT.png (SIZE: 16, 32, 48, 64, 128 or 256)\n");
    return 2;
  }
  // Each layout fills its size exactly with whole cells.
  for (const auto& row : layout->rows)
    if (static_cast<int>(row.size()) * kit::kGlyphWidth * layout->scale != layout->size ||
        static_cast<int>(layout->rows.size()) * kit::kGlyphHeight * layout->scale != layout->size) {
      std::fprintf(stderr, "make_icon: the %d px layout does not fill its size\n", layout->size);
      return 1;
    }
  const std::string png = DrawIcon(*layout);
  if (png.empty()) {
    std::fprintf(stderr, "make_icon: compression failed\n");
    return 1;
  }
  FILE* f = std::fopen(argv[2], "wb");
  bool written = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  if (f && std::fclose(f) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
