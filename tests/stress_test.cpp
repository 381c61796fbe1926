// Long randomised runs of the whole program on a virtual clock.
//
// KeyFlood: a front end that makes up key codes, close requests and passing
// time from a seeded generator as the program asks for input, and checks the
// game's invariants at every wait and every refresh: the board's ring and
// codes, the disc counts against the board and the screen, the cursor, the
// computer's square list, the board on screen, and that nothing is drawn
// outside the fields the game owns once the frame is up.
//
// Soak: a thousand games between two computer sides back to back, each
// checked at its end against an Othello legality check of this file's own.
//
// Nothing here reads the wall clock: every front end runs its own virtual
// clock and hands the program a fixed seed. ZAVRO_FLOOD_EVENTS,
// ZAVRO_FLOOD_SEED and ZAVRO_SOAK_GAMES scale the runs up for a long manual
// run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "flow/flow.h"
#include "game/records.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "test_support.h"
#include "tests/othello_model.h"

namespace {

using platform::Cell;
using platform::Clock;
using platform::TextScreen;
using testing_support::Text;

using keys::kDigit1, keys::kDigit2, keys::kDown, keys::kEnter, keys::kEsc, keys::kLeft,
    keys::kLowerR, keys::kLowerZ, keys::kRight, keys::kUp, keys::kUpperR, keys::kUpperZ;

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoull(text, nullptr, 10);
}

Clock::duration Seconds(double s) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

double ToSeconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ---------------------------------------------------------------------------
// The position as the records hold it.

using Grid = std::array<std::array<uint8_t, 8>, 8>;

Grid ReadBoard() {
  Grid g{};
  for (int16_t r = 0; r < 8; ++r)
    for (int16_t c = 0; c < 8; ++c) g[r][c] = Board(r, c);
  return g;
}

struct DiscCounts {
  int black = 0, white = 0;
  int Total() const { return black + white; }
};

DiscCounts CountOf(const Grid& g) {
  DiscCounts n;
  for (const auto& row : g)
    for (uint8_t code : row) {
      if (code == CellBlack) ++n.black;
      if (code == CellWhite) ++n.white;
    }
  return n;
}

// The discs of a grid in the tests' reference Othello; a player's disc is
// the cell code player + 1.
othello_model::Game ModelOf(const Grid& g) {
  othello_model::Game m;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      m.cell[r][c] = g[r][c] == CellBlack ? 1 : g[r][c] == CellWhite ? 2 : 0;
  return m;
}

bool HasLegalMove(const Grid& g, uint8_t mover) { return !ModelOf(g).Legal(mover - 1).empty(); }

// The discs alone: a hint is an empty square.
Grid DiscsOf(Grid g) {
  for (auto& row : g)
    for (uint8_t& code : row)
      if (code == CellHint) code = CellEmpty;
  return g;
}

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%2d", n);
  return text;
}

// ---------------------------------------------------------------------------
// The computer's square list: the seven groups as the game must always hold
// them, whatever it has shuffled.

constexpr int kGroupStart[] = {0, 4, 8, 20, 36, 52, 60, 64};
constexpr int8_t kGroupSquares[64] = {
    0,  7,  56, 63,                                                  // corners
    27, 28, 35, 36,                                                  // centre four, fixed order
    18, 19, 20, 21, 26, 29, 34, 37, 42, 43, 44, 45,                  // ring around the centre
    2,  3,  4,  5,  16, 23, 24, 31, 32, 39, 40, 47, 58, 59, 60, 61,  // far edges
    10, 11, 12, 13, 17, 22, 25, 30, 33, 38, 41, 46, 50, 51, 52, 53,  // second ring
    1,  6,  8,  15, 48, 55, 57, 62,                                  // edges next to a corner
    9,  14, 49, 54,                                                  // next to a corner diagonally
};

struct GroupTables {
  std::array<int, 64> ofIndex{};
  std::array<int, 64> ofSquare{};
  GroupTables() {
    for (int g = 0; g < 7; ++g)
      for (int i = kGroupStart[g]; i < kGroupStart[g + 1]; ++i) {
        ofIndex[i] = g;
        ofSquare[kGroupSquares[i]] = g;
      }
  }
};
const GroupTables kGroups;

// Empty when the list holds every square once, each in its own group, and
// the centre four in table order; otherwise what is wrong.
std::string MovePriorityProblem() {
  uint64_t seen = 0;
  for (int i = 0; i < 64; ++i) {
    int s = MovePriority[i];
    auto at = [&] { return "MovePriority[" + std::to_string(i) + "] = " + std::to_string(s); };
    if (s < 0 || s > 63) return at() + " is no square";
    if (kGroups.ofSquare[s] != kGroups.ofIndex[i]) return at() + " is outside its group";
    if (seen & (uint64_t{1} << s)) return at() + " is there twice";
    seen |= uint64_t{1} << s;
  }
  for (int i = 4; i < 8; ++i)
    if (MovePriority[i] != kGroupSquares[i]) return "the centre four are not 27, 28, 35, 36";
  return {};
}

// ---------------------------------------------------------------------------
// The invariants, checked at every wait and refresh and, for the screen, at
// every written cell.

struct Broken {
  std::string what;
};

std::string StateDump() {
  std::ostringstream out;
  out << "mode " << int(GameState.mode) << ", turn " << int(GameState.turn) << ", passCount "
      << int(GameState.passCount) << ", cursor (" << int(GameState.cursorRow) << ", "
      << int(GameState.cursorCol) << "), isComputer " << int(Players[1].isComputer) << "/"
      << int(Players[2].isComputer) << ", discCount " << int(Players[1].discCount) << "/"
      << int(Players[2].discCount) << ", QuitRequested " << int(QuitRequested) << "\n";
  for (const std::string& row : testing_support::BoardRows()) out << "  " << row << "\n";
  const TextScreen& s = platform::Screen();
  out << "  row 12 [" << Text(s, 12, 55, 68) << "] row 13 [" << Text(s, 13, 55, 68) << "]";
  return out.str();
}

[[noreturn]] void Fail(const std::string& what) { throw Broken{what + "\n" + StateDump()}; }

bool IsSquareCentre(int row, int col) {
  return row >= 6 && row <= 20 && row % 2 == 0 && col >= 15 && col <= 43 && (col - 15) % 4 == 0;
}

// The cells the game may write once the frame is drawn.
bool WritableAfterFrame(int row, int col) {
  if (IsSquareCentre(row, col)) return true;
  if ((row == 7 || row == 10) && ((col >= 55 && col <= 57) || col == 67 || col == 68)) return true;
  if ((row == 12 || row == 13) && col >= 55 && col <= 68) return true;
  return row >= 17 && row <= 21 && col >= 53 && col <= 70;
}

// How a board code is drawn: the glyph and, for all but an empty square,
// its colour.
constexpr uint8_t kGlyph[4] = {' ', 249, 1, 2};
constexpr uint8_t kGlyphColour[4] = {0, 10, 7, 15};

struct Tally {
  uint64_t runs = 0, endedAtOnce = 0, endedByClose = 0, endedInGame = 0;
  uint64_t games = 0, gamesOver = 0, suspensions = 0, resumes = 0, aborts = 0;
  uint64_t toggles = 0, moves = 0, passes = 0, bursts = 0;
};

class Invariants {
 public:
  // A new run of the program: its records start zeroed.
  void StartRun() {
    frameDone_ = false;
    shown_.reset();
    scoresShown_ = false;
    lastMode_ = ModeIdle;
    lastKind_ = {0, 0};
    lastDiscs_ = {};
    lastTurn_ = 0;
  }

  // Everything drawn before the first wait belongs to the frame and the
  // first key help; from then on only the game's own fields change.
  void FrameDone() { frameDone_ = true; }

  void OnWrite(int row, int col, Cell cell) {
    if (cell.bg != 0) Fail(Where("background " + std::to_string(cell.bg), row, col));
    if (frameDone_ && !WritableAfterFrame(row, col))
      Fail(Where("write outside the fields", row, col));
    if (IsSquareCentre(row, col) && frameDone_) {
      // A disc drawn means the counts are stale until the next recount.
      if (cell.ch == 1 || cell.ch == 2) scoresShown_ = false;
    }
    // The recount's last cell: player 2's count in light green.
    if (row == 10 && col == 68 && cell.fg == 10) scoresShown_ = true;
    if (row == 12 && col == 68 && cell.ch == 'S') ++tally.passes;
  }

  void Check(const TextScreen& s) {
    if (!testing_support::RingEmpty()) Fail("the ring around the board was written");
    for (const auto& row : Board.cells)
      for (uint8_t code : row)
        if (code > 3) Fail("a cell holds code " + std::to_string(code));
    if (GameState.cursorRow < 0 || GameState.cursorRow > 7 || GameState.cursorCol < 0 ||
        GameState.cursorCol > 7)
      Fail("the cursor left the board");
    if (std::string why = MovePriorityProblem(); !why.empty()) Fail(why);

    Grid g = ReadBoard();
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        const Cell& cell = s.At(2 * r + 6, 4 * c + 15);
        uint8_t code = g[r][c];
        if (cell.ch != kGlyph[code] || (code != CellEmpty && cell.fg != kGlyphColour[code]))
          Fail(Where("the screen does not show the board", 2 * r + 6, 4 * c + 15));
      }

    DiscCounts n = CountOf(g);
    if (scoresShown_) {
      if (Players[1].discCount != n.black || Players[2].discCount != n.white)
        Fail("discCount does not match the board after a recount");
      if (Text(s, 7, 67, 68) != TwoDigits(n.black) || Text(s, 10, 67, 68) != TwoDigits(n.white))
        Fail("the counts on screen do not match the board");
    }
    for (int p = 1; p <= 2; ++p) {
      int8_t flag = Players[p].isComputer;
      if (flag != 0 && flag != -1) Fail("isComputer holds " + std::to_string(flag));
      if (frameDone_ && Text(s, p == 1 ? 7 : 10, 55, 57) != (flag ? "CPU" : "MAN"))
        Fail("the kind label does not match isComputer");
      if (flag != lastKind_[p - 1]) ++tally.toggles;
      lastKind_[p - 1] = flag;
    }

    FollowGame(g);
  }

  // Every cell that looks different from the previous frame is among the
  // changed cells that the frame comes with; the first frame has them all.
  void CheckChanged(const TextScreen& s, std::span<const platform::CellPos> changed) {
    std::array<std::array<bool, platform::kCols>, platform::kRows> listed{};
    for (const platform::CellPos& p : changed) {
      if (listed[p.row][p.col]) Fail(Where("a changed cell listed twice", p.row + 1, p.col + 1));
      listed[p.row][p.col] = true;
    }
    for (int r = 0; r < platform::kRows; ++r)
      for (int c = 0; c < platform::kCols; ++c)
        if ((!shown_ || s.cells[r][c] != shown_->cells[r][c]) && !listed[r][c])
          Fail(Where("a changed cell not handed to Present", r + 1, c + 1));
    shown_ = s;
  }

  // Where the text cursor may blink when the screen is shown: after "Turn "
  // or, in a human turn, on the cursor square.
  void CheckCursor(const TextScreen& s) {
    if (!s.cursorVisible) return;
    bool turnLine = s.row == 12 && s.col == 68;
    bool onSquare = s.row == 2 * GameState.cursorRow + 6 && s.col == 4 * GameState.cursorCol + 15;
    if (!turnLine && !onSquare) Fail(Where("the text cursor shows off its places", s.row, s.col));
  }

  Tally tally;

 private:
  static std::string Where(const std::string& what, int row, int col) {
    return what + " at row " + std::to_string(row) + ", column " + std::to_string(col);
  }

  // From one wait to the next a game makes at most one move, and every
  // move is a legal Othello move of the side to move, with every bracketed
  // line turned.
  void FollowGame(const Grid& g) {
    int8_t mode = GameState.mode;
    Grid discs = DiscsOf(g);
    if (lastMode_ == ModeIdle && mode == ModePlaying) {
      ++tally.games;
      Grid start{};
      start[3][3] = start[4][4] = CellWhite;
      start[3][4] = start[4][3] = CellBlack;
      if (g != start || GameState.turn != 1 || GameState.passCount != 0)
        Fail("a new game does not start from the initial position");
    } else if (mode != ModeIdle && discs != lastDiscs_) {
      int placed = 0, pr = 0, pc = 0;
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
          if (lastDiscs_[r][c] == CellEmpty && discs[r][c] != CellEmpty) ++placed, pr = r, pc = c;
      uint8_t mover = static_cast<uint8_t>(lastTurn_ + 1);
      if (placed != 1) Fail("the discs changed by other than one move between two waits");
      if (discs[pr][pc] != mover) Fail("a disc was placed for the side not to move");
      othello_model::Game before = ModelOf(lastDiscs_), after = before;
      after.Play({pr, pc}, mover - 1);
      if (!before.IsLegal({pr, pc}, mover - 1))
        Fail("an illegal move at row " + std::to_string(pr) + ", column " + std::to_string(pc));
      if (std::memcmp(after.cell, ModelOf(discs).cell, sizeof after.cell) != 0)
        Fail("a move turned other discs than it brackets");
      ++tally.moves;
    }
    if (lastMode_ == ModePlaying && mode == ModeIdle) {
      ++tally.gamesOver;
      if (discs != g) Fail("hints are left on the board after game over");
    }
    if (lastMode_ == ModePlaying && mode == ModeSuspended) ++tally.suspensions;
    if (lastMode_ == ModeSuspended && mode == ModePlaying) ++tally.resumes;
    if (lastMode_ == ModeSuspended && mode == ModeIdle) ++tally.aborts;
    lastMode_ = mode;
    lastDiscs_ = discs;
    lastTurn_ = GameState.turn;
  }

  bool frameDone_ = false;
  std::optional<TextScreen> shown_;  // the previous frame
  bool scoresShown_ = false;
  int8_t lastMode_ = ModeIdle;
  std::array<int8_t, 2> lastKind_{};
  Grid lastDiscs_{};
  int8_t lastTurn_ = 0;
};

// ---------------------------------------------------------------------------
// The flood.

struct FloodDone {};

class FloodFrontEnd final : public platform::FrontEnd {
 public:
  FloodFrontEnd(uint64_t seed, uint64_t budget) : rng_(seed), budget_(budget) {}

  // Before each run of the program.
  void BeginRun() {
    checks.StartRun();
    ++checks.tally.runs;
    waits_ = 0;
    runEvents_ = 0;
    titled_ = false;
    closeAt_.reset();
    mustEnd_ = false;
    // Now and then a run whose close request comes within its first events,
    // half of them at the very first poll, before the program has asked for
    // one: that ends it at once.
    earlyClose_.reset();
    if (Chance(1.0 / 8)) earlyClose_ = Chance(0.5) ? 0 : Uniform(1, 40);
    next_ = now_;
  }

  // After a run of the program has ended by itself.
  void EndRun() {
    if (!titled_) Fail("the program never set its title");
    if (mustEnd_) {
      ++checks.tally.endedAtOnce;
    } else if (closeAt_) {
      ++checks.tally.endedByClose;
    }
    // The menu ends the program with nothing set; from inside a game only
    // with QuitRequested set and the game's mode left as it was.
    if ((GameState.mode == ModeIdle) != (QuitRequested == 0))
      Fail("the program ended with mode and QuitRequested out of step");
    if (QuitRequested != 0) ++checks.tally.endedInGame;
  }

  uint64_t Delivered() const { return delivered_; }

  Clock::time_point Now() override { return now_; }
  uint64_t TimeOfDaySeed() override { return rng_(); }

  void SetTitle(std::string_view title) override {
    if (title != "ZAVRO Othello") Fail("the title is " + std::string(title));
    titled_ = true;
    // Bind has just cleared the observer; the frame is drawn after this.
    platform::SetWriteObserver([this](int row, int col, Cell cell) {
      if (mustEnd_) Fail("the program drew after a close request that should end it at once");
      checks.OnWrite(row, col, cell);
    });
  }

  void Present(const TextScreen& screen, std::span<const platform::CellPos> changed,
               bool) override {
    if (mustEnd_) Fail("the program went on after a close request that should end it at once");
    checks.FrameDone();
    checks.CheckChanged(screen, changed);
    checks.Check(screen);
    checks.CheckCursor(screen);
  }

  void WaitInput(std::optional<Clock::time_point> deadline, bool idle,
                 platform::InputSink& sink) override {
    if (mustEnd_) Fail("the program went on after a close request that should end it at once");
    ++waits_;
    checks.FrameDone();
    checks.Check(platform::Screen());
    if (closeAt_ && now_ - *closeAt_ > std::chrono::seconds(2))
      Fail("the program still runs two seconds after a close request");
    if (delivered_ >= budget_) throw FloodDone{};
    if (!deadline && !idle) Fail("a wait without deadline that is not waiting for a key");

    if (deadline && next_ > *deadline) {
      now_ = std::max(now_, *deadline);
      return;
    }
    now_ = std::max(now_, next_);
    while (next_ <= now_ && delivered_ < budget_) {
      Deliver(sink);
      if (mustEnd_) return;
      next_ = now_ + Gap();
    }
  }

  Invariants checks;

 private:
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  uint64_t Uniform(uint64_t lo, uint64_t hi) {
    return std::uniform_int_distribution<uint64_t>(lo, hi)(rng_);
  }
  template <size_t N>
  int32_t Pick(const std::pair<int32_t, int> (&weighted)[N]) {
    int total = 0;
    for (const auto& w : weighted) total += w.second;
    int x = static_cast<int>(Uniform(0, static_cast<uint64_t>(total - 1)));
    for (const auto& w : weighted) {
      if (x < w.second) return w.first;
      x -= w.second;
    }
    return weighted[0].first;
  }

  // Mostly no time at all between codes (a flood arrives in bursts), now and
  // then long enough for the one-second waits and the cursor blink.
  Clock::duration Gap() {
    double x = std::uniform_real_distribution<double>(0, 1)(rng_);
    if (x < 0.60) return Clock::duration::zero();
    if (x < 0.85) return Seconds(0.05 * (x - 0.60) / 0.25);
    if (x < 0.95) return Seconds(0.05 + 0.55 * (x - 0.85) / 0.10);
    return Seconds(0.6 + 2.4 * (x - 0.95) / 0.05);
  }

  void Deliver(platform::InputSink& sink) {
    ++runEvents_;
    bool firstWait = waits_ == 1;
    bool close = earlyClose_ ? runEvents_ - 1 == *earlyClose_ : false;
    // Otherwise rarely, and never before the program has asked once.
    if (!close && !firstWait && Chance(1e-5)) close = true;
    if (close && !closeAt_) {
      ++delivered_;
      sink.Close();
      closeAt_ = now_;
      if (firstWait) mustEnd_ = true;
      return;
    }
    if (delivered_ >= nextBurst_) {
      // A burst far beyond anything the queue keeps.
      nextBurst_ += kBurstEvery;
      ++checks.tally.bursts;
      uint64_t n = Uniform(70000, 140000);
      for (uint64_t i = 0; i < n && delivered_ < budget_; ++i, ++delivered_) sink.Key(Noise());
      return;
    }
    ++delivered_;
    double x = std::uniform_real_distribution<double>(0, 1)(rng_);
    if (x < 0.55) {
      sink.Key(ActingKey());
    } else if (x < 0.75) {
      sink.Key(-ActingKey());  // a release
    } else {
      sink.Key(Noise());
    }
  }

  // Keys the game acts on, weighted by what the program is doing so that
  // games are really played, suspended, resumed, aborted and switched.
  int32_t ActingKey() {
    static constexpr std::pair<int32_t, int> kMenu[] = {
        {kDigit1, 20}, {kDigit2, 20}, {kEnter, 30}, {kEsc, 1},    {kUpperZ, 3},
        {kUp, 3},      {kLeft, 2},    {kUpperR, 2}, {kLowerR, 2}, {kLowerZ, 2}};
    static constexpr std::pair<int32_t, int> kSuspended[] = {
        {kDigit1, 10}, {kDigit2, 10}, {kEnter, 40}, {kUpperR, 4}, {kLowerR, 4},
        {kEsc, 1},     {kUpperZ, 3},  {kDown, 3},   {kRight, 3},  {kLowerZ, 2}};
    static constexpr std::pair<int32_t, int> kPlaying[] = {
        {0, 60},      {kUp, 6},     {kDown, 6},  {kLeft, 6},   {kRight, 6},
        {kUpperZ, 8}, {kLowerZ, 8}, {kEsc, 2},   {kDigit1, 2}, {kDigit2, 2},
        {kEnter, 2},  {kUpperR, 1}, {kLowerR, 1}};
    switch (GameState.mode) {
      case ModeIdle: return Pick(kMenu);
      case ModeSuspended: return Pick(kSuspended);
      default: {
        int32_t k = Pick(kPlaying);
        return k == 0 ? Steer() : k;
      }
    }
  }

  // A key that plays: Z on a hint, or the arrow that brings the cursor
  // nearer to the nearest hint (a random arrow when there is none).
  int32_t Steer() {
    int r = GameState.cursorRow, c = GameState.cursorCol;
    if (Board(r, c) == CellHint) return Chance(0.5) ? kUpperZ : kLowerZ;
    int best = 99, dr = 0, dc = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        if (Board(y, x) != CellHint) continue;
        int down = (y - r + 8) % 8, right = (x - c + 8) % 8;
        int sr = down <= 4 ? down : down - 8, sc = right <= 4 ? right : right - 8;
        int d = std::abs(sr) + std::abs(sc);
        if (d < best) best = d, dr = sr, dc = sc;
      }
    if (best == 99) {
      static constexpr int32_t kArrows[] = {kUp, kDown, kLeft, kRight};
      return kArrows[Uniform(0, 3)];
    }
    if (dr != 0 && (dc == 0 || Chance(0.5))) return dr > 0 ? kDown : kUp;
    return dc > 0 ? kRight : kLeft;
  }

  // Codes the game must ignore wherever it reads keys.
  int32_t Noise() {
    static constexpr int32_t kNearMisses[] = {
        0,          1,      12,     14,     26,     28,     32,    33,    48,         51,
        65,         81,     83,     89,     91,     97,     113,   115,   121,        123,
        127,        255,    256,    18431,  18433,  18688,  20479, 20481, 19199,      19201,
        19711,      19713,  15104,  15360,  17920,  18176,  20736, 20992, 65536 + 13, 65536 + 27,
        4608 + 256, 100000, 100001, 100002, 100003, 100004, 100005};
    switch (Uniform(0, 9)) {
      case 0: return INT32_MIN;
      case 1: return INT32_MAX;
      case 2: return Chance(0.5) ? INT32_MIN + 1 : -INT32_MAX;
      case 3: return static_cast<int32_t>(static_cast<uint32_t>(rng_()));
      case 4: return static_cast<int32_t>(Uniform(keys::kOtherKeyBase, INT32_MAX));
      case 5: return -static_cast<int32_t>(Uniform(keys::kOtherKeyBase, INT32_MAX));
      case 6: return static_cast<int32_t>(256 * Uniform(0, 255));
      case 7: return static_cast<int32_t>(Uniform(32, 126));
      default: return kNearMisses[Uniform(0, std::size(kNearMisses) - 1)];
    }
  }

  static constexpr uint64_t kBurstEvery = 250000;

  std::mt19937_64 rng_;
  uint64_t budget_;
  uint64_t nextBurst_ = kBurstEvery / 2;
  uint64_t delivered_ = 0;
  Clock::time_point now_ = Clock::time_point{} + std::chrono::hours(1);
  Clock::time_point next_ = now_;
  uint64_t waits_ = 0;
  uint64_t runEvents_ = 0;
  bool titled_ = false;
  std::optional<uint64_t> earlyClose_;
  std::optional<Clock::time_point> closeAt_;
  bool mustEnd_ = false;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kDefaultFloodEvents = 300000;
#else
constexpr uint64_t kDefaultFloodEvents = 1000000;
#endif

TEST(KeyFlood, RandomKeysClosesAndTimeNeverBreakTheGame) {
  uint64_t seed = EnvNumber("ZAVRO_FLOOD_SEED", 20240611);
  uint64_t events = EnvNumber("ZAVRO_FLOOD_EVENTS", kDefaultFloodEvents);
  SCOPED_TRACE("flood seed " + std::to_string(seed) + ", " + std::to_string(events) +
               " events (ZAVRO_FLOOD_SEED, ZAVRO_FLOOD_EVENTS)");
  FloodFrontEnd fe(seed, events);
  try {
    while (fe.Delivered() < events) {
      fe.BeginRun();
      try {
        EXPECT_EQ(RunProgram(fe), 0);
      } catch (const FloodDone&) {
        break;
      }
      fe.EndRun();
    }
  } catch (const Broken& b) {
    FAIL() << "after " << fe.Delivered() << " events, in run " << fe.checks.tally.runs << ": "
           << b.what;
  }

  const Tally& t = fe.checks.tally;
  std::printf(
      "flood: %llu events, %llu runs (%llu ended at once, %llu by a close, %llu from inside a "
      "game), %llu games, %llu over, %llu moves, %llu passes, %llu suspensions, %llu resumes, "
      "%llu aborts, %llu toggles, %llu bursts\n",
      (unsigned long long)fe.Delivered(), (unsigned long long)t.runs,
      (unsigned long long)t.endedAtOnce, (unsigned long long)t.endedByClose,
      (unsigned long long)t.endedInGame, (unsigned long long)t.games,
      (unsigned long long)t.gamesOver, (unsigned long long)t.moves, (unsigned long long)t.passes,
      (unsigned long long)t.suspensions, (unsigned long long)t.resumes,
      (unsigned long long)t.aborts, (unsigned long long)t.toggles, (unsigned long long)t.bursts);
  // The flood must have driven the program through all its paths, or the
  // checks above prove little.
  if (events >= 100000) {
    EXPECT_GT(t.runs, 10u);
    EXPECT_GT(t.endedAtOnce, 0u);
    EXPECT_GT(t.endedByClose, 0u);
    EXPECT_GT(t.endedInGame, 0u);
    EXPECT_GT(t.gamesOver, 10u);
    EXPECT_GT(t.moves, 1000u);
    EXPECT_GT(t.passes, 0u);
    EXPECT_GT(t.suspensions, 10u);
    EXPECT_GT(t.resumes, 10u);
    EXPECT_GT(t.aborts, 0u);
    EXPECT_GT(t.toggles, 100u);
  }
}

// ---------------------------------------------------------------------------
// The soak: both sides switched to CPU once, then Enter whenever the menu
// is back, for a thousand games in one run of the program.

struct SoakDone {};

struct SoakTally {
  int games = 0, blackWins = 0, whiteWins = 0, draws = 0;
  int fullBoards = 0, wipeOuts = 0, noMoves = 0;
};

class SoakFrontEnd final : public platform::FrontEnd {
 public:
  explicit SoakFrontEnd(int games) : target_(games) {}

  Clock::time_point Now() override { return now_; }
  uint64_t TimeOfDaySeed() override { return 77; }
  void SetTitle(std::string_view) override {
    platform::SetWriteObserver([this](int row, int col, Cell cell) {
      checks.OnWrite(row, col, cell);
      if (row == 12 && col == 57 && cell.ch == 'G') gameOverAt_ = now_;  // "  GAME  OVER  "
      if (row == 12 && col == 68 && cell.ch == 'S') ++passes_;           // " PASS"
      if (row == 13) row13At_ = now_;
    });
  }

  void Present(const TextScreen& screen, std::span<const platform::CellPos> changed,
               bool) override {
    checks.FrameDone();
    checks.CheckChanged(screen, changed);
    checks.Check(screen);
    checks.CheckCursor(screen);
  }

  void WaitInput(std::optional<Clock::time_point> deadline, bool idle,
                 platform::InputSink& sink) override {
    checks.FrameDone();
    checks.Check(platform::Screen());
    if (idle && GameState.mode == ModeIdle) {  // the menu waits for a key
      if (tally.games > 0) CheckFinishedGame();
      if (tally.games == target_) throw SoakDone{};
      if (tally.games == 0) Tap(sink, kDigit1), Tap(sink, kDigit2);
      Tap(sink, kEnter);
      ++tally.games;
      gameStart_ = now_;
      passes_ = 0;
      gameOverAt_.reset();
      return;
    }
    if (idle || !deadline) Fail("a game between two computer sides waits for a key");
    now_ = std::max(now_, *deadline);
  }

  Invariants checks;
  SoakTally tally;

 private:
  static void Tap(platform::InputSink& sink, int32_t code) {
    sink.Key(code);
    sink.Key(-code);
  }

  void CheckFinishedGame() {
    const TextScreen& s = platform::Screen();
    Grid g = ReadBoard();
    DiscCounts n = CountOf(g);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (g[r][c] == CellHint || s.At(2 * r + 6, 4 * c + 15).ch == 249)
          Fail("a hint dot is left on the final board");

    bool full = n.Total() == 64;
    bool wipeOut = n.black == 0 || n.white == 0;
    bool stuck = !HasLegalMove(g, CellBlack) && !HasLegalMove(g, CellWhite);
    if (!full && !wipeOut && !stuck) Fail("the game ended while a side could still move");
    tally.fullBoards += full;
    tally.wipeOuts += wipeOut;
    tally.noMoves += !full && !wipeOut;

    std::string result = n.black > n.white   ? "Player 1  Win!"
                         : n.black < n.white ? "Player 2  Win!"
                                             : "  Draw  Game  ";
    tally.blackWins += n.black > n.white;
    tally.whiteWins += n.black < n.white;
    tally.draws += n.black == n.white;
    if (Text(s, 12, 55, 68) != "  GAME  OVER  ") Fail("no \"  GAME  OVER  \" on row 12");
    if (Text(s, 13, 55, 68) != result) Fail("row 13 does not show " + result);
    if (Players[1].discCount != n.black || Players[2].discCount != n.white ||
        Text(s, 7, 67, 68) != TwoDigits(n.black) || Text(s, 10, 67, 68) != TwoDigits(n.white))
      Fail("the final counts do not match the board");
    if (Players[1].isComputer != -1 || Players[2].isComputer != -1 || QuitRequested != 0)
      Fail("the sides or the quit flag changed");
    if (s.cursorVisible) Fail("the text cursor is on in the menu");

    // One second before every move and every pass, nothing else, then the
    // full second between "  GAME  OVER  " and the result.
    int moves = n.Total() - 4;
    double took = ToSeconds(now_ - gameStart_);
    if (std::abs(took - (moves + passes_ + 1)) > 1e-6)
      Fail("the game took " + std::to_string(took) + " s for " + std::to_string(moves) +
           " moves and " + std::to_string(passes_) + " passes");
    if (!gameOverAt_ || std::abs(ToSeconds(row13At_ - *gameOverAt_) - 1) > 1e-6 || row13At_ != now_)
      Fail("the result did not follow \"  GAME  OVER  \" after one second");
  }

  int target_;
  Clock::time_point now_ = Clock::time_point{} + std::chrono::hours(1);
  Clock::time_point gameStart_ = now_;
  std::optional<Clock::time_point> gameOverAt_;
  Clock::time_point row13At_ = now_;
  int passes_ = 0;
};

TEST(Soak, AThousandComputerGamesEachEndLegallyWithTheRightResult) {
  int games = static_cast<int>(EnvNumber("ZAVRO_SOAK_GAMES", 1000));
  SoakFrontEnd fe(games);
  try {
    RunProgram(fe);
    FAIL() << "the program ended by itself after " << fe.tally.games << " games";
  } catch (const SoakDone&) {
  } catch (const Broken& b) {
    FAIL() << "in game " << fe.tally.games << ": " << b.what;
  }
  const SoakTally& t = fe.tally;
  std::printf(
      "soak: %d games: player 1 won %d, player 2 won %d, %d draws; %d full boards, %d wipe-outs, "
      "%d with no move left\n",
      t.games, t.blackWins, t.whiteWins, t.draws, t.fullBoards, t.wipeOuts, t.noMoves);
  EXPECT_EQ(t.games, games);
  EXPECT_EQ(fe.checks.tally.gamesOver, static_cast<uint64_t>(games));
  // Both sides win now and then: the shuffles really vary the games.
  if (games >= 100) {
    EXPECT_GT(t.blackWins, 0);
    EXPECT_GT(t.whiteWins, 0);
  }
}

// ---------------------------------------------------------------------------
// The key queue under a flood, on the core alone.

// Delivers `burst` codes 1, 2, 3 ... the first time it is asked, and after
// that one press at each asked-for time.
class BurstFrontEnd final : public platform::FrontEnd {
 public:
  explicit BurstFrontEnd(int32_t burst) : burst_(burst) {}
  Clock::time_point Now() override { return now_; }
  uint64_t TimeOfDaySeed() override { return 1; }
  void SetTitle(std::string_view) override {}
  void Present(const TextScreen&, std::span<const platform::CellPos>, bool) override {}
  void WaitInput(std::optional<Clock::time_point> deadline, bool,
                 platform::InputSink& sink) override {
    if (burst_ > 0) {
      for (int32_t code = 1; code <= burst_; ++code) sink.Key(code);
      burst_ = 0;
      return;
    }
    if (pressAt_ && (!deadline || *pressAt_ <= *deadline)) {
      now_ = std::max(now_, *pressAt_);
      pressAt_.reset();
      sink.Key(kUp);
      return;
    }
    if (deadline) now_ = std::max(now_, *deadline);
  }
  void PressAt(Clock::time_point t) { pressAt_ = t; }

  Clock::time_point now_ = Clock::time_point{} + std::chrono::hours(1);

 private:
  int32_t burst_;
  std::optional<Clock::time_point> pressAt_;
};

TEST(KeyFlood, TheQueueStaysBoundedKeepsTheOldestAndWaitsStillEnd) {
  constexpr int32_t kBurst = 4'000'000;
  BurstFrontEnd fe(kBurst);
  platform::Bind(fe);
  struct Unbinding {
    ~Unbinding() { platform::Unbind(); }
  } unbinding;

  // The first KeyHit waits and gets the whole burst at once.
  int32_t kept = 0;
  for (int32_t k = KeyHit(); k != 0; k = KeyHit()) {
    ASSERT_EQ(k, kept + 1) << "the queue lost its order";
    ++kept;
  }
  EXPECT_LT(kept, kBurst);
  EXPECT_GE(kept, 1 << 10) << "a flood should still leave plenty of keys";
  EXPECT_LE(kept, 1 << 16) << "the queue grew far beyond what anyone can type";

  // A full queue still lets a press end a sleep, and the queue works again
  // once emptied.
  BurstFrontEnd refill(kBurst);
  platform::Bind(refill);
  EXPECT_EQ(KeyHit(), 1);
  auto start = refill.Now();
  refill.PressAt(start + Seconds(0.5));
  SleepSeconds(5);
  EXPECT_EQ(refill.Now() - start, Seconds(0.5)) << "a press to a full queue did not end the sleep";
  ClearKeys();
  refill.PressAt(refill.Now() + Seconds(0.1));
  WaitForKey();
  EXPECT_EQ(KeyHit(), kUp);
  EXPECT_EQ(KeyHit(), 0);
}

}  // namespace
