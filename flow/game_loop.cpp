// One game, from its set-up to game over, and the suspension menu.
#include <string>

#include "flow/flow.h"
#include "game/records.h"
#include "game/rules.h"
#include "platform/platform.h"
#include "screen/screen.h"

namespace {

constexpr int32_t kKeyUp = 18432;
constexpr int32_t kKeyDown = 20480;
constexpr int32_t kKeyLeft = 19200;
constexpr int32_t kKeyRight = 19712;

enum class TurnExit { Step, Resume, Leave };

void StepCursor(int8_t& field, int delta) {
  field = static_cast<int8_t>(field + delta);
  if (field < 0) field = 7;
  if (field > 7) field = 0;
}

void ShowGameOver() {
  SetColor(2, 0);
  Locate(12, 55);
  PrintText("  GAME  OVER  ");
  Locate(13, 55, 0);
  SetColor(10, 0);
  Delay(1);
  if (Players[1].discCount > Players[2].discCount) {
    PrintText("Player 1  Win!");
  } else if (Players[1].discCount < Players[2].discCount) {
    PrintText("Player 2  Win!");
  } else {
    PrintText("  Draw  Game  ");
  }
  GameState.mode = ModeIdle;
  ShowKeyHelp();
  ClearKeys();
}

// The human side's key loop, with the cursor on its square.
TurnExit HumanTurn() {
  Locate(2 * GameState.cursorRow + 6, 4 * GameState.cursorCol + 15, 1, 0, 31);
  for (;;) {
    if (CloseRequested()) {
      QuitRequested = -1;
      return TurnExit::Leave;
    }
    bool stepped = false;
    switch (KeyHit()) {
      case kKeyUp: StepCursor(GameState.cursorRow, -1), stepped = true; break;
      case kKeyDown: StepCursor(GameState.cursorRow, +1), stepped = true; break;
      case kKeyLeft: StepCursor(GameState.cursorCol, -1), stepped = true; break;
      case kKeyRight: StepCursor(GameState.cursorCol, +1), stepped = true; break;
      case 90:
      case 122:
        if (Board(GameState.cursorRow, GameState.cursorCol) == CellHint) {
          int16_t row = GameState.cursorRow;
          int16_t col = GameState.cursorCol;
          PlaceDisc(row, col);
          GameState.turn = static_cast<int8_t>(3 - GameState.turn);
          stepped = true;
        }
        break;
      case 27:
        return RunSuspension() == SuspensionExit::Resume ? TurnExit::Resume : TurnExit::Leave;
      default: break;
    }
    if (stepped) return TurnExit::Step;
  }
}

}  // namespace

void PlayGame() {
  GameState.mode = ModePlaying;
  ShowKeyHelp();
  ShuffleMovePriority();
  SetUpNewGame();

  bool resumed = false;
  for (;;) {
    if (!resumed) {
      if (CloseRequested()) {
        QuitRequested = -1;
        return;
      }
      UpdateScores();
    }
    resumed = false;

    int8_t black = Players[1].discCount;
    int8_t white = Players[2].discCount;
    if (black + white > 63) return ShowGameOver();
    if (black <= 0 || white <= 0) {
      MarkLegalMoves();  // clears the hints left from the last move
      return ShowGameOver();
    }
    if (GameState.passCount > 1) return ShowGameOver();

    SetColor(2, 0);
    Locate(12, 55);
    PrintText("Player ");
    PrintText(std::string(1, static_cast<char>(GameState.turn + 48)));
    PrintText(" ");
    int16_t legal = MarkLegalMoves();

    if (legal == 0) {
      Locate(12, 64, 0);
      SetColor(10, 0);
      PrintText(" PASS");
      ++GameState.passCount;
      if (GameState.passCount > 1 || Players[GameState.turn].isComputer != 0) {
        SleepSeconds(1);
      } else {
        Locate(13, 55);
        PrintText("Press any key.");
        WaitForKey();
      }
      GameState.turn = static_cast<int8_t>(3 - GameState.turn);
      continue;
    }

    Locate(13, 55);
    PrintText("              ");
    Locate(12, 64);
    SetColor(10, 0);
    PrintText("Turn ");
    Locate(12, 68, 1);
    GameState.passCount = 0;

    if (Players[GameState.turn].isComputer != 0) {
      PlayComputerMove();
      continue;
    }
    switch (HumanTurn()) {
      case TurnExit::Step: break;
      case TurnExit::Resume: resumed = true; break;
      case TurnExit::Leave: return;
    }
  }
}

SuspensionExit RunSuspension() {
  GameState.mode = ModeSuspended;
  ShowKeyHelp();
  SetColor(2, 0);
  Locate(12, 55, 0);
  PrintText("Game Suspended");
  for (;;) {
    if (CloseRequested()) {
      QuitRequested = -1;
      return SuspensionExit::Quit;
    }
    switch (KeyHit()) {
      case 49: TogglePlayer(1); break;
      case 50: TogglePlayer(2); break;
      case 13:
        GameState.mode = ModePlaying;
        ShowKeyHelp();
        return SuspensionExit::Resume;
      case 82:
      case 114:
        Locate(12, 55, 0);
        PrintText(" Game Aborted.");
        GameState.mode = ModeIdle;
        ShowKeyHelp();
        return SuspensionExit::Abort;
      case 27: QuitRequested = -1; return SuspensionExit::Quit;
      default: break;
    }
  }
}
