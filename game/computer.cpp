// The computer player: a fixed order of preference over the squares,
// shuffled within its groups at the start of every game.
#include <cmath>

#include "game/records.h"
#include "game/rules.h"
#include "platform/platform.h"

namespace {

struct Group {
  int16_t first;
  int16_t size;
};

// The centre four (indices 4-7) always hold discs and are never shuffled.
constexpr Group kShuffledGroups[] = {{0, 4}, {8, 12}, {20, 16}, {36, 16}, {52, 8}, {60, 4}};

int16_t RandomIndex(const Group& g) {
  return static_cast<int16_t>(g.first + static_cast<int16_t>(std::floor(RandomUnit() * g.size)));
}

}  // namespace

void ShuffleMovePriority() {
  for (int16_t repetition = 1; repetition <= 200; ++repetition) {
    for (const Group& g : kShuffledGroups) {
      int16_t a = RandomIndex(g);
      int16_t b = RandomIndex(g);
      int8_t saved = MovePriority[a];
      MovePriority[a] = MovePriority[b];
      MovePriority[b] = saved;
    }
  }
}

void PlayComputerMove() {
  SleepSeconds(1);
  for (int16_t i = 0; i <= 63; ++i) {
    GameState.cursorRow = static_cast<int8_t>(MovePriority[i] / 8);
    GameState.cursorCol = static_cast<int8_t>(MovePriority[i] % 8);
    if (Board(GameState.cursorRow, GameState.cursorCol) == CellHint) {
      int16_t row = GameState.cursorRow;
      int16_t col = GameState.cursorCol;
      PlaceDisc(row, col);
      GameState.turn = static_cast<int8_t>(3 - GameState.turn);
      return;
    }
  }
}
