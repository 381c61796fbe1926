// Prints the screen that the program shows after the given keys, run on the
// scripted front end: what the window must show after the same keys.
//
//   zavro-screen-expect [KEY...]    each key is pressed and released
//
// A KEY is named as xdotool or a web page names it, so that a test types
// and expects the same words: a character (z, 1, space), Return or Enter,
// KP_Enter, Escape, the arrows (Up, KP_Down, ArrowLeft, ...), or shift+ a
// letter. A number of two or more digits is a key code as it is.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kit/keys.h"
#include "platform/scripted/scripted_frontend.h"
#include "tests/oracle/screen_dump.h"
#include "tests/test_support.h"

namespace {

std::optional<int32_t> CodeOf(std::string_view name) {
  if (name.size() >= 2 && name.find_first_not_of("0123456789") == std::string_view::npos)
    return static_cast<int32_t>(std::strtol(std::string(name).c_str(), nullptr, 10));
  if (name.starts_with("KP_")) name.remove_prefix(3);
  if (name.starts_with("Arrow")) name.remove_prefix(5);
  if (name.size() == 1) return static_cast<unsigned char>(name[0]);
  if (name.size() == 7 && name.starts_with("shift+") && name[6] >= 'a' && name[6] <= 'z')
    return name[6] - 'a' + 'A';
  struct Named {
    std::string_view name;
    int32_t code;
  };
  constexpr Named kNamed[] = {{"Return", keys::kEnter}, {"Enter", keys::kEnter},
                              {"Escape", keys::kEsc},   {"space", ' '},
                              {"Up", keys::kUp},        {"Down", keys::kDown},
                              {"Left", keys::kLeft},    {"Right", keys::kRight}};
  for (const Named& n : kNamed) {
    if (n.name == name) return n.code;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  platform::scripted::ScriptedFrontEnd fe;
  for (int i = 1; i < argc; ++i) {
    std::optional<int32_t> code = CodeOf(argv[i]);
    if (!code) {
      std::fprintf(stderr, "zavro-screen-expect: no key named %s\n", argv[i]);
      return 2;
    }
    fe.Pass(0.1).Tap(*code);
  }
  if (testing_support::RunScript(fe)) {
    std::fprintf(stderr, "zavro-screen-expect: the program ended\n");
    return 1;
  }
  std::fputs(screen_dump::Write(fe.lastPresented).c_str(), stdout);
  return 0;
}
