/*
 * Finds out which characters the console's font can draw and picks from them one character for
 * each of the 256 codes. ReadConsoleFont copies the kernel's Unicode map into a ConsoleFont, and
 * ChooseStandIns puts its candidates to that map through Shows and GlyphOf. Nothing is kept
 * between calls, so a table describes only the font it was made from.
 */
#include "platform/terminal/linux_console.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <initializer_list>
#include <vector>

#include "platform/kit/cp437.h"
#include "platform/terminal/fallback.h"

namespace platform::terminal {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The single line that stands in for a double or mixed one.
char32_t LineCharacter(Line line) {
  switch (line) {
    case Line::Vertical: return 0x2502;
    case Line::Horizontal: return 0x2500;
    case Line::TopLeft: return 0x250C;
    case Line::TopRight: return 0x2510;
    case Line::BottomLeft: return 0x2514;
    case Line::BottomRight: return 0x2518;
    case Line::Cross: return 0x253C;
    case Line::TeeRight: return 0x251C;
    case Line::TeeLeft: return 0x2524;
    case Line::TeeDown: return 0x252C;
    case Line::TeeUp: return 0x2534;
    case Line::Block: return kFullBlock;
    case Line::Board: return 0x2592;
    case Line::Bullet: return 0x2022;
    case Line::None: break;
  }
  return 0;
}

// The first of these that the font shows at a glyph not taken yet.
std::optional<char32_t> FirstShown(const ConsoleFont& font, std::initializer_list<char32_t> list,
                                   const std::vector<uint16_t>& taken) {
  for (char32_t ch : list) {
    std::optional<uint16_t> glyph = font.GlyphOf(ch);
    if (!glyph) continue;
    bool used = false;
    // Glyphs are compared, not characters, because a font may draw two characters with one glyph.
    for (uint16_t t : taken) used = used || t == *glyph;
    if (!used) return ch;
  }
  return std::nullopt;
}

}  // namespace

std::optional<uint16_t> ConsoleFont::GlyphOf(char32_t ch) const {
  auto it = glyphOf.find(ch);
  if (it == glyphOf.end()) return std::nullopt;
  // A character mapped to the replacement's own glyph would look like any unknown one, so it
  // counts as not shown. The replacement itself skips the test, which it would always fail.
  if (ch != kReplacement) {
    auto replacement = glyphOf.find(kReplacement);
    if (replacement != glyphOf.end() && replacement->second == it->second) return std::nullopt;
  }
  return it->second;
}

bool ConsoleFont::Shows(char32_t ch) const { return GlyphOf(ch).has_value(); }

bool IsLinuxConsole(int fd) {
  char type = 0;
  // Only the success of the request counts; the type it returns is not looked at.
  return ioctl(fd, KDGKBTYPE, &type) == 0;
}

std::optional<ConsoleFont> ReadConsoleFont(int fd) {
  if (!IsLinuxConsole(fd)) return std::nullopt;
  std::vector<unipair> entries(1024);
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Filled in afresh for each attempt: entry_ct goes in as the room available and comes back as
    // the number of entries.
    unimapdesc desc{};
    desc.entry_ct = static_cast<unsigned short>(entries.size());
    desc.entries = entries.data();
    if (ioctl(fd, GIO_UNIMAP, &desc) == 0) {
      ConsoleFont font;
      for (size_t i = 0; i < desc.entry_ct && i < entries.size(); ++i)
        font.glyphOf.emplace(static_cast<char32_t>(entries[i].unicode), entries[i].fontpos);
      return font;
    }
    // Too small: the console says how many entries it has.
    if (errno != ENOMEM || desc.entry_ct <= entries.size()) return std::nullopt;
    // With room for 1024 and a map of 1500, the first call fails with ENOMEM and the second has
    // room for 1500.
    entries.resize(desc.entry_ct);
  }
  return std::nullopt;
}

std::array<char32_t, 256> ChooseStandIns(const ConsoleFont& font) {
  std::array<char32_t, 256> chosen{};
  for (int code = 0; code < 256; ++code) {
    char32_t own = kit::Cp437ToUnicode(static_cast<uint8_t>(code));
    Fallback f = Cp437Fallback(static_cast<uint8_t>(code));
    char32_t& c = chosen[static_cast<size_t>(code)];
    if (font.Shows(own)) {
      c = own;
    } else if (char32_t line = LineCharacter(f.line); line != 0 && font.Shows(line)) {
      c = line;
    } else {
      // Taken without asking the font.
      c = static_cast<char32_t>(f.ascii);
    }
  }

  // The discs and the dot: each its own shape, in this order of choice.
  std::vector<uint16_t> taken;
  // Replaces the loop's choice for this code and bars its glyph to later picks. If code 2 took
  // 0x25CF and 0x2022 shares that glyph, the dot passes over 0x2022.
  auto pick = [&](uint8_t code, std::initializer_list<char32_t> list) {
    char32_t& c = chosen[code];
    c = FirstShown(font, list, taken).value_or(static_cast<char32_t>(Cp437Fallback(code).ascii));
    if (std::optional<uint16_t> glyph = font.GlyphOf(c)) taken.push_back(*glyph);
  };
  pick(2, {0x263B, 0x25CF, 0x25D9, U'@'});          // ☻ ● ◙: filled
  pick(1, {0x263A, 0x25CB, 0x25E6, U'O', U'o'});    // ☺ ○ ◦: hollow
  pick(249, {0x2219, 0x00B7, U'.', 0x2022, U','});  // ∙ · . •: small
  return chosen;
}

}  // namespace platform::terminal
