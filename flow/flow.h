// The program's flow: start-up, the menu, the game loop and the suspension
// menu.
#pragma once

#include <cstdint>

namespace platform {
class FrontEnd;
}

// The whole program on the given front end, from the zeroed records to the
// end of the menu. Returns the exit status, which is always 0.
int RunProgram(platform::FrontEnd& frontEnd);

// The program's own steps, for RunProgram and for tests.
void ProgramMain();
void InitScreen();
void RunMenu();
void PlayGame();

// Switches a player between MAN and CPU and shows its new label.
void TogglePlayer(int16_t player);

// What the suspension menu decided.
enum class SuspensionExit { Resume, Abort, Quit };
SuspensionExit RunSuspension();
