/*
 * Ends the process with a bare write and _exit, so no exit handler or destructor runs.
 */
#include "platform/window/display_closed.h"

#include <unistd.h>

namespace platform::window {

void EndBecauseTheDisplayClosed() {
  static const char kMessage[] = "zavro-othello: the display closed\n";
  ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)written;
  _exit(1);
}

}  // namespace platform::window
