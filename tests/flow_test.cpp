// Whole runs of the program on the scripted front end: the menu, the game
// loop and the suspension menu. Every test scripts its keys, close requests
// and waits up front, runs the program from its entry and then checks the
// screen, the records and the virtual time. Whole games are planned with a
// small Othello model of the test's own, which also writes the keys that
// play them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/records.h"
#include "test_support.h"
#include "tests/othello_model.h"

namespace {

using platform::Cell;
using platform::TextScreen;
using platform::scripted::ScriptedFrontEnd;
using namespace testing_support;

constexpr int kSpace = ' ';
using keys::kDigit1, keys::kDigit2, keys::kOtherKeyBase;

// ---------------------------------------------------------------------------
// Watching a run

bool SameScreen(const TextScreen& a, const TextScreen& b) {
  return a.cells == b.cells && a.row == b.row && a.col == b.col &&
         a.cursorVisible == b.cursorVisible && a.cursorStart == b.cursorStart &&
         a.cursorEnd == b.cursorEnd;
}

// Runs the program on a script and keeps what it drew: the screen each time
// the program waits or polls for input (so the screen at any moment of
// virtual time, and the screen the program ended with), and every cell
// written, with the time it was written.
class Observer final : public platform::FrontEnd {
 public:
  struct Shot {
    double at;
    TextScreen screen;
  };
  struct Write {
    double at;
    int row, col;
    Cell cell;
  };

  explicit Observer(ScriptedFrontEnd& script) : script_(script) {}

  platform::Clock::time_point Now() override { return script_.Now(); }
  uint64_t TimeOfDaySeed() override { return script_.TimeOfDaySeed(); }
  // The program's first call once RunProgram has bound the platform, which
  // is when a write observer can be installed.
  void SetTitle(std::string_view text) override {
    script_.SetTitle(text);
    platform::SetWriteObserver([this](int row, int col, Cell cell) {
      writes.push_back({script_.Elapsed(), row, col, cell});
    });
  }
  void Present(const TextScreen& screen, std::span<const platform::CellPos> changed,
               bool blinkOn) override {
    script_.Present(screen, changed, blinkOn);
  }
  void WaitInput(std::optional<platform::Clock::time_point> deadline, bool idle,
                 platform::InputSink& sink) override {
    const TextScreen& now = platform::Screen();
    if (shots.empty() || !SameScreen(shots.back().screen, now))
      shots.push_back({script_.Elapsed(), now});
    script_.WaitInput(deadline, idle, sink);
  }

  // The screen as it stood at this moment of virtual time.
  const TextScreen& At(double seconds) const {
    const Shot* found = &shots.front();
    for (const Shot& s : shots)
      if (s.at <= seconds + 1e-9) found = &s;
    return found->screen;
  }
  // The screen as the program left it (nothing is drawn after the last wait
  // or poll on any way the program ends).
  const TextScreen& Final() const { return shots.back().screen; }

  std::vector<Shot> shots;
  std::vector<Write> writes;

 private:
  ScriptedFrontEnd& script_;
};

struct Outcome {
  bool ended = false;  // the program ended by itself (else its script ran out)
  int status = -1;     // what RunProgram returned
};

Outcome RunObserved(Observer& observer) {
  Outcome out;
  try {
    out.status = RunProgram(observer);
    out.ended = true;
  } catch (const platform::scripted::ScriptExhausted&) {
  }
  return out;
}

// A script with its own clock, so keys can be placed at moments of the run.
struct Script {
  ScriptedFrontEnd fe;
  double at = 0;  // seconds of virtual time of the next event
  Script& To(double seconds) {
    if (seconds > at) {
      fe.Pass(seconds - at);
      at = seconds;
    }
    return *this;
  }
  Script& Tap(int code) {
    fe.Tap(code);
    return *this;
  }
  Script& Taps(std::initializer_list<int> codes) {
    for (int c : codes) fe.Tap(c);
    return *this;
  }
};

// The order MovePriority takes for the first game of a run whose random
// numbers are seeded with this value: the program is run once up to its
// first human turn. The same seed gives the same shuffle in any later run.
std::vector<int> FirstGamePriority(uint64_t seed) {
  ScriptedFrontEnd fe;
  fe.seed = seed;
  fe.Tap(kEnter);
  EXPECT_FALSE(RunScript(fe));
  return std::vector<int>(MovePriority, MovePriority + 64);
}

// ---------------------------------------------------------------------------
// A model of the game

using othello_model::Square;

// "d3" is column D (3), row 3 (2).
Square Sq(std::string_view name) { return {name[1] - '1', name[0] - 'a'}; }

std::vector<Square> Squares(std::string_view names) {
  std::vector<Square> out;
  for (size_t i = 0; i + 1 < names.size(); i += 2) out.push_back(Sq(names.substr(i, 2)));
  return out;
}

std::string Name(Square s) {
  return {static_cast<char>('a' + s.col), static_cast<char>('1' + s.row)};
}

// The tests' reference Othello, with the computer's choice and the board
// as BoardRows() writes it.
struct Model : othello_model::Game {
  // The computer's choice: the first legal square in its list order.
  std::optional<Square> ComputerChoice(const std::vector<int>& priority) const {
    for (int sq : priority)
      if (IsLegal({sq / 8, sq % 8})) return Square{sq / 8, sq % 8};
    return std::nullopt;
  }
  // The board in the notation of BoardRows(), with the hints of the side to
  // move if asked for.
  std::vector<std::string> Rows(bool hints) const {
    std::vector<std::string> rows(8, std::string(8, '.'));
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) rows[r][c] = ".XO"[cell[r][c]];
    if (hints)
      for (Square s : Legal()) rows[s.row][s.col] = '*';
    return rows;
  }
};

// The arrow keys that take the cursor from one square to another, the short
// way round (so they wrap where that is shorter).
std::vector<int> PathKeys(Square from, Square to) {
  std::vector<int> keys;
  int down = (to.row - from.row + 8) % 8;
  int right = (to.col - from.col + 8) % 8;
  if (down <= 4)
    keys.insert(keys.end(), down, kDown);
  else
    keys.insert(keys.end(), 8 - down, kUp);
  if (right <= 4)
    keys.insert(keys.end(), right, kRight);
  else
    keys.insert(keys.end(), 8 - right, kLeft);
  return keys;
}

using Chooser = std::function<Square(const Model&)>;

Chooser FirstLegal() {
  return [](const Model& m) { return m.Legal().front(); };
}
Chooser LastLegal() {
  return [](const Model& m) { return m.Legal().back(); };
}
// The human moves in this order ("d3c3..."), whoever makes them.
Chooser InOrder(std::string_view names) {
  auto moves = std::make_shared<std::vector<Square>>(Squares(names));
  auto next = std::make_shared<size_t>(0);
  return [moves, next](const Model& m) {
    if (*next >= moves->size()) {
      ADD_FAILURE() << "the move list ran out";
      return m.Legal().front();
    }
    return (*moves)[(*next)++];
  };
}

struct GameSetup {
  bool cpu[3] = {false, false, false};  // per player
  Chooser human = FirstLegal();
  std::vector<int> priority;    // the computer's square order in this game
  Square cursor;                // where the board cursor starts
  double start = 0;             // when the menu reads the Enter that starts it
  std::vector<double> presses;  // key presses the script makes during the game
  size_t turns = 1000;          // plan no more turns than this
};

enum class End { FullBoard, NoDiscs, TwoPasses };

// How long a human side's "Press any key." waits in the planned games: longer
// than the one second of the other waits, to tell them apart.
constexpr double kPromptWait = 1.5;

struct Turn {
  int player;
  bool cpu;
  bool pass;
  Square square;     // the move
  double at;         // when the turn's keys are read or its wait starts
  bool waitsForKey;  // a human side's first pass: "Press any key."
};

struct PlannedGame {
  std::vector<Turn> turns;
  Model final;
  Square cursor;    // where the game leaves the board cursor
  double over = 0;  // "  GAME  OVER  " appears
  double end = 0;   // the result appears and the menu is back
  End how = End::TwoPasses;
  int winner = 0;  // 0 for a draw
  int Count(bool cpu, bool pass) const {
    return static_cast<int>(std::count_if(
        turns.begin(), turns.end(), [&](const Turn& t) { return t.cpu == cpu && t.pass == pass; }));
  }
};

// Plays one game on the model and adds to the script the keys that play it
// on the program: the cursor path and Z (or z) for each human move, and for
// a human side's first pass a key pressed kPromptWait into its wait (the
// first key of the next human move, or a space when none follows at once).
// Keys are placed at the script's current time unless a pass needs a later
// one; keys for later human turns wait in the queue meanwhile, so every
// computer wait runs its full second unless one of setup.presses falls in
// it.
PlannedGame ScriptGame(Script& script, const GameSetup& setup) {
  PlannedGame out;
  Model m;
  Square cursor = setup.cursor;
  double now = setup.start;
  int passes = 0;
  bool freshKeyDue = false;  // the next key must end a wait for a key
  bool bigZ = true;

  auto press = [&](int code) {
    if (freshKeyDue) {
      EXPECT_LE(script.at, now);
      script.To(now);
      freshKeyDue = false;
    }
    script.Tap(code);
  };
  auto sleepFrom = [&](double from) {
    for (double p : setup.presses)
      if (p > from + 1e-9 && p <= from + 1 + 1e-9) return p;
    return from + 1;
  };

  for (;;) {
    if (out.turns.size() == setup.turns) {
      out.final = m;
      out.cursor = cursor;
      return out;  // cut short: no game over, and no key for a pending prompt
    }
    int black = m.Count(1), white = m.Count(2);
    if (black + white == 64 || black == 0 || white == 0 || passes > 1) {
      out.how = black + white == 64        ? End::FullBoard
                : black == 0 || white == 0 ? End::NoDiscs
                                           : End::TwoPasses;
      out.winner = black > white ? 1 : black < white ? 2 : 0;
      break;
    }
    int player = m.turn;
    bool cpu = setup.cpu[player];
    std::vector<Square> legal = m.Legal();
    if (freshKeyDue && (legal.empty() || cpu)) press(kSpace);
    if (legal.empty()) {
      ++passes;
      bool waitsForKey = passes == 1 && !cpu;
      out.turns.push_back({player, cpu, true, {}, now, waitsForKey});
      if (waitsForKey) {
        now += kPromptWait;
        freshKeyDue = true;
      } else {
        now = sleepFrom(now);
      }
      m.Pass();
      continue;
    }
    passes = 0;
    Square target;
    if (cpu) {
      target = *m.ComputerChoice(setup.priority);
      out.turns.push_back({player, true, false, target, now, false});
      now = sleepFrom(now);
    } else {
      target = setup.human(m);
      EXPECT_TRUE(m.IsLegal(target)) << Name(target) << " is no move for player " << player;
      out.turns.push_back({player, false, false, target, now, false});
      for (int key : PathKeys(cursor, target)) press(key);
      press(bigZ ? 'Z' : 'z');
      bigZ = !bigZ;
    }
    cursor = target;
    m.Play(target);
  }
  out.final = m;
  out.cursor = cursor;
  out.over = now;
  out.end = now + 1;
  return out;
}

// ---------------------------------------------------------------------------
// Reading the screen

// Foreground colours of a run of cells, one hex digit each.
std::string Colours(const TextScreen& s, int row, int first, int last) {
  std::string out;
  for (int c = first; c <= last; ++c) out += "0123456789abcdef"[s.At(row, c).fg];
  return out;
}

// The text at (row, col) and its colour, one digit per cell.
void ExpectShown(const TextScreen& s, int row, int col, std::string_view text,
                 std::string_view colours) {
  int last = col + static_cast<int>(text.size()) - 1;
  EXPECT_EQ(Text(s, row, col, last), text) << "row " << row << ", column " << col;
  EXPECT_EQ(Colours(s, row, col, last), colours) << "colours of \"" << text << "\"";
}

// Every square's centre cell as a character in the notation of BoardRows().
std::vector<std::string> ShownBoard(const TextScreen& s) {
  std::vector<std::string> rows;
  for (int r = 0; r < 8; ++r) {
    std::string row;
    for (int c = 0; c < 8; ++c) {
      const Cell& cell = s.At(2 * r + 6, 4 * c + 15);
      char ch = '?';
      if (cell.ch == ' ') ch = '.';
      if (cell.ch == 249 && cell.fg == 10) ch = '*';
      if (cell.ch == 1 && cell.fg == 7) ch = 'X';
      if (cell.ch == 2 && cell.fg == 15) ch = 'O';
      row += ch;
    }
    rows.push_back(row);
  }
  return rows;
}

std::string TwoDigits(int n) { return n < 10 ? " " + std::to_string(n) : std::to_string(n); }

void ExpectCounts(const TextScreen& s, int black, int white) {
  ExpectShown(s, 7, 67, TwoDigits(black), "aa");
  ExpectShown(s, 10, 67, TwoDigits(white), "aa");
}

void ExpectLabels(const TextScreen& s, bool cpu1, bool cpu2) {
  ExpectShown(s, 7, 55, cpu1 ? "CPU" : "MAN", cpu1 ? "666" : "eee");
  ExpectShown(s, 10, 55, cpu2 ? "CPU" : "MAN", cpu2 ? "666" : "eee");
}

std::vector<std::string> KeyHelp(const TextScreen& s) {
  std::vector<std::string> rows;
  for (int r = 17; r <= 21; ++r) rows.push_back(Text(s, r, 53, 70));
  return rows;
}

const std::vector<std::string> kIdleHelp = {"1 ...... 1P Toggle", "2 ...... 2P Toggle",
                                            "Enter ...... Start", std::string(18, ' '),
                                            "ESC ......... Quit"};
const std::vector<std::string> kSuspendedHelp = {"1 ...... 1P Toggle", "2 ...... 2P Toggle",
                                                 "Enter ... Continue", "R ..... Game Reset",
                                                 "ESC ......... Quit"};
const std::vector<std::string> kPlayingHelp = {"Arrow ..... Cursor", "Z ...... Set Piece",
                                               std::string(18, ' '), std::string(18, ' '),
                                               "ESC ... Suspension"};

const std::string kBlankLine(14, ' ');

// "Player p Turn " as the turn line shows it.
void ExpectTurnLine(const TextScreen& s, int player) {
  ExpectShown(s, 12, 55, "Player " + std::to_string(player) + " Turn ", "222222222aaaaa");
}

// The block cursor of a human turn, on the centre of this square.
void ExpectBlockCursorOn(const TextScreen& s, Square sq) {
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_EQ(s.row, 2 * sq.row + 6);
  EXPECT_EQ(s.col, 4 * sq.col + 15);
  EXPECT_EQ(s.cursorStart, 0);
  EXPECT_EQ(s.cursorEnd, 31);
}

bool BackgroundBlack(const TextScreen& s) {
  for (const auto& row : s.cells)
    for (const Cell& c : row)
      if (c.bg != 0) return false;
  return true;
}

// Checks that hold for every run: each screen seen had a black background,
// and a run that ended returned exit status 0.
void ExpectWholeRun(const Observer& o, const Outcome& out) {
  for (const Observer::Shot& shot : o.shots)
    EXPECT_TRUE(BackgroundBlack(shot.screen)) << "at " << shot.at << " s";
  if (out.ended) {
    EXPECT_EQ(out.status, 0);
  }
  EXPECT_TRUE(RingEmpty());
}

// ---------------------------------------------------------------------------
// Whole games

struct GameCase {
  const char* name;
  bool cpu1, cpu2;
  // The human moves in order; nullptr: the first legal square in row order,
  // or the last with lastLegal.
  const char* moves;
  bool lastLegal;
  uint64_t seed;
  // What the case is there to show, checked on the model so that the table
  // keeps covering it.
  End how;
  int winner;
  int humanPasses, cpuPasses;
};

const GameCase kGames[] = {
    {"BLACK takes every disc", false, false, "d3c3b3d2e1d6d7e3f4", false, 12345, End::NoDiscs, 1, 0,
     0},
    {"WHITE takes every disc", false, false, "d3c3b3e3f5a3c4e6f4g4", false, 12345, End::NoDiscs, 2,
     0, 0},
    {"two passes end it", false, false, "c4c5e6f5g6e7d6b3d7f7e8f8a2c7c6d8c8h5g8g7h7", false, 12345,
     End::TwoPasses, 1, 2, 0},
    {"full board, a pass and a draw", false, false,
     "e6f6g6f4e3d2e2d6c5e1e7d7d8c6c4c7b6g7h8b4f2c8b3f7g8d3b5g1d1a3b8b7e8c1f5g4f3a2a4a5h4h6f1g3h1c3"
     "b1h3a7a6g2a8h2f8h7g5h5b2c2a1",
     false, 12345, End::FullBoard, 0, 1, 0},
    {"MAN against CPU, both pass once", false, true, nullptr, false, 17, End::FullBoard, 2, 1, 1},
    {"CPU against MAN, CPU passes four times", true, false, nullptr, true, 36, End::FullBoard, 2, 1,
     4},
    {"CPU against CPU, passes on a full board", true, true, nullptr, false, 23, End::FullBoard, 2,
     0, 4},
    {"CPU against CPU, two passes end it", true, true, nullptr, false, 29, End::TwoPasses, 2, 0, 3},
};

// What every finished game leaves: the final position without hints, the
// counts, the result after a second of "  GAME  OVER  ", the idle menu with
// the text cursor off, and the records to match.
void ExpectFinishedGame(const Observer& o, const PlannedGame& g, bool cpu1, bool cpu2) {
  const Model& m = g.final;
  int black = m.Count(1), white = m.Count(2);

  EXPECT_EQ(BoardRows(), m.Rows(false));
  EXPECT_EQ(Players[1].discCount, black);
  EXPECT_EQ(Players[2].discCount, white);
  EXPECT_EQ(GameState.mode, ModeIdle);
  EXPECT_EQ(GameState.cursorRow, g.cursor.row);
  EXPECT_EQ(GameState.cursorCol, g.cursor.col);
  EXPECT_EQ(Players[1].isComputer, cpu1 ? -1 : 0);
  EXPECT_EQ(Players[2].isComputer, cpu2 ? -1 : 0);
  EXPECT_EQ(QuitRequested, 0);

  // During the pause: GAME OVER on row 12, row 13 as the last turn left it.
  std::string row13 = kBlankLine;
  if (g.how == End::TwoPasses && g.turns[g.turns.size() - 2].waitsForKey) row13 = "Press any key.";
  for (double into : {0.0, 0.5, 0.99}) {
    SCOPED_TRACE("GAME OVER + " + std::to_string(into) + " s");
    const TextScreen& pause = o.At(g.over + into);
    ExpectShown(pause, 12, 55, "  GAME  OVER  ", "22222222222222");
    EXPECT_EQ(Text(pause, 13, 55, 68), row13);
    EXPECT_FALSE(pause.cursorVisible);
    EXPECT_EQ(ShownBoard(pause), m.Rows(false));
    ExpectCounts(pause, black, white);
    EXPECT_EQ(KeyHelp(pause), kPlayingHelp);
  }

  const TextScreen& s = o.At(g.end);
  const char* result[] = {"  Draw  Game  ", "Player 1  Win!", "Player 2  Win!"};
  ExpectShown(s, 12, 55, "  GAME  OVER  ", "22222222222222");
  ExpectShown(s, 13, 55, result[g.winner], "aaaaaaaaaaaaaa");
  EXPECT_FALSE(s.cursorVisible);
  EXPECT_EQ(ShownBoard(s), m.Rows(false));
  ExpectCounts(s, black, white);
  ExpectLabels(s, cpu1, cpu2);
  EXPECT_EQ(KeyHelp(s), kIdleHelp);
}

// The screen during each pass and each computer turn.
void ExpectWaits(const Observer& o, const PlannedGame& g) {
  for (size_t i = 0; i < g.turns.size(); ++i) {
    const Turn& t = g.turns[i];
    if (!t.pass && !t.cpu) continue;  // a human move takes no time
    SCOPED_TRACE("turn " + std::to_string(i + 1) + " at " + std::to_string(t.at) + " s");
    const TextScreen& s = o.At(t.at + 0.25);
    if (t.waitsForKey) {
      EXPECT_TRUE(SameScreen(o.At(t.at + kPromptWait - 0.1), s)) << "still waiting for the key";
    }
    if (t.pass) {
      ExpectShown(s, 12, 55, "Player " + std::to_string(t.player) + "  PASS", "222222222aaaaa");
      bool afterPrompt = i > 0 && g.turns[i - 1].waitsForKey;
      if (t.waitsForKey || afterPrompt) {
        ExpectShown(s, 13, 55, "Press any key.", "aaaaaaaaaaaaaa");
      } else {
        EXPECT_EQ(Text(s, 13, 55, 68), kBlankLine);
      }
      EXPECT_FALSE(s.cursorVisible);
    } else {
      ExpectTurnLine(s, t.player);
      EXPECT_EQ(Text(s, 13, 55, 68), kBlankLine);
      EXPECT_TRUE(s.cursorVisible);
      EXPECT_EQ(s.row, 12);
      EXPECT_EQ(s.col, 68);
    }
  }
}

// A script that starts a game from the menu and plays it as planned, with
// the computer's square order the program will use for that game.
class GameRun {
 public:
  // The game starts with the given keys, or with those that switch the
  // sides to CPU in the menu and then Enter.
  GameRun(bool cpu1, bool cpu2, Chooser human, uint64_t seed, std::vector<int> startKeys = {}) {
    setup_.cpu[1] = cpu1;
    setup_.cpu[2] = cpu2;
    setup_.human = std::move(human);
    setup_.priority = FirstGamePriority(seed);
    script_.fe.seed = seed;
    if (startKeys.empty()) {
      if (cpu1) startKeys.push_back(kDigit1);
      if (cpu2) startKeys.push_back(kDigit2);
      startKeys.push_back(kEnter);
    }
    for (int key : startKeys) script_.Tap(key);
  }
  GameSetup& setup() { return setup_; }
  Script& script() { return script_; }
  PlannedGame Plan() { return ScriptGame(script_, setup_); }

 private:
  GameSetup setup_;
  Script script_;
};

TEST(GameLoop, GamesPlayToTheirResult) {
  for (const GameCase& c : kGames) {
    SCOPED_TRACE(c.name);
    Chooser human = c.moves ? InOrder(c.moves) : c.lastLegal ? LastLegal() : FirstLegal();
    GameRun run(c.cpu1, c.cpu2, human, c.seed);
    PlannedGame g = run.Plan();
    ASSERT_EQ(g.how, c.how);
    ASSERT_EQ(g.winner, c.winner);
    ASSERT_EQ(g.Count(false, true), c.humanPasses);
    ASSERT_EQ(g.Count(true, true), c.cpuPasses);
    // Typed while the game is on: still waiting at game over, so discarded.
    run.script().Taps({kDigit1, kDigit2, kEnter});
    run.script().To(g.end + 1).Tap(kEsc);

    Observer o(run.script().fe);
    Outcome out = RunObserved(o);
    EXPECT_TRUE(out.ended);
    ExpectWholeRun(o, out);
    ExpectFinishedGame(o, g, c.cpu1, c.cpu2);
    ExpectWaits(o, g);
    EXPECT_TRUE(SameScreen(o.Final(), o.At(g.end)));
    EXPECT_NEAR(run.script().fe.Elapsed(), g.end + 1, 1e-6);
  }
}

// Writes of cells made at or after this moment, up to (not including) the
// next moment given.
std::vector<Observer::Write> WritesBetween(const Observer& o, double from, double to) {
  std::vector<Observer::Write> out;
  for (const Observer::Write& w : o.writes)
    if (w.at >= from - 1e-9 && w.at < to - 1e-9) out.push_back(w);
  return out;
}

bool Wrote(const std::vector<Observer::Write>& writes, int row, int col) {
  return std::any_of(writes.begin(), writes.end(),
                     [&](const Observer::Write& w) { return w.row == row && w.col == col; });
}

// The first position of a game, with BLACK's four legal squares.
const std::vector<std::string> kOpening = {"........", "........", "...*....", "..*OX...",
                                           "...XO*..", "....*...", "........", "........"};

TEST(GameLoop, KeysDuringAComputerGameOnlyCutWaitsShort) {
  GameRun run(true, true, FirstLegal(), 29);
  // Each press ends the computer's wait it falls in.
  run.setup().presses = {0.5, 1.25, 2.0, 2.6, 3.1, 4.05};
  PlannedGame g = run.Plan();
  ASSERT_EQ(g.how, End::TwoPasses);
  const int codes[] = {kEsc, kDigit1, kEnter, 'Z', kUp, kDigit2};
  for (size_t i = 0; i < run.setup().presses.size(); ++i)
    run.script().To(run.setup().presses[i]).Tap(codes[i]);
  // Nor does a key shorten the pause before the result; it is discarded
  // with the rest.
  run.script().To(g.over + 0.5).Tap(kEsc);

  Observer o(run.script().fe);
  Outcome out = RunObserved(o);
  // The menu is waiting for a key: none of the keys above reached it.
  EXPECT_FALSE(out.ended);
  ExpectWholeRun(o, out);
  ExpectFinishedGame(o, g, true, true);
  EXPECT_NEAR(run.script().fe.Elapsed(), g.end, 1e-6);
  // The presses fell in the first six waits, each cut short; every later
  // wait took its full second.
  EXPECT_NEAR(g.turns[6].at, 4.05, 1e-6);
  EXPECT_NEAR(g.end, static_cast<double>(g.turns.size()) + 1 - (6 - 4.05), 1e-6);
}

TEST(GameLoop, CursorWrapsWithinItsRowOrColumn) {
  // The block cursor takes the foreground colour of its square: green on an
  // empty square before D3 (the first hint in row order), light green after.
  struct Case {
    std::vector<int> keys;
    Square at;
    uint8_t ch, fg;
  } cases[] = {
      {{}, Sq("a1"), ' ', 2},
      {{kUp}, Sq("a8"), ' ', 10},
      {{kLeft}, Sq("h1"), ' ', 2},
      {{kLeft, kRight}, Sq("a1"), ' ', 2},
      {{kUp, kDown}, Sq("a1"), ' ', 2},
      {{kUp, kLeft, kUp}, Sq("h7"), ' ', 10},
      {{kDown, kDown, kRight, kRight}, Sq("c3"), ' ', 2},
      {{kDown, kDown, kRight, kRight, kRight}, Sq("d3"), 249, 10},
      {{kDown, kDown, kRight, kRight, kRight, kRight}, Sq("e3"), ' ', 10},
      {{kDown, kDown, kDown, kRight, kRight, kRight}, Sq("d4"), 2, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("cursor to " + Name(c.at));
    Script script;
    script.Tap(kEnter);
    for (int key : c.keys) script.Tap(key);
    Observer o(script.fe);
    Outcome out = RunObserved(o);
    EXPECT_FALSE(out.ended);
    ExpectWholeRun(o, out);

    EXPECT_EQ(GameState.cursorRow, c.at.row);
    EXPECT_EQ(GameState.cursorCol, c.at.col);
    const TextScreen& s = o.Final();
    ExpectBlockCursorOn(s, c.at);
    const Cell& under = s.At(2 * c.at.row + 6, 4 * c.at.col + 15);
    EXPECT_EQ(under.ch, c.ch);
    EXPECT_EQ(under.fg, c.fg);

    // A cursor move hands nothing over: still BLACK's first turn.
    EXPECT_EQ(GameState.turn, 1);
    EXPECT_EQ(GameState.mode, ModePlaying);
    EXPECT_EQ(BoardRows(), kOpening);
    EXPECT_EQ(ShownBoard(s), kOpening);
    ExpectTurnLine(s, 1);
    EXPECT_EQ(Text(s, 13, 55, 68), kBlankLine);
    ExpectCounts(s, 2, 2);
    EXPECT_EQ(KeyHelp(s), kPlayingHelp);
  }
}

TEST(GameLoop, KeysWithoutAnActionChangeNothing) {
  // Each key comes a second into the game, alone; one second later Right
  // shows that the same key loop is still reading keys.
  struct Case {
    const char* what;
    std::vector<int> before;  // at the start, to place the cursor
    int code;
    bool release;  // sent as a key release
    Square after;  // where Right then takes the cursor
  } cases[] = {
      {"Z on an empty square", {}, 'Z', false, Sq("b1")},
      {"z on an empty square", {}, 'z', false, Sq("b1")},
      {"Z on a disc", {kDown, kDown, kDown, kRight, kRight, kRight}, 'Z', false, Sq("e4")},
      {"1", {}, kDigit1, false, Sq("b1")},
      {"2", {}, kDigit2, false, Sq("b1")},
      {"Enter", {}, kEnter, false, Sq("b1")},
      {"R", {}, 'R', false, Sq("b1")},
      {"Shift+1", {}, 33, false, Sq("b1")},
      {"a modifier", {}, kOtherKeyBase, false, Sq("b1")},
      {"release of Up", {}, -kUp, true, Sq("b1")},
      {"release of Z on a hint", {kDown, kDown, kRight, kRight, kRight}, -'Z', true, Sq("e3")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Script script;
    script.Tap(kEnter);
    for (int key : c.before) script.Tap(key);
    script.To(1);
    if (c.release)
      script.fe.Key(c.code);
    else
      script.Tap(c.code);
    script.To(2).Tap(kRight);
    Observer o(script.fe);
    Outcome out = RunObserved(o);
    EXPECT_FALSE(out.ended);
    ExpectWholeRun(o, out);

    EXPECT_TRUE(WritesBetween(o, 1, 2).empty()) << "the key drew something";
    std::vector<Observer::Write> moved = WritesBetween(o, 2, 3);
    EXPECT_TRUE(Wrote(moved, 12, 55));  // the turn line again
    EXPECT_TRUE(Wrote(moved, 12, 68));
    EXPECT_TRUE(Wrote(moved, 10, 27));  // the hint on D3
    EXPECT_EQ(BoardRows(), kOpening);
    EXPECT_EQ(GameState.turn, 1);
    EXPECT_EQ(GameState.mode, ModePlaying);
    EXPECT_EQ(Players[1].isComputer, 0);
    EXPECT_EQ(Players[2].isComputer, 0);
    ExpectBlockCursorOn(o.Final(), c.after);
    ExpectLabels(o.Final(), false, false);
  }
}

TEST(GameLoop, ComputerMoveLeavesTheCursorOnItsSquare) {
  std::vector<int> priority = FirstGamePriority(12345);
  Model m;
  m.Play(Sq("d3"));
  Model beforeCpu = m;
  std::optional<Square> choice = m.ComputerChoice(priority);
  ASSERT_TRUE(choice.has_value());
  Square cpuSquare = *choice;
  m.Play(cpuSquare);

  Script script;
  script.fe.seed = 12345;
  script.Taps({kDigit2, kEnter, kDown, kDown, kRight, kRight, kRight, 'Z'});
  // Then abort that game and start the next one, with the cursor where the
  // computer left it.
  script.To(1.5).Taps({kEsc, 'R', kEnter});
  Observer o(script.fe);
  Outcome out = RunObserved(o);
  EXPECT_FALSE(out.ended);
  ExpectWholeRun(o, out);

  // The computer's wait: its hints, its turn line, the text cursor at 12, 68.
  const TextScreen& waiting = o.At(0.5);
  EXPECT_EQ(ShownBoard(waiting), beforeCpu.Rows(true));
  ExpectTurnLine(waiting, 2);
  EXPECT_TRUE(waiting.cursorVisible);
  EXPECT_EQ(waiting.row, 12);
  EXPECT_EQ(waiting.col, 68);
  EXPECT_EQ(waiting.cursorStart, 0);
  EXPECT_EQ(waiting.cursorEnd, 31);

  const TextScreen& human = o.At(1.25);
  EXPECT_EQ(ShownBoard(human), m.Rows(true));
  ExpectTurnLine(human, 1);
  ExpectBlockCursorOn(human, cpuSquare);
  ExpectCounts(human, m.Count(1), m.Count(2));

  // The next game: the opening again, the cursor still on that square.
  const TextScreen& next = o.Final();
  EXPECT_EQ(BoardRows(), kOpening);
  EXPECT_EQ(ShownBoard(next), kOpening);
  ExpectTurnLine(next, 1);
  EXPECT_EQ(Text(next, 13, 55, 68), kBlankLine);
  ExpectCounts(next, 2, 2);
  ExpectBlockCursorOn(next, cpuSquare);
  EXPECT_EQ(GameState.cursorRow, cpuSquare.row);
  EXPECT_EQ(GameState.cursorCol, cpuSquare.col);
  EXPECT_NEAR(script.fe.Elapsed(), 1.5, 1e-6);
}

TEST(GameLoop, CursorCarriesIntoTheNextGame) {
  struct Case {
    const char* what;
    bool cpu;  // both sides CPU in the first game; player 1 is MAN again for the second
    uint64_t seed;
  } cases[] = {{"after a human move", false, 12345}, {"after a computer move", true, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameRun run(c.cpu, c.cpu, InOrder("d3c3b3d2e1d6d7e3f4"), c.seed);
    PlannedGame g = run.Plan();
    run.script().To(g.end + 1);
    if (c.cpu) run.script().Tap(kDigit1);
    run.script().Tap(kEnter);
    Observer o(run.script().fe);
    Outcome out = RunObserved(o);
    EXPECT_FALSE(out.ended);
    ExpectWholeRun(o, out);

    const TextScreen& s = o.Final();
    EXPECT_EQ(BoardRows(), kOpening);
    EXPECT_EQ(ShownBoard(s), kOpening);
    ExpectTurnLine(s, 1);
    EXPECT_EQ(Text(s, 13, 55, 68), kBlankLine);
    ExpectLabels(s, false, c.cpu);
    EXPECT_EQ(KeyHelp(s), kPlayingHelp);
    ExpectBlockCursorOn(s, g.cursor);
    EXPECT_EQ(GameState.cursorRow, g.cursor.row);
    EXPECT_EQ(GameState.cursorCol, g.cursor.col);
    EXPECT_NEAR(run.script().fe.Elapsed(), g.end + 1, 1e-6);
  }
}

TEST(GameLoop, CloseRequestDuringAHumanTurnEndsTheProgram) {
  Script script;
  script.Taps({kEnter, kRight}).To(1).fe.Close();
  script.Tap(kRight);  // never read
  Observer o(script.fe);
  Outcome out = RunObserved(o);
  EXPECT_TRUE(out.ended);
  ExpectWholeRun(o, out);
  EXPECT_EQ(QuitRequested, -1);
  EXPECT_EQ(GameState.mode, ModePlaying);
  EXPECT_EQ(GameState.cursorCol, 1);
  EXPECT_TRUE(WritesBetween(o, 1, 2).empty());
  EXPECT_TRUE(SameScreen(o.Final(), o.At(0.5)));
  ExpectBlockCursorOn(o.Final(), Sq("b1"));
  EXPECT_NEAR(script.fe.Elapsed(), 1, 1e-6);
}

TEST(GameLoop, CloseRequestDuringAComputerGameEndsTheProgram) {
  // The request arrives during the third computer's wait and ends it; the
  // computer makes its move, and the top of the turn loop sees the request
  // right after it, before the recount.
  GameRun run(true, true, FirstLegal(), 29);
  PlannedGame g = run.Plan();
  run.script().To(2.5).fe.Close();
  Observer o(run.script().fe);
  Outcome out = RunObserved(o);
  EXPECT_TRUE(out.ended);
  ExpectWholeRun(o, out);
  EXPECT_EQ(QuitRequested, -1);
  EXPECT_EQ(GameState.mode, ModePlaying);
  EXPECT_NEAR(run.script().fe.Elapsed(), 2.5, 1e-6);

  Model m;
  for (int i = 0; i < 2; ++i) m.Play(g.turns[i].square);
  std::vector<std::string> shown = m.Rows(true);  // player 1's hints before the third move
  int black = m.Count(1), white = m.Count(2);
  m.Play(g.turns[2].square);
  std::vector<std::string> after = m.Rows(false);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if (after[r][c] != '.') shown[r][c] = after[r][c];
  EXPECT_EQ(BoardRows(), shown);
  const TextScreen& s = o.Final();
  EXPECT_EQ(ShownBoard(s), shown);
  ExpectCounts(s, black, white);
  EXPECT_EQ(Players[1].discCount, black);
  ExpectTurnLine(s, 1);
  EXPECT_TRUE(s.cursorVisible);
}

TEST(Menu, EscOrCloseRequestEndsTheProgram) {
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "close request" : "Esc");
    Script script;
    script.To(1);
    if (close) {
      script.fe.Close();
    } else {
      script.Tap(kEsc);
    }
    script.Tap(kDigit1);  // waiting with the request, never handled
    Observer o(script.fe);
    Outcome out = RunObserved(o);
    EXPECT_TRUE(out.ended);
    ExpectWholeRun(o, out);
    EXPECT_EQ(QuitRequested, 0);
    EXPECT_EQ(GameState.mode, ModeIdle);
    EXPECT_EQ(Players[1].isComputer, 0);
    EXPECT_TRUE(WritesBetween(o, 1, 2).empty());
    EXPECT_TRUE(SameScreen(o.Final(), o.At(0.5)));
    EXPECT_NEAR(script.fe.Elapsed(), 1, 1e-6);

    // The first menu: the frame with an empty board, no counts, blank
    // status lines, both sides MAN, the idle keys and no cursor.
    const TextScreen& s = o.Final();
    EXPECT_FALSE(s.cursorVisible);
    EXPECT_EQ(KeyHelp(s), kIdleHelp);
    ExpectLabels(s, false, false);
    EXPECT_EQ(ShownBoard(s), std::vector<std::string>(8, "........"));
    EXPECT_EQ(Text(s, 7, 67, 68), "  ");
    EXPECT_EQ(Text(s, 10, 67, 68), "  ");
    EXPECT_EQ(Text(s, 12, 55, 68), kBlankLine);
    EXPECT_EQ(Text(s, 13, 55, 68), kBlankLine);
  }
}

TEST(Menu, KeysTypedAfterAnAbortAreHandled) {
  // Typed together with the R: the menu gets the 1 and then the Enter, and
  // the next game starts with BLACK played by the computer.
  Script script;
  script.fe.seed = 12345;
  script.Taps({kEnter, kEsc, 'R', kDigit1, kEnter});
  Observer o(script.fe);
  Outcome out = RunObserved(o);
  EXPECT_FALSE(out.ended);
  ExpectWholeRun(o, out);
  EXPECT_EQ(Players[1].isComputer, -1);
  ExpectLabels(o.Final(), true, false);
  EXPECT_EQ(Players[1].discCount + Players[2].discCount, 5);  // BLACK has moved
  EXPECT_EQ(GameState.turn, 2);
  EXPECT_NEAR(script.fe.Elapsed(), 1, 1e-6);
}

TEST(Suspension, EscShowsTheSuspendedPanel) {
  Script script;
  script.Taps({kEnter, kDown, kDown, kRight, kRight, kRight, kEsc});
  Observer o(script.fe);
  Outcome out = RunObserved(o);
  EXPECT_FALSE(out.ended);
  ExpectWholeRun(o, out);

  const TextScreen& s = o.Final();
  ExpectShown(s, 12, 55, "Game Suspended", "22222222222222");
  EXPECT_EQ(Text(s, 13, 55, 68), kBlankLine);
  EXPECT_FALSE(s.cursorVisible);
  EXPECT_EQ(KeyHelp(s), kSuspendedHelp);
  EXPECT_EQ(ShownBoard(s), kOpening);
  ExpectCounts(s, 2, 2);
  EXPECT_EQ(BoardRows(), kOpening);
  EXPECT_EQ(GameState.mode, ModeSuspended);
  EXPECT_EQ(GameState.turn, 1);
  EXPECT_EQ(GameState.passCount, 0);
  EXPECT_EQ(GameState.cursorRow, 2);
  EXPECT_EQ(GameState.cursorCol, 3);
}

TEST(Suspension, EnterResumesTheSameTurn) {
  Script script;
  script.Taps({kEnter, kDown, kDown, kRight, kRight, kRight, kEsc});
  // Ignored while suspended: Z on the hint under the cursor, the arrows,
  // other keys and releases.
  script.To(0.5).Taps({'Z', 'z', kUp, kDown, kLeft, kRight, 'x', '!', kSpace, '3', kOtherKeyBase});
  script.fe.Key(-kEnter).Key(-'R').Key(-kEsc);
  script.To(1).Tap(kEnter);
  script.To(2).Tap('Z');
  Observer o(script.fe);
  Outcome out = RunObserved(o);
  EXPECT_FALSE(out.ended);
  ExpectWholeRun(o, out);

  EXPECT_TRUE(WritesBetween(o, 0.5, 1).empty());
  // Resuming goes on after the recount: the counts are not drawn again, the
  // turn line and the hints are.
  std::vector<Observer::Write> resumed = WritesBetween(o, 1, 2);
  EXPECT_FALSE(Wrote(resumed, 7, 67));
  EXPECT_FALSE(Wrote(resumed, 10, 68));
  EXPECT_TRUE(Wrote(resumed, 12, 55));
  EXPECT_TRUE(Wrote(resumed, 10, 27));

  const TextScreen& s = o.At(1.5);
  ExpectTurnLine(s, 1);
  EXPECT_EQ(Text(s, 13, 55, 68), kBlankLine);
  ExpectBlockCursorOn(s, Sq("d3"));
  EXPECT_EQ(KeyHelp(s), kPlayingHelp);
  EXPECT_EQ(ShownBoard(s), kOpening);
  ExpectLabels(s, false, false);

  // The Z after resuming places on D3: the same turn, the same square.
  Model m;
  m.Play(Sq("d3"));
  EXPECT_EQ(BoardRows(), m.Rows(true));
  EXPECT_EQ(GameState.turn, 2);
  EXPECT_EQ(GameState.mode, ModePlaying);
  ExpectTurnLine(o.Final(), 2);
  ExpectBlockCursorOn(o.Final(), Sq("d3"));
}

TEST(Suspension, MoverSwitchedToComputerPlaysOnResume) {
  std::vector<int> priority = FirstGamePriority(12345);
  Model m;
  std::optional<Square> choice = m.ComputerChoice(priority);
  ASSERT_TRUE(choice.has_value());
  Square cpuSquare = *choice;
  m.Play(cpuSquare);

  Script script;
  script.fe.seed = 12345;
  script.Taps({kEnter, kEsc, kDigit1, kEnter});
  Observer o(script.fe);
  Outcome out = RunObserved(o);
  EXPECT_FALSE(out.ended);
  ExpectWholeRun(o, out);

  const TextScreen& waiting = o.At(0.5);
  ExpectTurnLine(waiting, 1);
  EXPECT_TRUE(waiting.cursorVisible);
  EXPECT_EQ(waiting.row, 12);
  EXPECT_EQ(waiting.col, 68);
  EXPECT_EQ(KeyHelp(waiting), kPlayingHelp);
  ExpectLabels(waiting, true, false);

  EXPECT_NEAR(script.fe.Elapsed(), 1, 1e-6);
  EXPECT_EQ(BoardRows(), m.Rows(true));
  EXPECT_EQ(GameState.turn, 2);
  EXPECT_EQ(Players[1].isComputer, -1);
  ExpectTurnLine(o.Final(), 2);
  ExpectBlockCursorOn(o.Final(), cpuSquare);
}

TEST(Suspension, AbortShowsInTheColourLastSet) {
  // No colour is set for " Game Aborted.": green after "Game Suspended",
  // brown after a CPU label, yellow after a MAN label.
  struct Case {
    std::vector<int> keys;
    char fg;
    bool cpu1, cpu2;
  } cases[] = {
      {{'R'}, '2', false, false},         {{'r'}, '2', false, false},
      {{kDigit1, 'R'}, '6', true, false}, {{kDigit1, kDigit1, 'r'}, 'e', false, false},
      {{kDigit2, 'R'}, '6', false, true}, {{kDigit1, kDigit2, kDigit2, 'R'}, 'e', true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, colour " << c.fg);
    Script script;
    script.Taps({kEnter, kEsc});
    for (int key : c.keys) script.Tap(key);
    Observer o(script.fe);
    Outcome out = RunObserved(o);
    EXPECT_FALSE(out.ended);  // back in the menu
    ExpectWholeRun(o, out);

    const TextScreen& s = o.Final();
    ExpectShown(s, 12, 55, " Game Aborted.", std::string(14, c.fg));
    EXPECT_EQ(Text(s, 13, 55, 68), kBlankLine);
    EXPECT_FALSE(s.cursorVisible);
    EXPECT_EQ(KeyHelp(s), kIdleHelp);
    ExpectLabels(s, c.cpu1, c.cpu2);
    // The board keeps the hints of the interrupted turn.
    EXPECT_EQ(ShownBoard(s), kOpening);
    EXPECT_EQ(BoardRows(), kOpening);
    EXPECT_EQ(GameState.mode, ModeIdle);
    EXPECT_EQ(QuitRequested, 0);
    EXPECT_EQ(Players[1].isComputer, c.cpu1 ? -1 : 0);
    EXPECT_EQ(Players[2].isComputer, c.cpu2 ? -1 : 0);
  }
}

TEST(Suspension, EscOrCloseRequestQuitsWithoutDrawing) {
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "close request" : "Esc");
    Script script;
    script.Taps({kEnter, kEsc}).To(1);
    if (close)
      script.fe.Close();
    else
      script.Tap(kEsc);
    script.Tap(kDigit1);  // never handled
    Observer o(script.fe);
    Outcome out = RunObserved(o);
    EXPECT_TRUE(out.ended);
    ExpectWholeRun(o, out);
    EXPECT_EQ(QuitRequested, -1);
    EXPECT_EQ(GameState.mode, ModeSuspended);
    EXPECT_EQ(Players[1].isComputer, 0);
    EXPECT_TRUE(WritesBetween(o, 1, 2).empty());
    EXPECT_TRUE(SameScreen(o.Final(), o.At(0.5)));
    ExpectShown(o.Final(), 12, 55, "Game Suspended", "22222222222222");
    EXPECT_NEAR(script.fe.Elapsed(), 1, 1e-6);
  }
}

TEST(GameLoop, KeyPressedDuringAComputerWaitGoesToTheNextHumanTurn) {
  std::vector<int> priority = FirstGamePriority(12345);
  Model m;
  m.Play(Sq("d3"));
  std::optional<Square> choice = m.ComputerChoice(priority);
  ASSERT_TRUE(choice.has_value());
  Square cpuSquare = *choice;
  m.Play(cpuSquare);
  Square right{cpuSquare.row, (cpuSquare.col + 1) % 8};

  Script script;
  script.fe.seed = 12345;
  script.Taps({kDigit2, kEnter, kDown, kDown, kRight, kRight, kRight, 'Z'});
  script.To(0.5).Tap(kRight);  // the computer moves at once, BLACK's turn reads it
  Observer o(script.fe);
  Outcome out = RunObserved(o);
  EXPECT_FALSE(out.ended);
  ExpectWholeRun(o, out);
  EXPECT_NEAR(script.fe.Elapsed(), 0.5, 1e-6);
  EXPECT_EQ(BoardRows(), m.Rows(true));
  EXPECT_EQ(GameState.turn, 1);
  EXPECT_EQ(GameState.cursorRow, right.row);
  EXPECT_EQ(GameState.cursorCol, right.col);
  ExpectBlockCursorOn(o.Final(), right);
}

TEST(GameLoop, CloseRequestWhileAPassWaitsForAKeyEndsTheProgram) {
  // The request ends the wait for a key; the top of the turn loop sees it.
  const GameCase& c = kGames[2];
  ASSERT_EQ(c.humanPasses, 2);
  GameRun full(false, false, InOrder(c.moves), c.seed);
  PlannedGame whole = full.Plan();
  size_t pass = 0;
  while (!whole.turns[pass].waitsForKey) ++pass;

  GameRun run(false, false, InOrder(c.moves), c.seed);
  run.setup().turns = pass + 1;
  PlannedGame g = run.Plan();
  double at = g.turns[pass].at;
  run.script().To(at + 0.5).fe.Close();
  Observer o(run.script().fe);
  Outcome out = RunObserved(o);
  EXPECT_TRUE(out.ended);
  ExpectWholeRun(o, out);
  EXPECT_EQ(QuitRequested, -1);
  EXPECT_EQ(GameState.mode, ModePlaying);
  EXPECT_TRUE(WritesBetween(o, at + 0.5, at + 1).empty());
  const TextScreen& s = o.Final();
  EXPECT_TRUE(SameScreen(s, o.At(at + 0.25)));
  ExpectShown(s, 12, 64, " PASS", "aaaaa");
  ExpectShown(s, 13, 55, "Press any key.", "aaaaaaaaaaaaaa");
  EXPECT_EQ(ShownBoard(s), g.final.Rows(false));
}

TEST(GameLoop, CloseRequestDuringTheGameOverPauseEndsIt) {
  // The request cuts the pause short: the result is printed, the game ends
  // as usual, and the menu sees the request at once and the program ends.
  GameRun run(false, false, InOrder(kGames[0].moves), kGames[0].seed);
  PlannedGame g = run.Plan();
  run.script().To(g.over + 0.5).fe.Close();
  Observer o(run.script().fe);
  Outcome out = RunObserved(o);
  EXPECT_TRUE(out.ended);
  ExpectWholeRun(o, out);
  EXPECT_NEAR(run.script().fe.Elapsed(), g.over + 0.5, 1e-6);
  EXPECT_EQ(QuitRequested, 0);
  EXPECT_EQ(GameState.mode, ModeIdle);
  EXPECT_EQ(BoardRows(), g.final.Rows(false));
  ExpectShown(o.At(g.over + 0.25), 12, 55, "  GAME  OVER  ", "22222222222222");
  EXPECT_EQ(Text(o.At(g.over + 0.25), 13, 55, 68), kBlankLine);
  const char* result[] = {"  Draw  Game  ", "Player 1  Win!", "Player 2  Win!"};
  ExpectShown(o.Final(), 13, 55, result[g.winner], "aaaaaaaaaaaaaa");
  EXPECT_EQ(KeyHelp(o.Final()), kIdleHelp);
}

TEST(Suspension, BothSwitchedToComputerPlayTheGameOut) {
  GameRun run(true, true, FirstLegal(), 29, {kEnter, kEsc, kDigit1, kDigit2, kEnter});
  run.setup().presses = {0.5};
  PlannedGame g = run.Plan();
  run.script().To(0.5).Tap(kEsc);  // no key loop runs: only cuts the first wait short
  Observer o(run.script().fe);
  Outcome out = RunObserved(o);
  EXPECT_FALSE(out.ended);  // in the menu, the Esc discarded at game over
  ExpectWholeRun(o, out);
  ExpectFinishedGame(o, g, true, true);
  EXPECT_NEAR(run.script().fe.Elapsed(), g.end, 1e-6);
}

}  // namespace
