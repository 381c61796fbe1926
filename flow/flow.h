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

// The steps that the menu (program.cpp) and the game (game_loop.cpp) share:
// one game from its set-up to game over, and switching a player between
// MAN and CPU with its new label shown.
void PlayGame();
void TogglePlayer(int16_t player);
