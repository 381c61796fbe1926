// Start-up and the menu.
#include <algorithm>

#include "flow/flow.h"
#include "game/records.h"
#include "platform/frontend.h"
#include "platform/kit/keys.h"
#include "platform/platform.h"
#include "screen/screen.h"

// The complement switches between 0 and -1, and callers test for nonzero. A flag of 1 would become
// -2 and still count as computer.
void TogglePlayer(int16_t player) {
  Players[player].isComputer = static_cast<int8_t>(~Players[player].isComputer);
  ShowPlayerKind(player);
}

namespace {

void InitScreen() {
  SeedFromClock();
  Players[1].isComputer = 0;
  Players[2].isComputer = 0;
  // ShuffleMovePriority swaps entries in place, so it works on this copy.
  std::copy(MovePriorityTable.begin(), MovePriorityTable.end(), MovePriority);
  DrawScreenFrame();
}

void RunMenu() {
  for (;;) {
    ShowKeyHelp();
    for (;;) {
      if (CloseRequested()) return;
      int32_t k = KeyHit();
      if (k == keys::kDigit1) {
        TogglePlayer(1);
      } else if (k == keys::kDigit2) {
        TogglePlayer(2);
      } else if (k == keys::kEnter) {
        PlayGame();
        // Nonzero after a close request or a quit from the suspension menu; a finished or aborted
        // game leaves it alone and the menu returns.
        if (QuitRequested != 0) return;
        break;  // the menu again, from its key help
      } else if (k == keys::kEsc) {
        return;
      }
    }
  }
}

void ProgramMain() {
  // Must come before InitScreen, whose settings it would otherwise wipe.
  ZeroRecords();
  SetTitle("ZAVRO Othello");
  InitScreen();
  RunMenu();
}

}  // namespace

int RunProgram(platform::FrontEnd& frontEnd) {
  // The destructor unbinds the front end on a normal return and after ProgramEnd alike.
  struct Binding {
    explicit Binding(platform::FrontEnd& f) { platform::Bind(f); }
    ~Binding() { platform::Unbind(); }
  } binding(frontEnd);
  try {
    ProgramMain();
  } catch (const platform::ProgramEnd&) {
    // Asked to end at once: nothing more is drawn.
  }
  return 0;
}
