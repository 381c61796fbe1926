// The static screen frame and the two side-panel routines that keep it
// current: the players' kind labels and the key-help panel.
#include <string>

#include "game/records.h"
#include "platform/platform.h"
#include "screen/screen.h"

namespace {

// The maker's web address on the credit line: exactly 21 characters.
constexpr char kMakerAddress[] = "https://zavro.example";
static_assert(sizeof kMakerAddress - 1 == 21);

std::string Repeat(unsigned char code, int times) {
  return std::string(times, static_cast<char>(code));
}

std::string Ch(unsigned char code) { return Repeat(code, 1); }

// A 33-character grid line: left end, then eight 3-character fills separated
// by the seven given crossings, then the right end.
std::string GridLine(unsigned char left, unsigned char fill, const unsigned char (&cross)[7],
                     unsigned char right) {
  std::string line = Ch(left);
  for (int i = 0; i < 8; ++i) {
    line += Repeat(fill, 3);
    line += Ch(i < 7 ? cross[i] : right);
  }
  return line;
}

std::string GridRow(int screenRow) {
  const unsigned char top[7] = {209, 209, 209, 209, 209, 209, 209};
  const unsigned char bottom[7] = {207, 207, 207, 207, 207, 207, 207};
  const unsigned char bars[7] = {179, 179, 179, 179, 179, 179, 179};
  const unsigned char plain[7] = {197, 197, 197, 197, 197, 197, 197};
  const unsigned char stars[7] = {197, 206, 197, 197, 197, 206, 197};
  if (screenRow == 5) return GridLine(201, 205, top, 187);
  if (screenRow == 21) return GridLine(200, 205, bottom, 188);
  if (screenRow % 2 == 0) return GridLine(186, 32, bars, 186);
  if (screenRow == 9 || screenRow == 17) return GridLine(199, 196, stars, 182);
  return GridLine(199, 196, plain, 182);
}

void KeyRow(int row, const char* key, const char* description) {
  Locate(row, 53);
  SetColor(10, 0);
  PrintText(key);
  SetColor(2, 0);
  PrintText(description);
}

void BlankKeyRow(int row) {
  Locate(row, 53);
  SetColor(2, 0);
  PrintText("                  ");
}

}  // namespace

void DrawScreenFrame() {
  SetColor(15, 0);
  ClearScreen();
  Locate(2, 34, std::nullopt, 0, 31);
  PrintText("ZAVRO Othello", true);

  Locate(24, 21);
  SetColor(13);
  PrintText("Created by ZAVRO");
  Locate(24, 40);
  SetColor(11);
  PrintText(kMakerAddress);

  SetColor(10, 0);
  for (int j = 0; j <= 1; ++j) {
    for (int i = 0; i <= 7; ++i) {
      Locate(4 + 18 * j, 15 + 4 * i);
      PrintText(Ch(static_cast<unsigned char>(65 + i)));
      Locate(6 + 2 * i, 11 + 36 * j);
      PrintText(Ch(static_cast<unsigned char>(49 + i)));
    }
  }

  SetColor(2, 0);
  for (int row = 5; row <= 21; ++row) {
    Locate(row, 13);
    PrintText(GridRow(row));
  }

  for (int row = 5; row <= 14; ++row) {
    Locate(row, 53);
    switch (row) {
      case 5: PrintText(Ch(201) + Repeat(205, 16) + Ch(187)); break;
      case 7:
      case 10:
        PrintText(Ch(186) + " ");
        SetColor(14);
        PrintText("MAN");
        SetColor(2);
        PrintText("   Score    " + Ch(186));
        break;
      case 8: PrintText(Ch(199) + Repeat(45, 16) + Ch(182)); break;
      case 11: PrintText(Ch(199) + Repeat(196, 16) + Ch(182)); break;
      case 14: PrintText(Ch(200) + Repeat(205, 16) + Ch(188)); break;
      default: PrintText(Ch(186) + Repeat(32, 16) + Ch(186)); break;
    }
  }

  Locate(6, 55);
  SetColor(2, 0);
  PrintText("Player 1 ");
  SetColor(7, 0);
  PrintText("BLACK");
  Locate(9, 55);
  SetColor(2, 0);
  PrintText("Player 2 ");
  SetColor(15, 0);
  PrintText("WHITE");
}

void ShowPlayerKind(int16_t player) {
  Locate(player == 1 ? 7 : 10, 55);
  if (Players[player].isComputer != 0) {
    SetColor(6);
    PrintText("CPU");
  } else {
    SetColor(14);
    PrintText("MAN");
  }
}

void ShowKeyHelp() {
  int8_t mode = GameState.mode;
  if (mode == ModeIdle || mode == ModeSuspended) {
    KeyRow(17, "1", " ...... 1P Toggle");
    KeyRow(18, "2", " ...... 2P Toggle");
    if (mode == ModeSuspended) {
      KeyRow(19, "Enter", " ... Continue");
      KeyRow(20, "R", " ..... Game Reset");
    } else {
      KeyRow(19, "Enter", " ...... Start");
      BlankKeyRow(20);
    }
    KeyRow(21, "ESC", " ......... Quit");
  } else if (mode == ModePlaying) {
    KeyRow(17, "Arrow", " ..... Cursor");
    KeyRow(18, "Z", " ...... Set Piece");
    BlankKeyRow(19);
    BlankKeyRow(20);
    KeyRow(21, "ESC", " ... Suspension");
  }
}
