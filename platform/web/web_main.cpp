// The game in a web page. The program runs as it does everywhere else;
// when it ends, its last screen stays with a line under it, and Enter
// starts it again from its zeroed records. Closing the tab is the end.
#include "flow/flow.h"
#include "platform/web/web_frontend.h"

int main() {
  static platform::web::WebFrontEnd frontEnd;
  for (;;) {
    RunProgram(frontEnd);
    frontEnd.WaitForRestart();
  }
}
