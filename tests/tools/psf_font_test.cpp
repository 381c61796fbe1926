// The build's font tools: the PSF reader on made-up fonts and broken ones,
// the font file reader, the embedded font against the console font it was
// made from, and the embedding tool's failure.
#include "tools/psf_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/cp437.h"
#include "platform/kit/vga_font.h"
#include "tools/font_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A tiny font: glyph g's row y is g ^ y.
Bytes Synthetic(uint8_t mode = 0, uint8_t height = 16) {
  Bytes b = {0x36, 0x04, mode, height};
  for (int g = 0; g < 256; ++g)
    for (int y = 0; y < height; ++y) b.push_back(static_cast<uint8_t>(g ^ y));
  return b;
}

void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

TEST(PsfReader, ReadsASyntheticFont) {
  tools::PsfResult r = tools::ReadPsf1(Synthetic());
  ASSERT_TRUE(r.ok) << r.error;
  for (int g : {0, 1, 65, 255}) {
    for (int y : {0, 7, 15}) EXPECT_EQ(r.font.glyphs[g * 16 + y], g ^ y) << g << " " << y;
  }
  EXPECT_TRUE(r.font.unicode.empty());
}

TEST(PsfReader, ReadsTheUnicodeTable) {
  Bytes b = Synthetic(0x02);
  for (int g = 0; g < 256; ++g) {
    if (g == 65) {
      Put16(b, 0x0041);
      Put16(b, 0x0391);  // another letter that looks the same
      Put16(b, 0xFFFE);  // a sequence, which is left out
      Put16(b, 0x0391);
      Put16(b, 0x0301);
    } else if (g == 66) {
      Put16(b, 0x0041);  // listed twice: the first glyph wins
    } else if (g >= 32) {
      Put16(b, static_cast<uint16_t>(g));
    }
    Put16(b, 0xFFFF);
  }
  tools::PsfResult r = tools::ReadPsf1(b);
  ASSERT_TRUE(r.ok) << r.error;
  const auto& u = r.font.unicode;
  ASSERT_TRUE(std::is_sorted(u.begin(), u.end(), [](auto& x, auto& y) { return x.cp < y.cp; }));
  auto find = [&](char32_t cp) -> int {
    for (const auto& e : u)
      if (e.cp == cp) return e.glyph;
    return -1;
  };
  EXPECT_EQ(find(0x41), 65);
  EXPECT_EQ(find(0x391), 65);
  EXPECT_EQ(find(0x301), -1);
  EXPECT_EQ(find(0x42), -1);
  EXPECT_EQ(find(0xFF), 255);
}

struct BadCase {
  const char* name;
  Bytes data;
  const char* error;
};

TEST(PsfReader, RejectsBrokenFonts) {
  Bytes badMagic = Synthetic();
  badMagic[0] = 0x72;  // a PSF2 file starts 72 b5 4a 86
  Bytes shortGlyphs = Synthetic();
  shortGlyphs.pop_back();
  Bytes truncatedTable = Synthetic(0x02);
  Put16(truncatedTable, 0x20);
  const BadCase cases[] = {
      {"empty", {}, "too short for a PSF1 header"},
      {"header cut short", {0x36, 0x04, 0x00}, "too short for a PSF1 header"},
      {"bad magic", badMagic, "bad magic"},
      {"glyphs cut short", shortGlyphs, "short file"},
      {"header only", {0x36, 0x04, 0x00, 0x10}, "short file"},
      {"8 x 8 glyphs", Synthetic(0, 8), "8 x 8, expected 8 x 16"},
      {"8 x 14 glyphs", Synthetic(0, 14), "8 x 14, expected 8 x 16"},
      {"512 glyphs", Synthetic(0x01), "512 glyphs, expected 256"},
      {"Unicode table cut short", truncatedTable, "Unicode table ends early"},
  };
  for (const BadCase& c : cases) {
    tools::PsfResult r = tools::ReadPsf1(c.data);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
  }
}

// The console font the build embeds: read it again and compare.
TEST(PsfReader, TheRealFontIsTheEmbeddedOne) {
  Bytes bytes;
  std::string error;
  ASSERT_TRUE(tools::ReadFontFile(ZAVRO_FONT_PATH, bytes, error)) << error;
  tools::PsfResult r = tools::ReadPsf1(bytes);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.font.glyphs, kit::kVgaGlyphs);
  EXPECT_EQ(tools::NotCodePage437(r.font), "");
  // Its own table lists every character of code page 437, each at its code.
  for (int code = 1; code < 256; ++code) {
    char32_t cp = kit::Cp437ToUnicode(static_cast<uint8_t>(code));
    auto it = std::find_if(r.font.unicode.begin(), r.font.unicode.end(),
                           [&](const tools::UnicodeGlyph& u) { return u.cp == cp; });
    ASSERT_NE(it, r.font.unicode.end()) << "code " << code;
    EXPECT_EQ(it->glyph, code) << "code " << code;
  }
}

TEST(VgaFont, GlyphsAreCodePage437) {
  auto glyph = [](int g) {
    return std::vector<uint8_t>(kit::kVgaGlyphs.begin() + g * 16,
                                kit::kVgaGlyphs.begin() + g * 16 + 16);
  };
  EXPECT_EQ(glyph(32), std::vector<uint8_t>(16, 0));
  // 219 is the full block: every row has every pixel.
  EXPECT_EQ(glyph(219), std::vector<uint8_t>(16, 0xFF));
  // 1 is the smiling face.
  EXPECT_EQ(glyph(1), (std::vector<uint8_t>{0x00, 0x00, 0x7e, 0x81, 0xa5, 0x81, 0x81, 0xbd, 0x99,
                                            0x81, 0x81, 0x7e, 0x00, 0x00, 0x00, 0x00}));
  // 179 is a vertical line through the whole cell.
  for (uint8_t row : glyph(179)) EXPECT_EQ(row, glyph(179)[0]);
  EXPECT_NE(glyph(179)[0], 0);
}

TEST(FontFile, ReadsPlainAndGzippedFilesAndSaysWhatFails) {
  Bytes bytes;
  std::string error;
  EXPECT_FALSE(tools::ReadFontFile("/nonexistent/font.psf.gz", bytes, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;

  std::string plain = ::testing::TempDir() + "zavro_plain_font.psf";
  Bytes font = Synthetic();
  std::ofstream(plain, std::ios::binary)
      .write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
  ASSERT_TRUE(tools::ReadFontFile(plain, bytes, error)) << error;
  EXPECT_EQ(bytes, font);
  std::remove(plain.c_str());

  ASSERT_TRUE(tools::ReadFontFile(ZAVRO_FONT_PATH, bytes, error)) << error;
  EXPECT_EQ(bytes.size(), 4u + 4096u + 1050u);  // gunzipped: header, glyphs, Unicode table
}

// A font whose table lists each glyph g >= 32 as U+00gg, except where given.
Bytes WithTable(std::initializer_list<std::pair<int, char32_t>> except = {}) {
  Bytes b = Synthetic(0x02);
  for (int g = 0; g < 256; ++g) {
    bool listed = false;
    for (auto [glyph, cp] : except) {
      if (glyph == g) Put16(b, static_cast<uint16_t>(cp)), listed = true;
    }
    if (!listed && g >= 32 && g < 127) Put16(b, static_cast<uint16_t>(g));
    Put16(b, 0xFFFF);
  }
  return b;
}

TEST(PsfReader, TellsAFontThatIsNotCodePage437) {
  struct Case {
    const char* name;
    Bytes font;
    const char* why;  // empty: code page 437 as far as the table tells
  } cases[] = {
      {"no table", Synthetic(), ""},
      {"ASCII where code page 437 has it", WithTable(), ""},
      {"the faces, and one more character for A",
       WithTable({{1, 0x263A}, {2, 0x263B}, {65, 0x391}}), ""},
      {"a face one glyph off", WithTable({{2, 0x263A}}),
       "U+263A at glyph 2, where code page 437 has it at 1"},
      {"Latin-1's e acute", WithTable({{233, 0xE9}}),
       "U+00E9 at glyph 233, where code page 437 has it at 130"},
  };
  for (const Case& c : cases) {
    tools::PsfResult r = tools::ReadPsf1(c.font);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    std::string why = tools::NotCodePage437(r.font);
    if (*c.why == 0) {
      EXPECT_EQ(why, "") << c.name;
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
  }
}

// The build tool stops the build with the file's name and what is wrong.
TEST(FontEmbedTool, FailsOnABrokenOrForeignFontNamingTheFile) {
  Bytes latin1 = WithTable({{233, 0xE9}});
  struct Case {
    const char* name;
    std::string contents;
    const char* error;
  } cases[] = {
      {"not a font", "not a font at all", "bad magic"},
      {"another code page", std::string(latin1.begin(), latin1.end()), "not a code page 437 font"},
  };
  for (const Case& c : cases) {
    std::string bad = ::testing::TempDir() + "zavro_bad_font.psf";
    std::ofstream(bad, std::ios::binary) << c.contents;
    std::string out = ::testing::TempDir() + "zavro_bad_font.cpp";
    std::string cmd = std::string(ZAVRO_FONT_EMBED) + " " + bad + " " + out + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    int status = pclose(p);
    EXPECT_NE(status, 0) << c.name;
    EXPECT_NE(text.find(bad), std::string::npos) << c.name << ": " << text;
    EXPECT_NE(text.find(c.error), std::string::npos) << c.name << ": " << text;
    EXPECT_FALSE(std::ifstream(out).good()) << c.name;
    std::remove(bad.c_str());
  }
}

}  // namespace
