/*
 * Reads the game's state back out of the drawn text screen and puts it into words. Describe turns
 * fixed screen positions into a ScreenWords: squares from their glyphs, the cursor as a square
 * number, and labels as cleaned-up text. SquareText and PlayerText phrase parts of one such
 * reading, while Announcement compares two of them and tells what changed. The position constants
 * must match where the game draws, or the wrong cells are read.
 */
#include "platform/web/describe.h"

#include <vector>

namespace platform::web {

namespace {

// Where the game draws what is read here (1-based screen rows and columns).
constexpr int kSquareRow0 = 6, kSquareRowStep = 2;   // board row r at 2r + 6
constexpr int kSquareCol0 = 15, kSquareColStep = 4;  // board column c at 4c + 15
constexpr int kKindRow[2] = {7, 10};
constexpr int kKindCol = 55, kKindWidth = 3;
constexpr int kCountCol = 67, kCountWidth = 2;
constexpr int kStatusRow0 = 12, kStatusRows = 2, kStatusCol = 55, kStatusWidth = 14;
constexpr int kHelpRow0 = 17, kHelpCol = 53, kHelpWidth = 18;

// The glyphs of the board's cells (code page 437).
constexpr uint8_t kBlackDisc = 1, kWhiteDisc = 2, kHintDot = 249;

const char* const kColourWord[2] = {"BLACK", "WHITE"};

// The text of a run of cells with its blanks collapsed and trimmed; a
// character that is not plain ASCII reads as a blank.
std::string Read(const platform::TextScreen& s, int row, int col, int width) {
  std::string out;
  bool blank = false;
  for (int c = col; c < col + width; ++c) {
    uint8_t ch = s.At(row, c).ch;
    if (ch <= ' ' || ch >= 127) {
      // A blank is only noted once there is text, and written only when another character follows.
      // That trims both ends and makes one space of any run.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += static_cast<char>(ch);
  }
  return out;
}

bool IsDisc(Square s) { return s == Square::Black || s == Square::White; }

const char* ContentText(Square s) {
  switch (s) {
    case Square::Legal: return "empty, a legal move";
    case Square::Black: return "black";
    case Square::White: return "white";
    case Square::Empty: break;
  }
  return "empty";
}

// "Enter ...... Start" as "Enter: Start".
std::string KeyHelpText(const std::string& row) {
  size_t dots = row.find(" .");
  if (dots == std::string::npos) return row;
  size_t after = row.find_first_not_of(". ", dots);
  // Only dots and blanks follow the key's name, so the name stands alone without a colon.
  if (after == std::string::npos) return row.substr(0, dots);
  return row.substr(0, dots) + ": " + row.substr(after);
}

void Join(std::string& out, const std::string& part) {
  if (part.empty()) return;
  if (!out.empty()) {
    char last = out.back();
    // A part that already ends a sentence gets just a space after it; otherwise a full stop is
    // added.
    out += (last == '.' || last == '!' || last == '?') ? " " : ". ";
  }
  out += part;
}

}  // namespace

ScreenWords Describe(const platform::TextScreen& s) {
  ScreenWords w;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      uint8_t ch = s.At(kSquareRow0 + kSquareRowStep * r, kSquareCol0 + kSquareColStep * c).ch;
      Square& sq = w.squares[static_cast<size_t>(r * 8 + c)];
      // Any other glyph counts as an empty square.
      sq = ch == kBlackDisc   ? Square::Black
           : ch == kWhiteDisc ? Square::White
           : ch == kHintDot   ? Square::Legal
                              : Square::Empty;
    }
  }
  if (s.cursorVisible && s.CursorOnScreen()) {
    int dr = s.row - kSquareRow0, dc = s.col - kSquareCol0;
    // The cursor must stand exactly on a square's cell: row 10, column 23 gives dr = 4 and dc = 8,
    // so square 2 * 8 + 2 = 18, which is C3. Negative offsets are ruled out first, because -2 % 2
    // is 0 as well and would pass for a square.
    if (dr >= 0 && dc >= 0 && dr % kSquareRowStep == 0 && dc % kSquareColStep == 0 &&
        dr / kSquareRowStep < 8 && dc / kSquareColStep < 8)
      w.cursor = dr / kSquareRowStep * 8 + dc / kSquareColStep;
  }
  for (int p = 0; p < 2; ++p) {
    w.kinds[p] = Read(s, kKindRow[p], kKindCol, kKindWidth);
    w.counts[p] = Read(s, kKindRow[p], kCountCol, kCountWidth);
  }
  for (int r = kStatusRow0; r < kStatusRow0 + kStatusRows; ++r) {
    std::string line = Read(s, r, kStatusCol, kStatusWidth);
    if (line.empty()) continue;
    if (!w.status.empty()) w.status += ", ";
    w.status += line;
  }
  for (size_t i = 0; i < w.keyHelp.size(); ++i)
    w.keyHelp[i] = KeyHelpText(Read(s, kHelpRow0 + static_cast<int>(i), kHelpCol, kHelpWidth));
  return w;
}

std::string SquareName(int square) {
  // Squares run row by row from 0 (A1) to 63 (H8); numbers outside that range give no valid name.
  return {static_cast<char>('A' + square % 8), static_cast<char>('1' + square / 8)};
}

std::string SquareText(const ScreenWords& w, int square) {
  return SquareName(square) + " " + ContentText(w.squares[static_cast<size_t>(square)]);
}

std::string PlayerText(const ScreenWords& w, int player) {
  // Players are numbered 1 and 2, the arrays 0 and 1; any other number would index out of range.
  size_t p = static_cast<size_t>(player - 1);
  std::string out = "Player " + std::to_string(player) + " " + kColourWord[p];
  if (!w.kinds[p].empty()) out += " " + w.kinds[p];
  if (!w.counts[p].empty()) out += ", Score " + w.counts[p];
  return out;
}

Told Announcement(const ScreenWords& before, const ScreenWords& after) {
  std::string out;
  // A toggled player (the frame's first labels are no toggle).
  for (size_t p = 0; p < 2; ++p) {
    if (!before.kinds[p].empty() && after.kinds[p] != before.kinds[p])
      Join(out, "Player " + std::to_string(p + 1) + " " + after.kinds[p]);
  }
  // A move: one disc more, the others that changed turned over. Anything
  // else (a new game's board) is told by the counts and the status lines.
  std::vector<int> placed;
  int turned = 0;
  bool other = false;
  for (int i = 0; i < 64; ++i) {
    Square was = before.squares[static_cast<size_t>(i)], is = after.squares[static_cast<size_t>(i)];
    // A square that only changes between empty and legal is skipped, since those marks can change
    // without a disc being placed there.
    if (was == is || (!IsDisc(was) && !IsDisc(is))) continue;
    if (!IsDisc(was)) {
      placed.push_back(i);
    } else if (IsDisc(is)) {
      ++turned;
    } else {
      // A disc has vanished, which no move does, so the change is not told as one.
      other = true;
    }
  }
  // One new disc on D3 and one that changed from white to black gives "BLACK plays D3, 1 disc
  // turned".
  if (placed.size() == 1 && !other) {
    int at = placed[0];
    bool black = after.squares[static_cast<size_t>(at)] == Square::Black;
    Join(out, std::string(kColourWord[black ? 0 : 1]) + " plays " + SquareName(at) + ", " +
                  std::to_string(turned) + (turned == 1 ? " disc" : " discs") + " turned");
  }
  // Both counts must be readable, so that a half-drawn score is not told.
  if (after.counts != before.counts && !after.counts[0].empty() && !after.counts[1].empty())
    Join(out, std::string(kColourWord[0]) + " " + after.counts[0] + ", " + kColourWord[1] + " " +
                  after.counts[1]);
  if (after.status != before.status) Join(out, after.status);
  // Taken before the cursor's square is added: the flag returned is true only when the cursor's
  // move is all there is to tell. If nothing has changed, the text is empty and the flag false.
  bool passing = out.empty();
  if (after.cursor && after.cursor != before.cursor) {
    int at = *after.cursor;
    Join(out, SquareName(at) + ", " + ContentText(after.squares[static_cast<size_t>(at)]));
  }
  return {out, passing && !out.empty()};
}

}  // namespace platform::web
