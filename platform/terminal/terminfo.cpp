/*
 * Looks up and edits the terminal description that the terminfo library has loaded. ProbeTerminal
 * loads one just for its checks and frees it again; the functions after it work on the current
 * terminal, so one must be set up first. The edits must come before curses sends the strings
 * concerned.
 */
#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <cstring>

namespace platform::terminal {

namespace {

// tputs takes a plain function with no context argument, so Collect finds its target here. It is
// set only around that call, and must not be null when Collect runs.
std::string* collecting = nullptr;

int Collect(int ch) {
  collecting->push_back(static_cast<char>(ch));
  return ch;
}

}  // namespace

bool HasString(const char* cap) { return cap != nullptr && cap != reinterpret_cast<char*>(-1); }

std::string ProbeTerminal(int fd) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set, so the terminal type is unknown";
  std::string name = term;
  int status = 0;
  if (setupterm(nullptr, fd, &status) != OK) {
    if (status == -1) return "the terminal database (terminfo) cannot be found";
    return "unknown terminal type \"" + name + "\" (TERM)";
  }
  // tigetflag gives 0 for an absent flag and -1 for a name that is no flag; neither rules the
  // terminal out.
  bool usable = HasString(tigetstr("cup")) && tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
  del_curterm(cur_term);
  if (!usable) return "the terminal type \"" + name + "\" (TERM) cannot place the cursor";
  return {};
}

std::string CapabilityBytes(const char* name) {
  const char* cap = tigetstr(name);
  if (!HasString(cap)) return {};
  std::string bytes;
  collecting = &bytes;
  tputs(cap, 1, Collect);
  collecting = nullptr;
  return bytes;
}

void KeepKeypadNumericAndAltAsEsc() {
  // In place: curses sends these strings from the description it loaded.
  if (char* smkx = tigetstr("smkx"); HasString(smkx)) {
    while (char* at = std::strstr(smkx, "\033=")) std::memmove(at, at + 2, std::strlen(at + 2) + 1);
  }
  if (char* smm = tigetstr("smm"); HasString(smm)) smm[0] = '\0';
}

void NeverResetWholePalette() {
  if (char* oc = tigetstr("oc"); HasString(oc)) oc[0] = '\0';
}

}  // namespace platform::terminal
