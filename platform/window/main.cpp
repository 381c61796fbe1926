// zavro-othello: the game in a 640 x 400 window.
#include <cstdio>

#include "flow/flow.h"
#include "platform/window/window_frontend.h"

int main() {
  std::string error;
  std::unique_ptr<window::WindowFrontEnd> frontEnd = window::WindowFrontEnd::Open(error);
  if (!frontEnd) {
    std::fprintf(stderr,
                 "zavro-othello: no display available (%s); run zavro-othello-term to play in "
                 "this terminal\n",
                 error.c_str());
    return 1;
  }
  int status = RunProgram(*frontEnd);
  frontEnd.reset();  // the window closes before the program ends
  return status;
}
