// Prints the screen that the program shows after the given keys, run on the
// scripted front end: what the window must show after the same keys.
//
//   zavro-window-expect [CODE...]    each code is pressed and released
#include <cstdio>
#include <cstdlib>

#include "platform/scripted/scripted_frontend.h"
#include "tests/test_support.h"
#include "tests/window/screen_dump.h"

int main(int argc, char** argv) {
  platform::ScriptedFrontEnd fe;
  for (int i = 1; i < argc; ++i) fe.Pass(0.1).Tap(static_cast<int32_t>(std::atol(argv[i])));
  if (testing_support::RunScript(fe)) {
    std::fprintf(stderr, "zavro-window-expect: the program ended\n");
    return 1;
  }
  std::fputs(screen_dump::Write(fe.lastPresented).c_str(), stdout);
  return 0;
}
