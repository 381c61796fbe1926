// The characters drawn on a Linux console, chosen from its font's Unicode
// map: Debian's console fonts as they are installed, and small made-up maps
// for the rules.
#include "platform/terminal/linux_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kit/cp437.h"

using namespace platform::terminal;

namespace {

constexpr char kFontDir[] = "/usr/share/consolefonts/";

// The Unicode map of a PSF1 font file (gzip'd), as setfont hands it to the
// console: every code point listed for a glyph, the first glyph winning.
ConsoleFont ReadPsf1Map(const std::string& name) {
  std::string path = kFontDir + name + ".psf.gz";
  std::vector<uint8_t> data;
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) {
    ADD_FAILURE() << "cannot open " << path << " (Debian's console-setup-linux)";
    return {};
  }
  uint8_t buf[8192];
  for (int n; (n = gzread(f, buf, sizeof buf)) > 0;) data.insert(data.end(), buf, buf + n);
  gzclose(f);
  ConsoleFont font;
  if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04 || !(data[2] & 2)) {
    ADD_FAILURE() << path << " is not a PSF1 font with a Unicode table";
    return font;
  }
  size_t glyphs = (data[2] & 1) ? 512 : 256;
  size_t at = 4 + glyphs * data[3];
  for (size_t glyph = 0; glyph < glyphs && at + 1 < data.size(); at += 2) {
    char32_t u = data[at] | (data[at + 1] << 8);
    if (u == 0xFFFF) {
      ++glyph;
    } else if (u == 0xFFFE) {  // sequences follow, up to the glyph's end
      while (at + 3 < data.size() && (data[at + 2] | (data[at + 3] << 8)) != 0xFFFF) at += 2;
    } else {
      font.glyphOf.emplace(u, static_cast<uint16_t>(glyph));
    }
  }
  EXPECT_GT(font.glyphOf.size(), 200u) << path;
  return font;
}

// The kernel's own font: code page 437 at its own codes.
ConsoleFont BuiltIn() {
  ConsoleFont font;
  for (int code = 0; code < 256; ++code)
    font.glyphOf.emplace(kit::Cp437ToUnicode(static_cast<uint8_t>(code)),
                         static_cast<uint16_t>(code));
  return font;
}

// Every code's choice is a character the font shows (or plain ASCII), and
// the discs and the dot are three different glyphs.
void ExpectDrawable(const ConsoleFont& font, const std::array<char32_t, 256>& chosen,
                    const std::string& name) {
  for (int code = 0; code < 256; ++code) {
    char32_t c = chosen[static_cast<size_t>(code)];
    EXPECT_TRUE(font.Shows(c) || (c >= 32 && c < 127))
        << name << ": code " << code << " as U+" << std::hex << uint32_t(c);
  }
  auto glyph = [&](uint8_t code) { return font.GlyphOf(chosen[code]).value_or(0xFFFF); };
  EXPECT_NE(glyph(1), glyph(2)) << name;
  EXPECT_NE(glyph(1), glyph(249)) << name;
  EXPECT_NE(glyph(2), glyph(249)) << name;
}

TEST(LinuxConsole, DebiansFontsGetDiscsAndDotsOfThreeShapes) {
  struct Case {
    const char* font;  // a file of /usr/share/consolefonts, or the kernel's own
    char32_t hollow, filled, dot;
  } cases[] = {
      {nullptr, U'\u263A', U'\u263B', U'\u2219'},            // ☺ ☻ ∙
      {"Lat15-Fixed16", U'O', U'\u25CF', U'\u00B7'},         // O ● ·
      {"Uni2-Fixed16", U'O', U'\u25CF', U'\u2219'},          // O ● ∙
      {"Uni2-Terminus16", U'\u263A', U'\u263B', U'\u2219'},  // ☺ ☻ ∙
  };
  for (const Case& c : cases) {
    std::string name = c.font != nullptr ? c.font : "built-in";
    ConsoleFont font = c.font != nullptr ? ReadPsf1Map(c.font) : BuiltIn();
    std::array<char32_t, 256> chosen = ChooseStandIns(font);
    EXPECT_EQ(chosen[1], c.hollow) << name;
    EXPECT_EQ(chosen[2], c.filled) << name;
    EXPECT_EQ(chosen[249], c.dot) << name;
    ExpectDrawable(font, chosen, name);
    // The board's lines and the cursor's block are all there.
    for (uint8_t code : {179, 186, 196, 205, 201, 187, 200, 188, 199, 182, 209, 207, 197, 206})
      EXPECT_EQ(chosen[code], kit::Cp437ToUnicode(code)) << name << ": code " << int(code);
    EXPECT_EQ(chosen[219], kFullBlock) << name;
  }
}

TEST(LinuxConsole, MissingCharactersFallBackOnSingleLinesThenAscii) {
  ConsoleFont font;
  for (char32_t u = 32; u < 127; ++u) font.glyphOf[u] = static_cast<uint16_t>(u);
  font.glyphOf[0x2502] = 179;  // │
  font.glyphOf[0x2500] = 196;  // ─
  font.glyphOf[0x250C] = 218;  // ┌
  font.glyphOf[0xFFFD] = 4;
  font.glyphOf[0x2550] = 4;  // ═ drawn as the replacement glyph: not shown
  font.glyphOf[0x263A] = 4;  // ☺ the same
  font.glyphOf[0x25CF] = 7;  // ●
  font.glyphOf[0x00B7] = 7;  // · on the same glyph as ●: not for the dot
  std::array<char32_t, 256> chosen = ChooseStandIns(font);
  EXPECT_EQ(chosen[186], U'\u2502');  // ║ as │
  EXPECT_EQ(chosen[205], U'\u2500');  // ═ as ─
  EXPECT_EQ(chosen[201], U'\u250C');  // ╔ as ┌
  EXPECT_EQ(chosen[187], U'+');       // ╗ without ┐
  EXPECT_EQ(chosen[219], U'#');       // no █
  EXPECT_EQ(chosen['A'], U'A');
  EXPECT_EQ(chosen[1], U'O');
  EXPECT_EQ(chosen[2], U'\u25CF');
  EXPECT_EQ(chosen[249], U'.');
  ExpectDrawable(font, chosen, "made-up");
}

TEST(LinuxConsole, APseudoTerminalIsNoConsole) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  EXPECT_FALSE(IsLinuxConsole(slave));
  EXPECT_FALSE(ReadConsoleFont(slave).has_value());
  close(slave);
  close(master);
}

}  // namespace
