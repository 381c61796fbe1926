#include "platform/terminal/cp437.h"

#include <array>

namespace platform::terminal {

namespace {

// Codes 0-31 and 127-255; 32-126 are ASCII and map to themselves.
constexpr std::array<char32_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0-7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31
};

// Entry i belongs to code 128 + i in both directions, so order and length must not change.
constexpr std::array<char32_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128-135
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136-143
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144-151
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152-159
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160-167
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168-175
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176-183
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184-191
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192-199
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200-207
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208-215
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216-223
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224-231
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232-239
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240-247
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248-255
};

// ASCII stand-ins for the codes outside 32-126 that are not lines.
constexpr char kLowAscii[] = " O@****.#o#mf%%*><|!PS_|^v><L-^v";
// Must keep 128 characters in code order. The '#' entries for 176-223 only hold the places, since
// Cp437Fallback sends those codes to LineOf; without them code 224 would not find its 'a' at index
// 96.
constexpr char kHighAscii[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 128-159
    "aiounNao?--%%!<>"                   // 160-175
    "################################"   // 176-207 (lines, see below)
    "################"                   // 208-223
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";  // 224-255

// Single, double and mixed box characters fall together by shape, so 218, 201, 213 and 214 are all
// a top left corner and the difference in stroke is lost.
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
    default: return {L::None, '?'};
  }
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) {
  if (code < 32) return kLow[code];
  if (code < 127) return code;
  // Code 127 lies between the two tables and needs its own answer; code - 128 would be -1 here.
  if (code == 127) return 0x2302;
  return kHigh[code - 128];
}

// Searches only codes 128-255: U+00E9 gives 130, while ASCII and the symbols of codes 0-31, such
// as U+263A, give nothing.
std::optional<uint8_t> UnicodeToCp437High(char32_t ch) {
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == ch) return static_cast<uint8_t>(128 + i);
  return std::nullopt;
}

Fallback Cp437Fallback(uint8_t code) {
  if (code >= 32 && code < 127) return {Line::None, static_cast<char>(code)};
  // Has to come before the test for codes below 32, which would return the plain entry from
  // kLowAscii and lose the Bullet kind.
  if (code == 7) return {Line::Bullet, '*'};
  if (code < 32) return {Line::None, kLowAscii[code]};
  if (code == 127) return {Line::None, '^'};
  // LineOf has a case for every code in this range; a wider range would need new cases there, or
  // its codes would become '?'.
  if (code >= 176 && code <= 223) return LineOf(code);
  // Only 128-175 and 224-255 get this far, so the index is never negative.
  return {Line::None, kHighAscii[code - 128]};
}

}  // namespace platform::terminal
