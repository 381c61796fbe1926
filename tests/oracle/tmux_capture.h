// A terminal's screen as tmux captures it with its colours (capture-pane
// -p -e): rows of cells, each a character (UTF-8) and the style it was
// written in, as the terminal was told it: colour numbers, direct colours
// or the defaults, bold, underline, reverse video and the line-drawing set
// (shift out / shift in). Cells after the last character of a row are not
// there: tmux leaves them off.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace capture {

struct Colour {
  enum class Kind : uint8_t { Default, Indexed, Rgb };
  Kind kind = Kind::Default;
  int index = 0;  // Indexed: 0..255
  uint8_t r = 0, g = 0, b = 0;
};

struct Style {
  Colour fg, bg;
  // The attributes in the order they were last set: b bold, u underline,
  // r reverse video.
  std::string attrs;
  bool lineDrawing = false;
  bool Has(char a) const { return attrs.find(a) != std::string::npos; }
};

struct Cell {
  std::string ch;  // one character, UTF-8
  Style style;
};

using Screen = std::vector<std::vector<Cell>>;

namespace detail {

inline void Set(std::string& attrs, char a, bool on) {
  std::erase(attrs, a);
  if (on) attrs += a;
}

inline void ApplySgr(std::vector<int> p, Style& st) {
  if (p.empty()) p.push_back(0);
  for (size_t i = 0; i < p.size(); ++i) {
    int n = p[i];
    auto at = [&](size_t k) { return k < p.size() ? p[k] : 0; };
    if (n == 0) {
      bool lineDrawing = st.lineDrawing;  // a character set, not an attribute
      st = Style{};
      st.lineDrawing = lineDrawing;
    } else if (n == 1 || n == 4 || n == 7) {
      Set(st.attrs, n == 1 ? 'b' : n == 4 ? 'u' : 'r', true);
    } else if (n == 22 || n == 24 || n == 27) {
      Set(st.attrs, n == 22 ? 'b' : n == 24 ? 'u' : 'r', false);
    } else if (n >= 30 && n <= 37) {
      st.fg = {Colour::Kind::Indexed, n - 30};
    } else if (n == 39) {
      st.fg = {};
    } else if (n >= 40 && n <= 47) {
      st.bg = {Colour::Kind::Indexed, n - 40};
    } else if (n == 49) {
      st.bg = {};
    } else if (n >= 90 && n <= 97) {
      st.fg = {Colour::Kind::Indexed, n - 90 + 8};
    } else if (n >= 100 && n <= 107) {
      st.bg = {Colour::Kind::Indexed, n - 100 + 8};
    } else if (n == 38 || n == 48) {
      Colour c;
      if (at(i + 1) == 5) {
        c = {Colour::Kind::Indexed, at(i + 2)};
        i += 2;
      } else {
        c = {Colour::Kind::Rgb, 0, static_cast<uint8_t>(at(i + 2)), static_cast<uint8_t>(at(i + 3)),
             static_cast<uint8_t>(at(i + 4))};
        i += 4;
      }
      (n == 38 ? st.fg : st.bg) = c;
    }
  }
}

}  // namespace detail

inline Screen Parse(std::string_view text) {
  Screen rows(1);
  Style st;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    if (b == 0x1B) {
      if (i + 1 < text.size() && text[i + 1] == '[') {
        // Parameters up to the final letter; only SGR (m) matters here.
        size_t j = i + 2;
        while (j < text.size() && !std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
        if (j < text.size() && text[j] == 'm') {
          std::vector<int> params;
          std::string_view list = text.substr(i + 2, j - i - 2);
          if (!list.empty()) {
            int value = 0;
            for (char c : list) {
              if (c == ';' || c == ':') {
                params.push_back(value);
                value = 0;
              } else if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
              }
            }
            // A separator at the end opens no parameter.
            if (list.back() != ';' && list.back() != ':') params.push_back(value);
          }
          detail::ApplySgr(params, st);
        }
        i = j + 1;
      } else {
        i += 2;  // another escape: itself and the next byte
      }
      continue;
    }
    if (b == 0x0E || b == 0x0F) {
      st.lineDrawing = b == 0x0E;
      ++i;
      continue;
    }
    // One character: as many bytes as its UTF-8 lead byte says.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    rows.back().push_back({std::string(text.substr(i, len)), st});
    i += len;
  }
  if (rows.back().empty() && rows.size() > 1 && text.ends_with('\n')) rows.pop_back();
  return rows;
}

}  // namespace capture
