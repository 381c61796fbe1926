// The command line from any arguments (the input's bytes split at NUL), for
// both executables: a usage error says what is wrong in one line with no
// control character in it, and nothing else has an error; the terminal
// version takes no window options; an unknown option added at the end is
// always an error, and --help put first answers any line that has none.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using platform::CommandLine;
using platform::Program;
using Action = CommandLine::Action;

void Check(Program program, const std::vector<std::string_view>& args) {
  CommandLine line = platform::ParseCommandLine(program, args);
  FUZZ_CHECK(line.error.empty() == (line.action != Action::Usage));
  for (char c : line.error) {
    auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte >= 0x20 && byte != 0x7F);
  }
  FUZZ_CHECK(line.window.scale >= 0);
  if (program == Program::Terminal) {
    FUZZ_CHECK(line.window.scale == 0 && !line.window.fullscreen);
  }
  std::vector<std::string_view> more = args;
  more.push_back("--no-such-option");
  FUZZ_CHECK(platform::ParseCommandLine(program, more).action == Action::Usage);
  if (line.action != Action::Usage) {
    std::vector<std::string_view> help = {"--help"};
    help.insert(help.end(), args.begin(), args.end());
    FUZZ_CHECK(platform::ParseCommandLine(program, help).action == Action::Help);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  while (!text.empty()) {
    size_t end = text.find('\0');
    args.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  Check(Program::Terminal, args);
  Check(Program::Window, args);
  return 0;
}
