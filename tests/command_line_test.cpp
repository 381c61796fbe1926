// The command line of both executables, on a table of argument lists.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using platform::CommandLine;
using platform::Program;
using Action = CommandLine::Action;

// One row of the table. It is an aggregate filled by position, so a row that sets `error` must
// also spell out `scale` and `fullscreen`, while a row that expects defaults can stop early.
struct Case {
  // The views own nothing; the rows point them at string literals, which live as long as the
  // program.
  std::vector<std::string_view> args;
  Action window, terminal;  // what each executable makes of them
  int scale = 0;            // the window's, where it runs (0: not asked for)
  bool fullscreen = false;
  // Left empty, it is found in any message, so a row expecting Usage from the window needs text
  // here to check the wording.
  const char* error = "";  // a part of the window's error, where it has one
};

// Some rows fix which argument wins: Help beats Version, the last `--scale` counts (2 then 1 gives
// 1), and a bad argument gives Usage even beside `--help`. A number too large for int is expected
// as INT_MAX, not as an error.
const Case kCases[] = {
    {{}, Action::Run, Action::Run},
    {{"--help"}, Action::Help, Action::Help},
    {{"--version"}, Action::Version, Action::Version},
    {{"--version", "--help"}, Action::Help, Action::Help},
    {{"--help", "--help"}, Action::Help, Action::Help},
    {{"--scale", "2"}, Action::Run, Action::Usage, 2},
    {{"--scale=3"}, Action::Run, Action::Usage, 3},
    {{"--scale", "007"}, Action::Run, Action::Usage, 7},
    {{"--scale", "2", "--scale", "1"}, Action::Run, Action::Usage, 1},
    {{"--scale", "99999999999999999999"}, Action::Run, Action::Usage, INT_MAX},
    {{"--fullscreen"}, Action::Run, Action::Usage, 0, true},
    {{"--fullscreen", "--scale", "2"}, Action::Run, Action::Usage, 2, true},
    {{"--scale", "2", "--help"}, Action::Help, Action::Usage},
    {{"--", "--help"}, Action::Usage, Action::Usage, 0, false, "unexpected argument '--help'"},
    {{"--"}, Action::Run, Action::Run},
    {{"--scale"}, Action::Usage, Action::Usage, 0, false, "--scale needs a number"},
    {{"--scale", "0"}, Action::Usage, Action::Usage, 0, false, "not '0'"},
    {{"--scale", "-2"}, Action::Usage, Action::Usage, 0, false, "not '-2'"},
    {{"--scale", "2.5"}, Action::Usage, Action::Usage, 0, false, "not '2.5'"},
    {{"--scale", "+2"}, Action::Usage, Action::Usage, 0, false, "not '+2'"},
    {{"--scale", ""}, Action::Usage, Action::Usage, 0, false, "not ''"},
    {{"--scale="}, Action::Usage, Action::Usage, 0, false, "not ''"},
    {{"--scale", "x", "--help"}, Action::Usage, Action::Usage, 0, false, "not 'x'"},
    {{"--help", "--bogus"}, Action::Usage, Action::Usage, 0, false, "unknown option '--bogus'"},
    {{"-h"}, Action::Usage, Action::Usage, 0, false, "unknown option '-h'"},
    {{"--HELP"}, Action::Usage, Action::Usage, 0, false, "unknown option '--HELP'"},
    {{"--hel"}, Action::Usage, Action::Usage, 0, false, "unknown option '--hel'"},
    {{"--help=yes"}, Action::Usage, Action::Usage, 0, false, "--help takes no value"},
    {{"--fullscreen=1"}, Action::Usage, Action::Usage, 0, false, "--fullscreen takes no value"},
    {{"game"}, Action::Usage, Action::Usage, 0, false, "unexpected argument 'game'"},
    {{"-"}, Action::Usage, Action::Usage, 0, false, "unexpected argument '-'"},
    {{""}, Action::Usage, Action::Usage, 0, false, "unexpected argument ''"},
    // A control character is shown, not sent: the message is one line.
    {{"--bad\n\x1b[2J"},
     Action::Usage,
     Action::Usage,
     0,
     false,
     "unknown option '--bad\\x0A\\x1B[2J'"},
};

// Labels a failing row. The brackets keep an empty argument visible: {""} gives "args: []", while
// an empty list gives "args:".
std::string Describe(const std::vector<std::string_view>& args) {
  std::string s = "args:";
  for (std::string_view a : args) s += " [" + std::string(a) + "]";
  return s;
}

TEST(CommandLine, EachExecutableReadsTheTable) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(Describe(k.args));
    CommandLine w = platform::ParseCommandLine(Program::Window, k.args);
    EXPECT_EQ(w.action, k.window);
    // Scale and fullscreen are compared only for Run; for other actions the table makes no claim
    // about them.
    if (w.action == Action::Run) {
      EXPECT_EQ(w.window.scale, k.scale);
      EXPECT_EQ(w.window.fullscreen, k.fullscreen);
    }
    if (w.action == Action::Usage) {
      EXPECT_NE(w.error.find(k.error), std::string::npos) << w.error;
    }
    // Holds in both directions: Usage must carry a message, and every other action must leave it
    // empty.
    EXPECT_EQ(w.error.empty(), w.action != Action::Usage);

    // The same arguments go to the terminal program, but only its action and the presence of an
    // error are checked; the expected texts are the window's.
    CommandLine t = platform::ParseCommandLine(Program::Terminal, k.args);
    EXPECT_EQ(t.action, k.terminal);
    EXPECT_EQ(t.error.empty(), t.action != Action::Usage);
  }
}

TEST(CommandLine, TheTerminalVersionNamesTheWindowVersionForItsOptions) {
  // The first entry names its type so that the list's element type can be deduced; the bare braces
  // after it then convert to it.
  for (std::vector<std::string_view> args :
       {std::vector<std::string_view>{"--scale", "2"}, {"--scale=2"}, {"--fullscreen"}}) {
    CommandLine t = platform::ParseCommandLine(Program::Terminal, args);
    // Cuts a joined value off the option: in "--scale=2" the '=' is at index 7, leaving "--scale".
    // Without '=', find returns npos and substr keeps the whole argument.
    EXPECT_EQ(t.error, std::string(args[0].substr(0, args[0].find('='))) +
                           " is an option of the window version, zavro-othello");
  }
}

TEST(CommandLine, HelpShowsUsageKeysAndEveryOptionOfItsExecutable) {
  for (Program p : {Program::Window, Program::Terminal}) {
    std::string help = platform::HelpText(p);
    std::string name(platform::ProgramName(p));
    SCOPED_TRACE(name);
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test.
    EXPECT_EQ(help.rfind(platform::UsageText(p), 0), 0u);  // it starts with the usage
    for (const char* text : {"MAN", "CPU", "Enter", "Esc", "arrow keys", "--help", "--version"})
      EXPECT_NE(help.find(text), std::string::npos) << text;
    // Used as the expected result below: the window's help must contain these texts and the
    // terminal's must not.
    bool window = p == Program::Window;
    for (const char* text : {"--scale N", "--fullscreen", "F11"})
      EXPECT_EQ(help.find(text) != std::string::npos, window) << text;
    // Every line fits an 80-column terminal.
    size_t start = 0;
    // `end - start` leaves out the newline, so 79 characters pass and 80 fail.
    for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
      EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    // After the loop `start` is one past the last newline: for "ab\ncd\n" it is 6, the size. An
    // unterminated last line, which the loop never measures, fails here.
    EXPECT_EQ(start, help.size());  // ends with a new line
  }
}

TEST(CommandLine, VersionIsTheNameAndTheProjectsVersion) {
  // The version is joined by literal concatenation, so ZAVRO_VERSION must expand to a quoted
  // string.
  EXPECT_EQ(platform::VersionText(Program::Window), "zavro-othello " ZAVRO_VERSION "\n");
  EXPECT_EQ(platform::VersionText(Program::Terminal), "zavro-othello-term " ZAVRO_VERSION "\n");
}

}  // namespace
