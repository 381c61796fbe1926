// ZAVRO Othello in a terminal.
#include <clocale>
#include <cstdio>
#include <exception>

#include "flow/flow.h"
#include "platform/command_line.h"
#include "platform/terminal/terminal_frontend.h"

int main(int argc, char** argv) {
  platform::WindowOptions unused;
  // Any status, even 0, ends the program here, before the locale or terminal is touched.
  if (auto status = platform::AnswerCommandLine(platform::Program::Terminal, argc, argv, unused))
    return *status;
  // Must come before the front end is built: curses takes its character encoding from the locale.
  std::setlocale(LC_ALL, "");
  try {
    platform::terminal::TerminalFrontEnd frontEnd;
    int status = RunProgram(frontEnd);
    frontEnd.Restore();
    return status;
  } catch (const platform::terminal::TerminalError& e) {
    std::fprintf(stderr, "zavro-othello-term: %s\n", e.what());
  } catch (const std::exception& e) {
    // The front end has given the terminal back by now.
    std::fprintf(stderr, "zavro-othello-term: error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "zavro-othello-term: error: unexpected failure\n");
  }
  // Reached only after a caught exception; a normal run returns RunProgram's own status.
  return 1;
}
