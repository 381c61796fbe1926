// Helpers for running the program on the scripted front end and reading
// back what it drew.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flow/flow.h"
#include "game/records.h"
#include "platform/frontend.h"
#include "platform/kit/cp437.h"
#include "platform/kit/keys.h"
#include "platform/kit/utf8.h"
#include "platform/platform.h"
#include "platform/scripted/scripted_frontend.h"
#include "screen/screen.h"

namespace testing_support {

using keys::kDown, keys::kEnter, keys::kEsc, keys::kLeft, keys::kRight, keys::kUp;

// Runs the whole program until it ends or until its script has run out and
// it waits for a key. Returns true when the program itself ended. The
// records are left as the run left them; the platform is unbound, so the
// screen to read is the front end's lastPresented.
inline bool RunScript(platform::scripted::ScriptedFrontEnd& fe) {
  try {
    RunProgram(fe);
    return true;
  } catch (const platform::scripted::ScriptExhausted&) {
    return false;
  }
}

// Screen text of one row (1-based), columns first..last, as code page 437 codes.
inline std::string Text(const platform::TextScreen& s, int row, int first = 1, int last = 80) {
  std::string out;
  for (int c = first; c <= last; ++c) out += static_cast<char>(s.At(row, c).ch);
  return out;
}

}  // namespace testing_support

namespace testing_support {

// A scripted front end bound to the platform, with every record zeroed, for
// calling the game's routines directly. Unbinds when it goes.
struct BoundPlatform {
  platform::scripted::ScriptedFrontEnd fe;
  BoundPlatform() {
    platform::Bind(fe);
    ZeroRecords();
  }
  ~BoundPlatform() { platform::Unbind(); }
  BoundPlatform(const BoundPlatform&) = delete;
  BoundPlatform& operator=(const BoundPlatform&) = delete;
};

// Every cell that PrintText or ClearScreen writes while it lives, in order.
struct WriteRecorder {
  struct Write {
    int row, col;
    platform::Cell cell;
  };
  std::vector<Write> writes;
  WriteRecorder() {
    auto record = [this](int row, int col, platform::Cell cell) {
      writes.push_back({row, col, cell});
    };
    platform::SetWriteObserver(record);
  }
  ~WriteRecorder() { platform::SetWriteObserver(nullptr); }
  WriteRecorder(const WriteRecorder&) = delete;
  WriteRecorder& operator=(const WriteRecorder&) = delete;
};

// Code page 437 codes for a UTF-8 text; a character the code page does not
// have becomes '?'.
inline std::string Cp437(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    std::optional<char32_t> cp = kit::NextCodePoint(utf8, i);
    std::optional<uint8_t> code = cp ? kit::Cp437FromUnicode(*cp) : std::nullopt;
    out += code ? static_cast<char>(*code) : '?';
  }
  return out;
}

// Board positions as eight rows (row 1 first) of eight characters:
// '.' CellEmpty, '*' CellHint, 'X' CellBlack, 'O' CellWhite.
using BoardPicture = std::array<std::string_view, 8>;

inline uint8_t CellFromChar(char c) {
  switch (c) {
    case '*': return CellHint;
    case 'X': return CellBlack;
    case 'O': return CellWhite;
    default: return CellEmpty;
  }
}

inline char CharFromCell(uint8_t code) { return ".*XO"[code & 3]; }

// Writes the 64 squares; the ring is left as it is.
inline void LoadBoard(const BoardPicture& rows) {
  for (int16_t r = 0; r < 8; ++r)
    for (int16_t c = 0; c < 8; ++c) Board(r, c) = CellFromChar(rows[r][c]);
}

// The 64 squares in the same notation, one string per row.
inline std::vector<std::string> BoardRows() {
  std::vector<std::string> rows;
  for (int16_t r = 0; r < 8; ++r) {
    std::string row;
    for (int16_t c = 0; c < 8; ++c) row += CharFromCell(Board(r, c));
    rows.push_back(row);
  }
  return rows;
}

inline std::vector<std::string> PictureRows(const BoardPicture& rows) {
  return std::vector<std::string>(rows.begin(), rows.end());
}

// Whether all 36 cells of the ring around the board read CellEmpty.
inline bool RingEmpty() {
  for (int16_t i = -1; i <= 8; ++i)
    if (Board(-1, i) != CellEmpty || Board(8, i) != CellEmpty || Board(i, -1) != CellEmpty ||
        Board(i, 8) != CellEmpty)
      return false;
  return true;
}

// The screen cell at the centre of board square (row, col).
inline const platform::Cell& SquareCell(int row, int col) {
  return platform::Screen().At(SquareScreenRow(row), SquareScreenCol(col));
}

}  // namespace testing_support
