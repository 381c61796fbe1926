/*
 * Turns a terminal size into a sentence on why it does not suit, and separately folds any text to
 * a width, so that the caller can draw the first through the second even in a very narrow window.
 */
#include "platform/terminal/size_message.h"

#include "platform/frontend.h"

namespace platform::terminal {

std::string SizeMessage(int cols, int rows) {
  // Checked first, so 2000 x 10 gets only the upper limit and no advice on growing.
  if (cols > kMaxCursesCols || rows > kMaxCursesRows)
    return "ZAVRO Othello can use a terminal of at most " + std::to_string(kMaxCursesCols) + " x " +
           std::to_string(kMaxCursesRows) + "; this one is " + std::to_string(cols) + " x " +
           std::to_string(rows) + ".";
  std::string message = "ZAVRO Othello needs a terminal of at least " + std::to_string(kCols) +
                        " x " + std::to_string(kRows) + "; this one is " + std::to_string(cols) +
                        " x " + std::to_string(rows) + ".";
  // How to get there.
  auto count = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  // With a minimum of 80 x 25, 79 x 23 gives "1 column wider and 2 rows taller"; a side that is
  // large enough stays empty.
  std::string wider = cols < kCols ? count(kCols - cols, "column wider", "columns wider") : "";
  std::string taller = rows < kRows ? count(kRows - rows, "row taller", "rows taller") : "";
  if (wider.empty() && taller.empty()) return message;
  return message + " Make the window " + wider + (wider.empty() || taller.empty() ? "" : " and ") +
         taller + ", or its font smaller.";
}

std::vector<std::string> WrapWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  // A width of 0 would cut nothing off a word below and loop forever.
  if (width < 1) return lines;
  const size_t w = static_cast<size_t>(width);
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(i, end - i);
    i = end;
    while (!word.empty()) {
      // One column goes to the joining space; testing first keeps the unsigned subtraction from
      // wrapping when the line is full.
      size_t room = line.empty() ? w : (line.size() + 1 < w ? w - line.size() - 1 : 0);
      if (word.size() <= room) {
        if (!line.empty()) line += ' ';
        line += word;
        word = {};
      } else if (line.empty()) {
        line = word.substr(0, w);  // longer than a whole line: cut
        word.remove_prefix(w);
        lines.push_back(line);
        line.clear();
      } else {
        // The word stays unconsumed and is tried again on an empty line.
        lines.push_back(line);
        line.clear();
      }
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace platform::terminal
