/*
 * Turns argv into either a finished answer with an exit status or a set of window options to run
 * with. AnswerCommandLine drops argv[0] and hands the rest to ParseCommandLine, which returns an
 * action, the options and any error text without printing. AnswerCommandLine then writes help or
 * version text to standard output, or the error with the short usage to standard error. The texts
 * take the executable's name from ProgramName, and HelpText begins with UsageText, so both show
 * the same synopsis.
 */
#include "platform/command_line.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <utility>
#include <vector>

#ifndef ZAVRO_VERSION
#error "ZAVRO_VERSION is set by the build from the project's version"
#endif

namespace platform {

namespace {

// Names the terminal version refuses with a message of its own. An option that ParseCommandLine
// handles but that is missing here is accepted by the terminal version too.
constexpr std::string_view kWindowOnly[] = {"--scale", "--fullscreen"};

// The keys in short, as both versions take them; the window's own key and
// the terminal's own close come after.
constexpr std::string_view kKeys =
    "Keys:\n"
    "  1, 2         switch player 1 or 2 between MAN and CPU (menu, suspended game)\n"
    "  Enter        start a game (menu), continue it (suspended game)\n"
    "  arrow keys   move the cursor on the board\n"
    "  Z            place a disc on a square with a green dot\n"
    "  Esc          suspend the game; quit in the menu or a suspended game\n"
    "  R            abandon a suspended game and go back to the menu\n";

bool IsWindowOnly(std::string_view name) {
  for (std::string_view w : kWindowOnly)
    if (name == w) return true;
  return false;
}

// Built by appending: GCC 12 warns -Wrestrict (falsely) inside libstdc++'s
// operator+ on a char literal and a temporary string at -O3. A control
// character of the argument is shown as \xNN, so the message stays one line
// and sends the terminal nothing it would act on.
std::string Quoted(std::string_view s) {
  std::string quoted;
  quoted.reserve(s.size() + 2);
  quoted += '\'';
  for (char c : s) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20. The
    // cast lets them through unchanged, so UTF-8 text stays readable, while a byte 27 becomes
    // \x1B.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

// A whole number of 1 or more; a number too large for an int is kept as
// the largest int, which no screen can hold.
std::optional<int> ScaleValue(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Checked before the conversion because from_chars accepts a minus sign. With only digits left,
  // "-3", "+3" and "2x" are gone, and the later test for less than 1 catches "0" and "00".
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // On overflow from_chars leaves value at 0, so this has to return before the range test, which
  // would otherwise reject the number.
  if (ec == std::errc::result_out_of_range) return INT_MAX;
  if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

}  // namespace

std::string_view ProgramName(Program program) {
  return program == Program::Window ? "zavro-othello" : "zavro-othello-term";
}

CommandLine ParseCommandLine(Program program, std::span<const std::string_view> args) {
  CommandLine line;
  bool help = false, version = false, optionsEnded = false;
  // Records the error and returns a copy of line, which may still carry options read before the
  // bad argument. They have no effect, since AnswerCommandLine passes options on only for
  // Action::Run.
  auto fail = [&](std::string error) {
    line.action = CommandLine::Action::Usage;
    line.error = std::move(error);
    return line;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // There are no positional arguments, so an empty argument, a lone "-" and whatever follows
    // "--" end up here.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      return fail("unexpected argument " + Quoted(arg));
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // --name=value is the same as --name value.
    std::string_view name = arg;
    std::optional<std::string_view> value;
    // "--scale=2" splits into "--scale" and "2". "--scale=" yields a value that is present but
    // empty, so the next argument is not consumed and ScaleValue rejects the empty text. Only long
    // options are split.
    if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    // Tested on the name without its value and before the value is read, so the terminal version
    // gives this message for "--scale", "--scale=2" and "--scale x" alike.
    if (program == Program::Terminal && IsWindowOnly(name)) {
      return fail(std::string(name) + " is an option of the window version, zavro-othello");
    }
    if (name == "--scale") {
      if (!value) {
        if (i + 1 == args.size()) return fail("--scale needs a number");
        // The next argument is taken whatever it looks like, and the loop then skips it: "--scale
        // --help" reports '--help' as a bad number instead of showing help. When the option is
        // repeated, the last value stays.
        value = args[++i];
      }
      std::optional<int> scale = ScaleValue(*value);
      if (!scale) return fail("--scale takes a whole number of 1 or more, not " + Quoted(*value));
      line.window.scale = *scale;
      continue;
    }
    bool flag = name == "--help" || name == "--version" || name == "--fullscreen";
    // An unknown name with a value is not a flag, so it falls through to the last branch, which
    // quotes the whole argument.
    if (flag && value) return fail(std::string(name) + " takes no value");
    if (name == "--help") {
      help = true;
    } else if (name == "--version") {
      version = true;
    } else if (name == "--fullscreen") {
      line.window.fullscreen = true;
    } else {
      return fail("unknown option " + Quoted(arg));
    }
  }
  // Decided only after the loop, so an error in a later argument can still return first.
  if (help) {
    line.action = CommandLine::Action::Help;
  } else if (version) {
    line.action = CommandLine::Action::Version;
  }
  return line;
}

std::string UsageText(Program program) {
  std::string name(ProgramName(program));
  std::string text = "Usage: " + name;
  if (program == Program::Window) text += " [--scale N] [--fullscreen]";
  // The seven spaces match the width of "Usage: " and line up the two synopsis lines.
  text += "\n       " + name + " --help | --version\n";
  return text;
}

std::string HelpText(Program program) {
  std::string text = UsageText(program) + "\n";
  if (program == Program::Window) {
    text +=
        "ZAVRO Othello: Othello for two sides at one keyboard, each side a human (MAN)\n"
        "or the computer (CPU), in a window of 640 x 400 pixels drawn with the VGA font.\n"
        "zavro-othello-term plays the same game in a terminal.\n\n";
  } else {
    text +=
        "ZAVRO Othello: Othello for two sides at one keyboard, each side a human (MAN)\n"
        "or the computer (CPU), in this terminal (80 x 25 or larger).\n"
        "zavro-othello plays the same game in a window.\n\n";
  }
  text += kKeys;
  if (program == Program::Window) {
    text +=
        "  F11          fullscreen on or off\n"
        "  Alt+F4       quit at any time (so do Ctrl+Break and the close button)\n";
  } else {
    text += "  Ctrl+C       quit at any time\n";
  }
  text += "\nOptions:\n";
  if (program == Program::Window) {
    text +=
        "  --scale N    open the window at N times 640 x 400 (a whole number, at most\n"
        "               what fits the screen; without it, the desktop's scale)\n"
        "  --fullscreen start fullscreen\n";
  }
  text +=
      "  --help       show this help and exit\n"
      "  --version    show the name and version and exit\n";
  return text;
}

std::string VersionText(Program program) {
  return std::string(ProgramName(program)) + " " + ZAVRO_VERSION + "\n";
}

std::optional<int> AnswerCommandLine(Program program, int argc, const char* const* argv,
                                     WindowOptions& window) {
  std::vector<std::string_view> args;
  // The views point into argv and copy nothing. With an argc of 0 or 1 the list stays empty, and
  // the action is Run with the default options.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  CommandLine line = ParseCommandLine(program, args);
  std::string name(ProgramName(program));
  std::string out;
  switch (line.action) {
    // The only place that writes window; on the other paths the caller's options stay as they
    // were.
    case CommandLine::Action::Run: window = line.window; return std::nullopt;
    case CommandLine::Action::Help: out = HelpText(program); break;
    case CommandLine::Action::Version: out = VersionText(program); break;
    case CommandLine::Action::Usage: break;
  }
  // Help and version text are never empty, so an empty out means a usage error.
  if (!out.empty()) {
    // Help that could not be written (a full disk, a closed pipe) is no success.
    if (std::fputs(out.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "%s: cannot write to standard output\n", name.c_str());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "%s: %s\n%sTry '%s --help' for more.\n", name.c_str(), line.error.c_str(),
               UsageText(program).c_str(), name.c_str());
  return 2;
}

}  // namespace platform
