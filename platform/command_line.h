// The command line of both executables, read by one parser and answered
// with one set of texts: --help and --version, and for the window version
// --scale N and --fullscreen. Anything else is a usage error (exit status 2).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class Program { Terminal, Window };

// The executable's name: "zavro-othello-term" or "zavro-othello".
std::string_view ProgramName(Program program);

// What the window version was asked for. Only the window version takes
// options of its own; for the terminal version these stay as they are.
struct WindowOptions {
  int scale = 0;  // --scale N: the window opens at N x 640 x 400; 0: the desktop's scale
  bool fullscreen = false;
};

struct CommandLine {
  enum class Action { Run, Help, Version, Usage };
  Action action = Action::Run;
  WindowOptions window;
  // For Action::Usage: what is wrong, in one line without the program's name.
  std::string error;
};

// Reads the arguments after the program's name. A usage error anywhere wins
// over --help and --version; --help wins over --version.
CommandLine ParseCommandLine(Program program, std::span<const std::string_view> args);

// The full help (for standard output), the version line, and the short
// usage that follows an error message.
std::string HelpText(Program program);
std::string VersionText(Program program);
std::string UsageText(Program program);

// Reads argv and answers --help, --version and usage errors on standard
// output or standard error. Returns the exit status when the program is to
// end here, or nothing when it is to run with the options left in window.
std::optional<int> AnswerCommandLine(Program program, int argc, const char* const* argv,
                                     WindowOptions& window);

}  // namespace platform
