/*
 * Maps a code page 437 code to a line-drawing kind plus an ASCII character for terminals without
 * Unicode. Cp437Fallback splits the codes by range: printable ASCII passes through, 176-223 go to
 * the LineOf switch, and the rest index two string tables. Every byte value gets an answer and no
 * state is kept.
 */
#include "platform/terminal/fallback.h"

namespace platform::terminal {

namespace {

// ASCII stand-ins for the codes outside 32-126 that are not lines.
constexpr char kLowAscii[] = " O@****.#o#mf%%*><|!PS_|^v><L-^v";
// Indexed by code - 128, so the '#' rows must stay to keep later entries in place: code 225 reads
// index 97, 'B'.
constexpr char kHighAscii[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 128-159
    "aiounNao?--%%!<>"                   // 160-175
    "################################"   // 176-207 (lines, see below)
    "################"                   // 208-223
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";  // 224-255

constexpr Fallback LineOf(uint8_t code) {
  using L = Line;
  switch (code) {
    case 176:
    case 177:
    case 178: return {L::Board, '#'};
    case 179:
    case 186: return {L::Vertical, '|'};
    case 196:
    case 205: return {L::Horizontal, '-'};
    case 218:
    case 201:
    case 213:
    case 214: return {L::TopLeft, '+'};
    case 191:
    case 187:
    case 183:
    case 184: return {L::TopRight, '+'};
    case 192:
    case 200:
    case 211:
    case 212: return {L::BottomLeft, '+'};
    case 217:
    case 188:
    case 189:
    case 190: return {L::BottomRight, '+'};
    case 197:
    case 206:
    case 215:
    case 216: return {L::Cross, '+'};
    case 195:
    case 199:
    case 198:
    case 204: return {L::TeeRight, '+'};
    case 180:
    case 182:
    case 181:
    case 185: return {L::TeeLeft, '+'};
    case 194:
    case 209:
    case 203:
    case 210: return {L::TeeDown, '+'};
    case 193:
    case 207:
    case 202:
    case 208: return {L::TeeUp, '+'};
    case 219:
    case 220:
    case 221:
    case 222:
    case 223: return {L::Block, '#'};
    // The cases cover all of 176-223, so Cp437Fallback never gets this '?'.
    default: return {L::None, '?'};
  }
}

}  // namespace

Fallback Cp437Fallback(uint8_t code) {
  if (code >= 32 && code < 127) return {Line::None, static_cast<char>(code)};
  // Must precede the table lookup below, which would give '.' and no line character.
  if (code == 7) return {Line::Bullet, '*'};
  if (code < 32) return {Line::None, kLowAscii[code]};
  if (code == 127) return {Line::None, '^'};
  if (code >= 176 && code <= 223) return LineOf(code);
  // Only 128-175 and 224-255 get here, so the index cannot be negative.
  return {Line::None, kHighAscii[code - 128]};
}

}  // namespace platform::terminal
