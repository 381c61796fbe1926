// One game, from its set-up to game over, and the suspension menu.
#include <string>

#include "flow/flow.h"
#include "game/records.h"
#include "game/rules.h"
#include "platform/kit/keys.h"
#include "platform/palette.h"
#include "platform/platform.h"
#include "screen/screen.h"

using namespace palette;

namespace {

// What the suspension menu decided.
enum class SuspensionExit { Resume, Abort, Quit };
// Declared ahead because HumanTurn calls it, while its body stands after PlayGame.
SuspensionExit RunSuspension();

// Tells PlayGame how to go on: Step runs a full new pass, Resume a pass without the close check
// and score update, Leave ends the game loop.
enum class TurnExit { Step, Resume, Leave };

// Moves by one and wraps at the edges: from 0, -1 gives -1 and so 7; from 7, +1 gives 8 and so 0.
void StepCursor(int8_t& field, int delta) {
  field = static_cast<int8_t>(field + delta);
  if (field < 0) field = 7;
  if (field > 7) field = 0;
}

void ShowGameOver() {
  SetColor(kGreen, kBlack);
  Locate(kStatusRow, kStatusCol);
  PrintText("  GAME  OVER  ");
  Locate(kSecondStatusRow, kStatusCol, 0);
  SetColor(kLightGreen, kBlack);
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
  Locate(SquareScreenRow(GameState.cursorRow), SquareScreenCol(GameState.cursorCol), 1,
         kBlockCursorStart, kBlockCursorEnd);
  // Polls until a key has an effect. Even a plain cursor move returns Step, so PlayGame comes
  // round again and the cursor is placed anew above. Other keys, and Z on a square without a hint,
  // keep the loop going.
  for (;;) {
    if (CloseRequested()) {
      QuitRequested = -1;
      return TurnExit::Leave;
    }
    bool stepped = false;
    switch (KeyHit()) {
      case keys::kUp: StepCursor(GameState.cursorRow, -1), stepped = true; break;
      case keys::kDown: StepCursor(GameState.cursorRow, +1), stepped = true; break;
      case keys::kLeft: StepCursor(GameState.cursorCol, -1), stepped = true; break;
      case keys::kRight: StepCursor(GameState.cursorCol, +1), stepped = true; break;
      case keys::kUpperZ:
      case keys::kLowerZ:
        // The hints come from the MarkLegalMoves call in the same pass of PlayGame, so this test
        // alone decides whether the move is legal.
        if (Board(GameState.cursorRow, GameState.cursorCol) == CellHint) {
          int16_t row = GameState.cursorRow;
          int16_t col = GameState.cursorCol;
          PlaceDisc(row, col);
          // Swaps the sides: 3 - 1 = 2 and 3 - 2 = 1.
          GameState.turn = static_cast<int8_t>(3 - GameState.turn);
          stepped = true;
        }
        break;
      case keys::kEsc:
        // Abort and Quit both leave the game; what tells them apart afterwards is QuitRequested,
        // which RunSuspension sets only for Quit.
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
    // The board has 8 x 8 = 64 squares, so a sum above 63 means it is full.
    if (black + white > 63) return ShowGameOver();
    if (black <= 0 || white <= 0) {
      MarkLegalMoves();  // clears the hints left from the last move
      return ShowGameOver();
    }
    // Reached after two passes in a row, as a turn with a legal move sets the count back to 0.
    if (GameState.passCount > 1) return ShowGameOver();

    SetColor(kGreen, kBlack);
    Locate(kStatusRow, kStatusCol);
    PrintText("Player ");
    PrintText(std::string(1, static_cast<char>('0' + GameState.turn)));
    PrintText(" ");
    int16_t legal = MarkLegalMoves();

    if (legal == 0) {
      Locate(kStatusRow, kTurnWordCol, 0);
      SetColor(kLightGreen, kBlack);
      PrintText(" PASS");
      ++GameState.passCount;
      // After the second pass the game is over anyway, and a computer presses no key, so both
      // cases just pause for a second; otherwise the human confirms the pass.
      if (GameState.passCount > 1 || Players[GameState.turn].isComputer != 0) {
        SleepSeconds(1);
      } else {
        Locate(kSecondStatusRow, kStatusCol);
        PrintText("Press any key.");
        WaitForKey();
      }
      GameState.turn = static_cast<int8_t>(3 - GameState.turn);
      continue;
    }

    Locate(kSecondStatusRow, kStatusCol);
    // Fourteen blanks, exactly the length of "Press any key.", wipe that prompt after a pass.
    PrintText("              ");
    Locate(kStatusRow, kTurnWordCol);
    SetColor(kLightGreen, kBlack);
    PrintText("Turn ");
    Locate(kStatusRow, kAfterTurnCol, 1);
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

namespace {

// Resume goes back through PlayGame rather than straight to the key loop, since 1 or 2 may have
// switched the side to move to CPU; the new pass then reads isComputer again and plays its move.
SuspensionExit RunSuspension() {
  GameState.mode = ModeSuspended;
  ShowKeyHelp();
  SetColor(kGreen, kBlack);
  Locate(kStatusRow, kStatusCol, 0);
  PrintText("Game Suspended");
  for (;;) {
    if (CloseRequested()) {
      QuitRequested = -1;
      return SuspensionExit::Quit;
    }
    switch (KeyHit()) {
      case keys::kDigit1: TogglePlayer(1); break;
      case keys::kDigit2: TogglePlayer(2); break;
      case keys::kEnter:
        GameState.mode = ModePlaying;
        ShowKeyHelp();
        return SuspensionExit::Resume;
      case keys::kUpperR:
      case keys::kLowerR:
        Locate(kStatusRow, kStatusCol, 0);
        PrintText(" Game Aborted.");
        GameState.mode = ModeIdle;
        ShowKeyHelp();
        return SuspensionExit::Abort;
      case keys::kEsc: QuitRequested = -1; return SuspensionExit::Quit;
      default: break;
    }
  }
}

}  // namespace
