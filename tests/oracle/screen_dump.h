// The text format in which the window tests pass a whole screen around: 25
// lines of 80 cells, each cell four hex digits (character, foreground,
// background), then "cursor VISIBLE ROW COL START END".
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/frontend.h"

namespace screen_dump {

inline std::string Write(const platform::TextScreen& s) {
  std::string out;
  char buf[8];
  for (const auto& row : s.cells) {
    for (const platform::Cell& c : row) {
      std::snprintf(buf, sizeof buf, "%02x%x%x", c.ch, c.fg & 15, c.bg & 15);
      out += buf;
    }
    out += '\n';
  }
  out += "cursor " + std::to_string(s.cursorVisible ? 1 : 0) + " " + std::to_string(s.row) + " " +
         std::to_string(s.col) + " " + std::to_string(s.cursorStart) + " " +
         std::to_string(s.cursorEnd) + "\n";
  return out;
}

inline bool Read(const std::string& path, platform::TextScreen& s) {
  std::ifstream f(path);
  std::string line;
  for (auto& row : s.cells) {
    if (!std::getline(f, line) || line.size() != 4 * row.size()) return false;
    for (size_t c = 0; c < row.size(); ++c) {
      unsigned v = std::stoul(line.substr(4 * c, 4), nullptr, 16);
      row[c] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>((v >> 4) & 15),
                static_cast<uint8_t>(v & 15)};
    }
  }
  std::string word;
  int visible = 0;
  if (!(f >> word >> visible >> s.row >> s.col >> s.cursorStart >> s.cursorEnd) ||
      word != "cursor") {
    return false;
  }
  s.cursorVisible = visible != 0;
  return true;
}

}  // namespace screen_dump
