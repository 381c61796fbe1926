// The platform core on the scripted front end: the text screen's state and
// printing, the key queue, the close request, the waits, the display
// refresh and the random numbers.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/records.h"
#include "test_support.h"

using namespace testing_support;
using platform::Cell;
using platform::Screen;
using std::nullopt;

namespace {

class PlatformTest : public ::testing::Test {
 protected:
  BoundPlatform bound;
  platform::scripted::ScriptedFrontEnd& fe = bound.fe;

  // The colours of the next print, read back from a cell printed at (25, 80).
  Cell Probe() {
    Locate(25, 80);
    PrintText("#");
    return Screen().At(25, 80);
  }
  // Every key code waiting, oldest first, taken out of the queue. Stops at
  // the first 0, which only comes back once the queue is empty and some
  // other input (here always a close request) has arrived.
  std::vector<int32_t> Drain() {
    std::vector<int32_t> codes;
    for (int32_t k; (k = KeyHit()) != 0;) codes.push_back(k);
    return codes;
  }
};

TEST_F(PlatformTest, StartUpStateIsBlankGreyOnBlackWithHiddenCursor) {
  const platform::TextScreen& s = Screen();
  for (int r = 1; r <= platform::kRows; ++r)
    for (int c = 1; c <= platform::kCols; ++c)
      ASSERT_EQ(s.At(r, c), (Cell{' ', 7, 0})) << "row " << r << " col " << c;
  EXPECT_FALSE(s.cursorVisible);
  EXPECT_EQ(s.row, 1);
  EXPECT_EQ(s.col, 1);
  EXPECT_EQ(Probe(), (Cell{'#', 7, 0}));
}

TEST_F(PlatformTest, LocateChangesOnlyWhatIsGiven) {
  struct Case {
    const char* what;
    OptArg row, col, visible, start, end;
    int wantRow, wantCol;
    bool wantVisible;
    int wantStart, wantEnd;
  };
  // Each case starts from row 3, column 4, cursor shown, shape 5..6.
  const Case cases[] = {
      {"nothing", nullopt, nullopt, nullopt, nullopt, nullopt, 3, 4, true, 5, 6},
      {"row only", 9, nullopt, nullopt, nullopt, nullopt, 9, 4, true, 5, 6},
      {"column only", nullopt, 5, nullopt, nullopt, nullopt, 3, 5, true, 5, 6},
      {"position only", 20, 70, nullopt, nullopt, nullopt, 20, 70, true, 5, 6},
      {"visibility off only", nullopt, nullopt, 0, nullopt, nullopt, 3, 4, false, 5, 6},
      {"visibility on only", nullopt, nullopt, 1, nullopt, nullopt, 3, 4, true, 5, 6},
      {"shape start only", nullopt, nullopt, nullopt, 0, nullopt, 3, 4, true, 0, 6},
      {"shape end only", nullopt, nullopt, nullopt, nullopt, 31, 3, 4, true, 5, 31},
      {"shape only", nullopt, nullopt, nullopt, 0, 31, 3, 4, true, 0, 31},
      {"row and visibility", 12, nullopt, 0, nullopt, nullopt, 12, 4, false, 5, 6},
      {"everything", 25, 80, 0, 28, 31, 25, 80, false, 28, 31},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Locate(3, 4, 1, 5, 6);
    Locate(k.row, k.col, k.visible, k.start, k.end);
    const platform::TextScreen& s = Screen();
    EXPECT_EQ(s.row, k.wantRow);
    EXPECT_EQ(s.col, k.wantCol);
    EXPECT_EQ(s.cursorVisible, k.wantVisible);
    EXPECT_EQ(s.cursorStart, k.wantStart);
    EXPECT_EQ(s.cursorEnd, k.wantEnd);
  }
}

TEST_F(PlatformTest, LocateNeitherWritesNorChangesColours) {
  SetColor(12, 3);
  WriteRecorder rec;
  Locate(10, 10, 1, 0, 31);
  Locate(nullopt, nullopt, 0);
  EXPECT_TRUE(rec.writes.empty());
  EXPECT_EQ(Probe(), (Cell{'#', 12, 3}));
}

TEST_F(PlatformTest, ColoursAreStateCarriedBetweenPrints) {
  SetColor(4, 1);
  EXPECT_EQ(Probe(), (Cell{'#', 4, 1}));
  SetColor(12);  // foreground only
  EXPECT_EQ(Probe(), (Cell{'#', 12, 1}));
  SetColor(nullopt, 0);  // background only
  EXPECT_EQ(Probe(), (Cell{'#', 12, 0}));
  SetColor();  // neither
  EXPECT_EQ(Probe(), (Cell{'#', 12, 0}));
  PrintText("x");  // another print keeps them too
  EXPECT_EQ(Probe(), (Cell{'#', 12, 0}));
}

TEST_F(PlatformTest, PrintTextLeavesThePositionAfterTheTextOrOnTheNextRow) {
  SetColor(14, 0);
  Locate(5, 10);
  PrintText("abc");
  EXPECT_EQ(Text(Screen(), 5, 10, 12), "abc");
  EXPECT_EQ(Screen().At(5, 12), (Cell{'c', 14, 0}));
  EXPECT_EQ(Screen().row, 5);
  EXPECT_EQ(Screen().col, 13);

  PrintText("de", true);
  EXPECT_EQ(Text(Screen(), 5, 10, 15), "abcde ");
  EXPECT_EQ(Screen().row, 6);
  EXPECT_EQ(Screen().col, 1);

  // The new line itself writes nothing.
  WriteRecorder rec;
  Locate(8, 30);
  PrintText("", true);
  EXPECT_TRUE(rec.writes.empty());
  EXPECT_EQ(Screen().row, 9);
  EXPECT_EQ(Screen().col, 1);
}

TEST_F(PlatformTest, PrintTextDrawsEveryCodeTheGameUsesAsAGlyph) {
  std::string codes = "\x01\x02";
  for (int c = 32; c <= 126; ++c) codes += static_cast<char>(c);
  for (int c = 179; c <= 209; ++c) codes += static_cast<char>(c);
  codes += static_cast<char>(249);
  ASSERT_LE(codes.size(), 160u);
  Locate(1, 1);
  PrintText(codes.substr(0, 80));
  Locate(3, 1);
  PrintText(codes.substr(80));
  EXPECT_EQ(Text(Screen(), 1) + Text(Screen(), 3, 1, static_cast<int>(codes.size()) - 80), codes);
  // Nothing moved to other rows or columns: row 2 and the rest of row 3
  // are still blank.
  EXPECT_EQ(Text(Screen(), 2), std::string(80, ' '));
  EXPECT_EQ(Text(Screen(), 3, static_cast<int>(codes.size()) - 79),
            std::string(160 - codes.size(), ' '));
}

TEST_F(PlatformTest, PrintTwoDigitsRightAlignsThenGoesToTheNextRow) {
  const struct {
    int value;
    const char* shown;
  } cases[] = {{0, " 0"}, {2, " 2"}, {9, " 9"}, {10, "10"}, {33, "33"}, {64, "64"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.value);
    SetColor(10, 0);
    Locate(7, 67);
    WriteRecorder rec;
    PrintTwoDigits(k.value);
    ASSERT_EQ(rec.writes.size(), 2u);
    EXPECT_EQ(rec.writes[0].col, 67);
    EXPECT_EQ(rec.writes[1].col, 68);
    EXPECT_EQ(Text(Screen(), 7, 67, 68), k.shown);
    EXPECT_EQ(Screen().At(7, 67), (Cell{static_cast<uint8_t>(k.shown[0]), 10, 0}));
    EXPECT_EQ(Screen().row, 8);
    EXPECT_EQ(Screen().col, 1);
  }
}

TEST_F(PlatformTest, ClearScreenUsesTheCurrentColoursAndHomes) {
  Locate(10, 10);
  PrintText("junk");
  SetColor(3, 5);
  Locate(17, 42, 1, 0, 31);
  ClearScreen();
  for (int r = 1; r <= platform::kRows; ++r)
    for (int c = 1; c <= platform::kCols; ++c)
      ASSERT_EQ(Screen().At(r, c), (Cell{' ', 3, 5})) << "row " << r << " col " << c;
  EXPECT_EQ(Screen().row, 1);
  EXPECT_EQ(Screen().col, 1);
}

TEST_F(PlatformTest, KeysComeOutOldestFirstWithReleasesNegative) {
  const int32_t k1 = keys::kDigit1, k2 = keys::kDigit2, kShift = keys::kOtherKeyBase + 1;
  fe.Tap(k1).Key(k2).Tap(kUp).Key(-k2).Key(kShift).Pass(1).Close();
  CloseRequested();  // from here a close request is only reported
  EXPECT_EQ(Drain(), (std::vector<int32_t>{k1, -k1, k2, kUp, -kUp, -k2, kShift}));
  EXPECT_NE(CloseRequested(), 0);
  EXPECT_DOUBLE_EQ(fe.Elapsed(), 1.0);
}

TEST_F(PlatformTest, ClearKeysEmptiesTheQueue) {
  fe.Tap(keys::kDigit1).Key(keys::kDigit2).Pass(1).Key(kEnter).Pass(1).Close();
  CloseRequested();
  Delay(0.5);
  ClearKeys();
  EXPECT_EQ(Drain(), (std::vector<int32_t>{kEnter}));
  EXPECT_DOUBLE_EQ(fe.Elapsed(), 2.0);
}

TEST_F(PlatformTest, KeyHitIsZeroOnAnEmptyQueue) {
  fe.Pass(0.5).Close();
  CloseRequested();
  EXPECT_EQ(KeyHit(), 0);
  EXPECT_NE(CloseRequested(), 0);
}

TEST(CloseRequest, BeforeTheFirstCallEndsTheProgramAtOnce) {
  platform::scripted::ScriptedFrontEnd fe;
  fe.Close().Pass(1).Tap(kEsc);
  EXPECT_EQ(RunProgram(fe), 0);  // ends by itself, not by running out of script
  EXPECT_EQ(fe.presents, 0);     // nothing was ever shown: no menu
  EXPECT_DOUBLE_EQ(fe.Elapsed(), 0.0);
}

TEST_F(PlatformTest, CloseWaitingAtTheFirstCallEndsTheProgram) {
  fe.Close();
  EXPECT_THROW(CloseRequested(), platform::ProgramEnd);
}

TEST_F(PlatformTest, CloseBeforeTheFirstCallEndsAnyWait) {
  fe.Pass(0.25).Close();
  EXPECT_THROW(Delay(1), platform::ProgramEnd);
  EXPECT_DOUBLE_EQ(fe.Elapsed(), 0.25);
}

TEST_F(PlatformTest, CloseAfterTheFirstCallIsReportedOnceThenCleared) {
  EXPECT_EQ(CloseRequested(), 0);
  fe.Pass(0.5).Close().Close().Pass(1).Tap(65);
  Delay(1);  // the close requests end the delay and wait to be reported
  EXPECT_DOUBLE_EQ(fe.Elapsed(), 0.5);
  EXPECT_NE(CloseRequested(), 0);
  EXPECT_EQ(CloseRequested(), 0);
  EXPECT_EQ(CloseRequested(), 0);
  // The window stays usable: later keys still arrive.
  EXPECT_EQ(KeyHit(), 65);
}

// The three waits against the same scripts. Each starts at virtual time 0
// after the first CloseRequested; times are in seconds.
TEST(Waits, EndAsTheirRulesSay) {
  enum Wait { Sleep1, ForKey, Delay1 };
  const char* names[] = {"SleepSeconds(1)", "WaitForKey", "Delay(1)"};
  struct Case {
    const char* what;
    std::function<void(platform::scripted::ScriptedFrontEnd&)> script;
    double endsAt[3];                // per wait
    std::vector<int32_t> queued[3];  // the queue afterwards, per wait
    bool closePending[3];            // a request waits to be reported, per wait
  };
  const Case cases[] = {
      {"press at 0.3",
       [](auto& f) { f.Pass(0.3).Key(65).Pass(0.2).Key(-65).Pass(2).Key(66); },
       {0.3, 0.3, 1.0},
       {{65}, {65}, {65, -65}},
       {false, false, false}},
      {"release at 0.3, press at 2",
       [](auto& f) { f.Pass(0.3).Key(-65).Pass(1.7).Key(66); },
       {1.0, 2.0, 1.0},
       {{-65}, {-65, 66}, {-65}},
       {false, false, false}},
      {"close at 0.3, press at 2",
       [](auto& f) { f.Pass(0.3).Close().Pass(1.7).Key(66); },
       {0.3, 0.3, 0.3},
       {{}, {}, {}},
       {true, true, true}},
      {"press at 0.2, close at 0.5",
       [](auto& f) { f.Pass(0.2).Key(65).Pass(0.3).Close().Pass(1.5).Key(66); },
       {0.2, 0.2, 0.5},
       {{65}, {65}, {65}},
       {false, false, true}},
      {"close with a press at 0.4",
       [](auto& f) { f.Pass(0.4).Close().Key(65).Pass(1.6).Key(66); },
       {0.4, 0.4, 0.4},
       {{65}, {65}, {65}},
       {true, true, true}},
      {"key pressed before the wait, press at 2",
       [](auto& f) { f.Key(65).Pass(2).Key(66); },
       {1.0, 2.0, 1.0},
       {{65}, {65, 66}, {65}},
       {false, false, false}},
      {"press at 2 only",
       [](auto& f) { f.Pass(2).Key(66); },
       {1.0, 2.0, 1.0},
       {{}, {66}, {}},
       {false, false, false}},
  };
  for (const Case& k : cases) {
    for (Wait w : {Sleep1, ForKey, Delay1}) {
      SCOPED_TRACE(std::string(k.what) + ", " + names[w]);
      BoundPlatform b;
      k.script(b.fe);
      CloseRequested();  // picks up what is there at time 0
      switch (w) {
        case Sleep1: SleepSeconds(1); break;
        case ForKey: WaitForKey(); break;
        case Delay1: Delay(1); break;
      }
      EXPECT_NEAR(b.fe.Elapsed(), k.endsAt[w], 1e-9);
      // What has arrived by now is queued, untouched by the wait.
      std::vector<int32_t> queued;
      bool close = CloseRequested() != 0;  // also delivers what is due now
      for (size_t i = 0; i < k.queued[w].size(); ++i) queued.push_back(KeyHit());
      EXPECT_EQ(queued, k.queued[w]);
      EXPECT_EQ(close, k.closePending[w]);
    }
  }
}

TEST_F(PlatformTest, AWaitBegunWithACloseRequestPendingReturnsAtOnce) {
  CloseRequested();
  fe.Pass(0.5).Close().Tap(65).Pass(5).Tap(66);
  EXPECT_EQ(KeyHit(), 0);  // the request came first: the key stays queued
  EXPECT_DOUBLE_EQ(fe.Elapsed(), 0.5);
  SleepSeconds(1);
  Delay(1);
  WaitForKey();
  EXPECT_DOUBLE_EQ(fe.Elapsed(), 0.5);
  EXPECT_NE(CloseRequested(), 0);
  EXPECT_EQ(KeyHit(), 65);
}

TEST_F(PlatformTest, SleepSecondsCountsWholeSeconds) {
  SleepSeconds(3);
  EXPECT_DOUBLE_EQ(fe.Elapsed(), 3.0);
  Delay(0.25);
  EXPECT_DOUBLE_EQ(fe.Elapsed(), 3.25);
  SleepSeconds(0);
  EXPECT_DOUBLE_EQ(fe.Elapsed(), 3.25);
}

TEST_F(PlatformTest, WaitForKeyWithNothingComingWaitsIdle) {
  CloseRequested();
  EXPECT_THROW(WaitForKey(), platform::scripted::ScriptExhausted);
}

TEST_F(PlatformTest, InputGoneEndsAnyWait) {
  CloseRequested();
  fe.Pass(0.5).Hangup();
  EXPECT_THROW(Delay(2), platform::ProgramEnd);
  EXPECT_DOUBLE_EQ(fe.Elapsed(), 0.5);
}

TEST(InputGone, EndsTheProgram) {
  platform::scripted::ScriptedFrontEnd fe;
  fe.Pass(1).Tap(keys::kDigit1).Pass(1).Hangup();
  EXPECT_TRUE(RunScript(fe));
  EXPECT_DOUBLE_EQ(fe.Elapsed(), 2.0);
  EXPECT_EQ(Text(fe.lastPresented, 7, 55, 57), "CPU");
}

TEST_F(PlatformTest, PresentOnlyWhenSomethingVisibleChanged) {
  Locate(5, 5);
  PrintText("a");
  Delay(1);
  EXPECT_EQ(fe.presents, 1);
  EXPECT_EQ(fe.lastPresented.At(5, 5).ch, 'a');

  Delay(10);  // nothing changed
  EXPECT_EQ(fe.presents, 1);

  Locate(5, 5);
  PrintText("a");     // the same cell again
  Locate(20, 20, 0);  // a hidden cursor moved
  SetColor(4, 0);     // colours alone are not shown
  Delay(1);
  EXPECT_EQ(fe.presents, 1);

  PrintText("b");
  Delay(1);
  EXPECT_EQ(fe.presents, 2);
  EXPECT_EQ(fe.lastPresented.At(20, 20), (Cell{'b', 4, 0}));
}

// Present is handed the cells that may look different: every cell the first
// time, then those written with new contents and those the drawn cursor
// leaves, enters or changes its shape in.
TEST_F(PlatformTest, PresentIsHandedTheCellsThatChanged) {
  using Cells = std::set<std::pair<int, int>>;  // 1-based row and column
  auto changed = [&] {
    Cells cells;
    for (const platform::CellPos& p : fe.lastChanged) {
      EXPECT_TRUE(cells.insert({p.row + 1, p.col + 1}).second) << p.row << " " << p.col;
    }
    return cells;
  };
  Locate(5, 5);
  PrintText("a");
  Delay(1);
  EXPECT_EQ(changed().size(), 25u * 80u);

  Locate(5, 5);
  PrintText("a");  // the same again
  Locate(3, 7);
  PrintText("bc");
  PrintText("x");
  Locate(3, 9);
  PrintText(" ");  // written and put back
  Delay(1);
  EXPECT_EQ(changed(), (Cells{{3, 7}, {3, 8}, {3, 9}}));

  struct Step {
    const char* what;
    std::function<void()> act;
    double wait;
    Cells cells;
  } steps[] = {
      {"the cursor appears", [] { Locate(10, 10, 1); }, 0.1, {{10, 10}}},
      {"its blink goes off", [] {}, 0.2, {{10, 10}}},
      {"it moves while off, and is on again", [] { Locate(11, 12); }, 0.1, {{11, 12}}},
      {"it moves while on", [] { Locate(12, 12); }, 0.1, {{11, 12}, {12, 12}}},
      {"its shape changes", [] { Locate(nullopt, nullopt, nullopt, 0, 31); }, 0.1, {{12, 12}}},
      {"it prints a cell beside it and moves past it",
       [] {
         Locate(12, 13);
         PrintText("q");
       },
       0.1,
       {{12, 12}, {12, 13}, {12, 14}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    int before = fe.presents;
    step.act();
    Delay(step.wait);
    EXPECT_EQ(fe.presents - before, 1);
    EXPECT_EQ(changed(), step.cells);
  }
}

TEST_F(PlatformTest, AShownCursorBlinksAQuarterSecondEachWay) {
  Delay(0.3);
  int before = fe.presents;
  Locate(10, 10, 1);
  Delay(0.1);  // a cursor that appears is shown at once, in its on phase
  EXPECT_EQ(fe.presents - before, 1);
  EXPECT_TRUE(fe.lastBlinkOn);
  EXPECT_TRUE(fe.lastPresented.cursorVisible);
  EXPECT_EQ(fe.lastPresented.row, 10);
  Delay(0.9);  // off at 0.25 after it appeared, on at 0.5, off at 0.75
  EXPECT_EQ(fe.presents - before, 4);
  EXPECT_FALSE(fe.lastBlinkOn);

  Locate(nullopt, nullopt, 0);
  Delay(1);  // hidden: shown once more, then no blinking
  EXPECT_EQ(fe.presents - before, 5);
  EXPECT_FALSE(fe.lastPresented.cursorVisible);
}

TEST(Present, AnIdleMenuShowsItselfOnce) {
  for (double idle : {0.5, 10.0}) {
    SCOPED_TRACE(idle);
    platform::scripted::ScriptedFrontEnd fe;
    fe.Pass(idle).Tap(kEsc);
    EXPECT_TRUE(RunScript(fe));
    EXPECT_EQ(fe.presents, 1);
    EXPECT_DOUBLE_EQ(fe.Elapsed(), idle);
    EXPECT_EQ(Text(fe.lastPresented, 2, 34, 46), "ZAVRO Othello");
  }
}

TEST_F(PlatformTest, RandomUnitStaysInTheUnitInterval) {
  fe.seed = 777;
  SeedFromClock();
  std::set<double> seen;
  double sum = 0;
  const int n = 20000;
  int low = 0;
  for (int i = 0; i < n; ++i) {
    double r = RandomUnit();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    sum += r;
    if (r < 0.1) ++low;
    seen.insert(r);
  }
  EXPECT_NEAR(sum / n, 0.5, 0.02);
  EXPECT_NEAR(low, n / 10, n / 50);
  EXPECT_GT(seen.size(), static_cast<size_t>(n) * 99 / 100);
}

TEST_F(PlatformTest, SeedFromClockTakesTheFrontEndsSeed) {
  auto draw = [](int count) {
    std::vector<double> out;
    for (int i = 0; i < count; ++i) out.push_back(RandomUnit());
    return out;
  };
  fe.seed = 1;
  SeedFromClock();
  std::vector<double> first = draw(8);
  SeedFromClock();
  EXPECT_EQ(draw(8), first);
  fe.seed = 2;
  SeedFromClock();
  EXPECT_NE(draw(8), first);
}

TEST_F(PlatformTest, AReplacementRandomSourceIsUsedAndKeptInRange) {
  std::vector<double> feed = {0.25, 0.0, 0.75, 1.0, 1.5, -0.5, std::nan("")};
  size_t next = 0;
  platform::SetRandomSource([&] { return feed[next++]; });
  EXPECT_EQ(RandomUnit(), 0.25);
  EXPECT_EQ(RandomUnit(), 0.0);
  EXPECT_EQ(RandomUnit(), 0.75);
  for (int i = 0; i < 4; ++i) {
    double r = RandomUnit();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
  EXPECT_EQ(next, feed.size());
  platform::SetRandomSource(nullptr);  // back to the generator
  for (int i = 0; i < 4; ++i) {
    double r = RandomUnit();
    EXPECT_TRUE(r >= 0.0 && r < 1.0);
  }
  EXPECT_EQ(next, feed.size());
}

TEST_F(PlatformTest, BindResetsEverything) {
  SetColor(3, 4);
  Locate(9, 9, 1, 1, 2);
  PrintText("x");
  fe.Key(65);
  CloseRequested();
  platform::SetRandomSource([] { return 0.5; });
  platform::Bind(fe);
  EXPECT_EQ(Screen().At(9, 9), (Cell{' ', 7, 0}));
  EXPECT_FALSE(Screen().cursorVisible);
  EXPECT_EQ(Probe(), (Cell{'#', 7, 0}));
  EXPECT_NE(RandomUnit(), 0.5);
  fe.Pass(1).Close();
  EXPECT_THROW(Delay(2), platform::ProgramEnd);  // the first-call rule again
}

}  // namespace
