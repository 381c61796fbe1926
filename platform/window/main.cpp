// zavro-othello: the game in a 640 x 400 window.
#include <cstdio>

#include "flow/flow.h"
#include "platform/command_line.h"
#include "platform/window/open_window.h"

int main(int argc, char** argv) {
  platform::WindowOptions options;
  // A status means that the command line has been dealt with in full, so the program ends before
  // any window opens.
  if (auto status = platform::AnswerCommandLine(platform::Program::Window, argc, argv, options))
    return *status;
  platform::window::OpenError error;
  std::unique_ptr<platform::FrontEnd> frontEnd = platform::window::OpenWindow(options, error);
  if (!frontEnd) {
    if (error.kind == platform::window::OpenError::Kind::NoDisplay) {
      std::fprintf(stderr,
                   "zavro-othello: no display available (%s); run zavro-othello-term to play in "
                   "this terminal\n",
                   error.message.c_str());
    } else if (error.kind == platform::window::OpenError::Kind::CannotDraw) {
      std::fprintf(stderr, "zavro-othello: %s; zavro-othello-term runs in any terminal\n",
                   error.message.c_str());
    } else {
      std::fprintf(stderr, "zavro-othello: %s\n", error.message.c_str());
    }
    // The kind of error chose the wording above; the exit status comes from the error itself.
    return error.Status();
  }
  int status = 0;
  try {
    status = RunProgram(*frontEnd);
  } catch (const platform::window::ScaleDoesNotFit& tooLarge) {
    // The scale can also prove too large once the window is open. The exception then ends
    // RunProgram, and the window is destroyed before the message is printed.
    frontEnd.reset();
    std::fprintf(stderr, "zavro-othello: %s\n", tooLarge.what());
    return 2;
  }
  frontEnd.reset();  // the window closes before the program ends
  return status;
}
