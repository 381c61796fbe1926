#include <gtest/gtest.h>

#include "game/records.h"
#include "test_support.h"

using namespace testing_support;

TEST(Smoke, StartUpDrawsTitleAndQuitsOnEsc) {
  platform::ScriptedFrontEnd fe;
  fe.Pass(0.5).Tap(kEsc);
  platform::TextScreen seen;
  bool ended;
  {
    ended = RunScript(fe);
    seen = fe.lastPresented;
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(fe.title, "ZAVRO Othello");
  EXPECT_EQ(Text(seen, 2, 34, 46), "ZAVRO Othello");
}
