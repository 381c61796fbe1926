#include "platform/terminal/terminal_frontend.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/kit/cp437.h"
#include "platform/terminal/colors.h"
#include "platform/terminal/fallback.h"
#include "platform/terminal/game_clock.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/linux_console.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/size_message.h"
#include "platform/terminal/terminal_query.h"
#include "platform/terminal/terminfo.h"
#include "platform/terminal/title.h"

namespace platform::terminal {

namespace {

// At most this many items are read from curses in one go; a paste flood is
// taken in slices so that the screen keeps up.
constexpr size_t kMaxBurst = 4096;

// Alt sends Esc before its key (xterm's metaSendsEscape), and back to the
// terminal's default at the end.
constexpr char kAltAsEscOn[] = "\033[?1036h";
constexpr char kAltAsEscOff[] = "\033[?1036l";
// Pasted text between markers (bracketed paste), so that it can be told
// from typing and ignored. Terminals without it ignore the request.
constexpr char kPasteMarkersOn[] = "\033[?2004h";
constexpr char kPasteMarkersOff[] = "\033[?2004l";

// How long the start waits for a terminal that answers nothing, not even
// the device attributes that end the wait at once everywhere else.
constexpr std::chrono::milliseconds kQueryLimit{1000};

// Code page 437's full block.
constexpr uint8_t kFullBlockCode = 219;

enum class CursorLook : uint8_t { None, Block, Underline };

struct Glyph {
  wchar_t ch = L' ';
  attr_t attr = A_NORMAL;  // A_ALTCHARSET for a line-drawing character
};

// Whether the current locale can show a character in one cell.
bool LocaleShows(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return true;
  wchar_t w = static_cast<wchar_t>(u);
  if (wcwidth(w) != 1) return false;
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, w, &state) != static_cast<size_t>(-1);
}

chtype LineCharacter(Line line) {
  switch (line) {
    case Line::Vertical: return ACS_VLINE;
    case Line::Horizontal: return ACS_HLINE;
    case Line::TopLeft: return ACS_ULCORNER;
    case Line::TopRight: return ACS_URCORNER;
    case Line::BottomLeft: return ACS_LLCORNER;
    case Line::BottomRight: return ACS_LRCORNER;
    case Line::Cross: return ACS_PLUS;
    case Line::TeeRight: return ACS_LTEE;
    case Line::TeeLeft: return ACS_RTEE;
    case Line::TeeDown: return ACS_TTEE;
    case Line::TeeUp: return ACS_BTEE;
    case Line::Block: return ACS_BLOCK;
    case Line::Board: return ACS_CKBOARD;
    case Line::Bullet: return ACS_BULLET;
    case Line::None: break;
  }
  return ' ';
}

// The cursor's scan lines (0..31) as the terminal can show them: a block
// when they cover at least half the cell, an underline otherwise, nothing
// when the start is below the end.
CursorLook CursorShape(int start, int end) {
  if (start > end) return CursorLook::None;
  return end - start + 1 >= 16 ? CursorLook::Block : CursorLook::Underline;
}

}  // namespace

struct TerminalFrontEnd::Impl {
  int in = STDIN_FILENO;
  int out = STDOUT_FILENO;
  int signalFd = -1;
  termios shellModes{};
  SCREEN* screen = nullptr;
  bool active = false;

  ColorMode colorMode = ColorMode::None;
  std::array<CursesColor, 16> colors{};
  std::unordered_map<uint64_t, int> pairs;
  int nextPair = 1;
  int lastPair = 0;
  std::array<Glyph, 256> glyphs{};
  // TERM=linux: the console brightens a reversed cell's new foreground, so
  // the cursor is not drawn in reverse video there.
  bool linuxTerm = false;

  TextScreen frame;
  bool blinkOn = false;
  bool haveFrame = false;
  // While the terminal is too small the game stands still: its clock stops
  // and the keys typed meanwhile are dropped. A close request lets the
  // clock run again (closing), so that the game can get to its end.
  bool tooSmall = false;           // or too large: the game cannot be shown
  int realRows = 0, realCols = 0;  // the terminal's size, past what curses has
  // A terminal smaller than the screen at the start is asked to grow to it
  // (CSI 8 t); where it has, it is asked back to its size at the end,
  // unless the user has resized it meanwhile.
  int startRows = 0, startCols = 0, askedRows = 0, askedCols = 0;
  bool grown = false;
  bool sizeMessageShown = false;
  bool closing = false;
  GameClock clock;
  bool inputGone = false;
  std::string partial;  // the first bytes of a character not yet complete
  std::string early;    // typed while the palette was probed, not yet read
  KeyReader reader{EscWait(std::getenv("ESCDELAY"))};
  bool altAsEsc = false;  // the terminal has a meta key: ask for Alt as Esc

  TitleSequences titleWay;
  std::string titleBytes;   // what sets our title; empty until it is set
  bool titleSaved = false;  // the terminal's own title is on its stack

  // Also when Start fails half-way: the terminal is never left to curses.
  ~Impl() { Stop(); }

  void Start();
  SCREEN* NewScreenWithinBounds();
  void SetUpColors();
  void SetUpGlyphs();
  void ArmEmergencyRestore();
  void Stop();
  void WriteDirect(const std::string& bytes);
  void ShowTitle();
  void PutBackTitle();

  int PairFor(int fg, int bg);
  void PutCell(int row, int col, const Cell& cell, CursorLook cursor);
  // Draws every cell (full) or only these.
  void Render(bool full, std::span<const CellPos> changed = {});
  void DrawSizeMessage();
  void AskToGrow(std::string_view term);
  static std::string SizeRequest(int rows, int cols);
  void GiveSizeBack();
  void CheckSize();
  void Redraw(bool screenLost);
  void Suspend();
  void ComeBack();

  bool HandleSignals(InputSink& sink);
  void AddByte(unsigned char byte, std::vector<RawKey>& burst);
  bool ReadKeys(InputSink& sink);
  bool TakeHeldKeys(InputSink& sink, bool atEnd);
  void InputModes(bool on);
  void EndOfInput(InputSink& sink);
  void OwnColors(bool on);
};

void TerminalFrontEnd::Impl::Start() {
  if (!isatty(in)) throw TerminalError("standard input is not a terminal");
  if (!isatty(out)) throw TerminalError("standard output is not a terminal");
  if (std::string problem = ProbeTerminal(out); !problem.empty()) throw TerminalError(problem);
  if (tcgetattr(in, &shellModes) != 0) throw TerminalError("cannot read the terminal's modes");

  // Before curses starts, so that it leaves these signals to us.
  signalFd = InstallSignalHandlers();

  screen = NewScreenWithinBounds();
  if (screen == nullptr) throw TerminalError("curses cannot drive this terminal (TERM)");
  set_term(screen);
  active = true;
  KeepKeypadNumericAndAltAsEsc();
  NeverResetWholePalette();
  altAsEsc = tigetflag("km") > 0;
  InputModes(true);

  cbreak();  // not raw(): Ctrl+C, Ctrl+Z and Ctrl+\ stay signals
  noecho();
  nonl();
  noqiflush();  // an interrupt must not cut the screen's bytes short
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  curs_set(0);
  // Curses never waits after an Esc: the key reader holds a lone Esc for
  // the rest of its sequence, without blocking (see KeyReader).
  set_escdelay(0);
  // Ctrl+S and Ctrl+Q are keys, not a way to freeze the screen.
  termios modes{};
  if (tcgetattr(in, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tcsetattr(in, TCSANOW, &modes);
    def_prog_mode();
  }

  SetUpColors();
  SetUpGlyphs();
  const char* term = std::getenv("TERM");
  linuxTerm = term != nullptr && std::string_view(term).starts_with("linux");
  titleWay = ChooseTitleSequences(term != nullptr ? term : "",
                                  tigetflag("hs") > 0 ? CapabilityBytes("tsl") : "",
                                  tigetflag("hs") > 0 ? CapabilityBytes("fsl") : "");
  ArmEmergencyRestore();
  CheckSize();
  AskToGrow(term != nullptr ? term : "");
}

// Terminals that let a program resize their window (the VTE ones; xterm
// where window operations are allowed) grow to the screen's 80 x 25; the
// others ignore the request, and the size message says what to do.
void TerminalFrontEnd::Impl::AskToGrow(std::string_view term) {
  if (!tooSmall || realRows > kMaxCursesRows || realCols > kMaxCursesCols) return;
  if (!IsXtermLike(term) || term.starts_with("tmux") || term.starts_with("screen")) return;
  startRows = realRows;
  startCols = realCols;
  askedRows = std::max(realRows, kRows);
  askedCols = std::max(realCols, kCols);
  WriteDirect(SizeRequest(askedRows, askedCols));
}

std::string TerminalFrontEnd::Impl::SizeRequest(int rows, int cols) {
  return "\033[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
}

// The size the terminal had at the start, where it grew at our request.
void TerminalFrontEnd::Impl::GiveSizeBack() {
  if (!grown) return;
  grown = false;
  WriteDirect(SizeRequest(startRows, startCols));
}

// newterm, told a size that curses can hold where the terminal is larger
// (through LINES and COLUMNS, which curses takes over the terminal's own
// size; the environment is as it was afterwards).
SCREEN* TerminalFrontEnd::Impl::NewScreenWithinBounds() {
  winsize ws{};
  if (ioctl(out, TIOCGWINSZ, &ws) != 0 ||
      (ws.ws_row <= kMaxCursesRows && ws.ws_col <= kMaxCursesCols))
    return newterm(nullptr, stdout, stdin);
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  };
  std::optional<std::string> lines = saved("LINES"), columns = saved("COLUMNS");
  setenv("LINES", std::to_string(std::min<int>(ws.ws_row, kMaxCursesRows)).c_str(), 1);
  setenv("COLUMNS", std::to_string(std::min<int>(ws.ws_col, kMaxCursesCols)).c_str(), 1);
  SCREEN* made = newterm(nullptr, stdout, stdin);
  for (auto [name, value] : {std::pair{"LINES", &lines}, std::pair{"COLUMNS", &columns}}) {
    if (*value) {
      setenv(name, (*value)->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  return made;
}

void TerminalFrontEnd::Impl::SetUpColors() {
  ColorCaps caps;
  caps.hasColors = has_colors();
  if (caps.hasColors && start_color() == OK) {
    // Colour pair 0, which curses returns to after every update, is the
    // terminal's own default.
    use_default_colors();
    caps.canChange = can_change_color();
    caps.rgb = tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || HasString(tigetstr("RGB"));
    caps.colors = COLORS;
    caps.pairs = COLOR_PAIRS;
  } else {
    caps.hasColors = false;
  }
  colorMode = ChooseColorMode(caps);
  // For own colours the description's word is not enough: the terminal
  // must show them. The entries are set past curses, which then never
  // resets the whole palette at the end (it would, had it set them).
  const bool askColors = colorMode == ColorMode::Redefined;
  TerminalAnswers answers = QueryTerminal(in, out, signalFd, askColors, kQueryLimit);
  early = std::move(answers.kept);
  reader.SawSpan(answers.answerSpan);
  if (askColors && !answers.colorsShown) {
    caps.canChange = false;
    colorMode = ChooseColorMode(caps);
  }
  for (int i = 0; i < 16; ++i) colors[static_cast<size_t>(i)] = MapColor(i, colorMode);
  lastPair = colorMode == ColorMode::None ? 0 : COLOR_PAIRS - 1;
  // Everything around the 80 x 25 screen, and the size message, is in the
  // screen's own colours (light grey on black), as a window shows black
  // around the picture.
  if (colorMode != ColorMode::None) {
    const CursesColor& fg = colors[palette::kLightGrey];
    int pair = PairFor(fg.number, colors[palette::kBlack].number);
    wchar_t space[2] = {L' ', L'\0'};
    cchar_t blank{};
    setcchar(&blank, space, fg.bold ? A_BOLD : A_NORMAL,
             static_cast<short>(std::min(pair, SHRT_MAX)), &pair);
    wbkgrnd(stdscr, &blank);
  }
}

void TerminalFrontEnd::Impl::SetUpGlyphs() {
  // On a Linux console, only what its font has.
  std::optional<std::array<char32_t, 256>> standIns;
  if (std::optional<ConsoleFont> font = ReadConsoleFont(out)) standIns = ChooseStandIns(*font);
  for (int code = 0; code < 256; ++code) {
    Glyph& g = glyphs[static_cast<size_t>(code)];
    char32_t u = kit::Cp437ToUnicode(static_cast<uint8_t>(code));
    if (standIns && LocaleShows((*standIns)[static_cast<size_t>(code)])) {
      g = {static_cast<wchar_t>((*standIns)[static_cast<size_t>(code)]), A_NORMAL};
      continue;
    }
    if (LocaleShows(u)) {
      g = {static_cast<wchar_t>(u), A_NORMAL};
      continue;
    }
    Fallback f = Cp437Fallback(static_cast<uint8_t>(code));
    if (f.line != Line::None) {
      chtype ch = LineCharacter(f.line);
      g = {static_cast<wchar_t>(ch & A_CHARTEXT), static_cast<attr_t>(ch & A_ATTRIBUTES)};
    } else {
      g = {static_cast<wchar_t>(f.ascii), A_NORMAL};
    }
  }
}

// What a fatal signal sends to get the terminal back, like endwin() would.
void TerminalFrontEnd::Impl::ArmEmergencyRestore() {
  std::string bytes = CapabilityBytes("sgr0");
  if (colorMode != ColorMode::None) bytes += CapabilityBytes("op");
  if (colorMode == ColorMode::Redefined) bytes += ResetOwnColorsBytes();
  bytes += CapabilityBytes("rmkx");
  bytes += kPasteMarkersOff;
  if (altAsEsc) bytes += kAltAsEscOff;
  bytes += CapabilityBytes("cnorm");
  bytes += CapabilityBytes("rmcup");
  if (titleSaved) bytes += titleWay.pop;
  if (grown) bytes += SizeRequest(startRows, startCols);
  SetEmergencyRestore(out, bytes, shellModes);
}

// Straight to the terminal, past curses (which would hold the bytes back
// until its next update).
void TerminalFrontEnd::Impl::WriteDirect(const std::string& bytes) {
  WriteAll(out, bytes.data(), bytes.size());
}

// Saves the terminal's title where it keeps a stack, then shows ours.
void TerminalFrontEnd::Impl::ShowTitle() {
  if (titleBytes.empty()) return;
  WriteDirect(titleWay.push + titleBytes);
  titleSaved = !titleWay.pop.empty();
  ArmEmergencyRestore();
}

// The title the terminal had before ours, where it could be saved.
void TerminalFrontEnd::Impl::PutBackTitle() {
  if (!titleSaved) return;
  titleSaved = false;
  WriteDirect(titleWay.pop);
}

void TerminalFrontEnd::Impl::Stop() {
  if (!active) return;
  active = false;
  ClearEmergencyRestore();
  endwin();
  InputModes(false);
  OwnColors(false);
  PutBackTitle();
  GiveSizeBack();
  delscreen(screen);
  screen = nullptr;
}

int TerminalFrontEnd::Impl::PairFor(int fg, int bg) {
  uint64_t key =
      (static_cast<uint64_t>(static_cast<uint32_t>(fg)) << 32) | static_cast<uint32_t>(bg);
  if (auto it = pairs.find(key); it != pairs.end()) return it->second;
  if (nextPair > lastPair || init_extended_pair(nextPair, fg, bg) == ERR) return 0;
  pairs.emplace(key, nextPair);
  return nextPair++;
}

void TerminalFrontEnd::Impl::PutCell(int row, int col, const Cell& cell, CursorLook cursor) {
  // The cursor is drawn in the cell's foreground colour: a full block where
  // reverse video would not show it (the Linux console), else a reversed
  // blank.
  const Glyph& block = glyphs[kFullBlockCode];
  bool blockGlyph = cursor == CursorLook::Block && linuxTerm &&
                    (block.ch == static_cast<wchar_t>(kFullBlock) || (block.attr & A_ALTCHARSET));
  const Glyph& g = blockGlyph ? block : glyphs[cursor == CursorLook::Block ? ' ' : cell.ch];
  const CursesColor& fg = colors[cell.fg & 15];
  const CursesColor& bg = colors[cell.bg & 15];
  attr_t attr = g.attr;
  if (fg.bold) attr |= A_BOLD;
  if (cursor == CursorLook::Block && !blockGlyph) {
    attr |= A_REVERSE;
    // Without a block, the Linux console at least shows the dim colour.
    if (linuxTerm) attr &= ~A_BOLD;
  }
  if (cursor == CursorLook::Underline) attr |= A_UNDERLINE;
  int pair = colorMode == ColorMode::None ? 0 : PairFor(fg.number, bg.number);
  wchar_t text[2] = {g.ch, L'\0'};
  cchar_t cc{};
  setcchar(&cc, text, attr, static_cast<short>(std::min(pair, SHRT_MAX)), &pair);
  // The bottom-right cell reports an error (the cursor cannot move on), but
  // it is drawn.
  mvwadd_wch(stdscr, row, col, &cc);
}

void TerminalFrontEnd::Impl::Render(bool full, std::span<const CellPos> changed) {
  if (!active) return;
  if (tooSmall) {
    if (full) {
      DrawSizeMessage();
      sizeMessageShown = true;
    }
    wmove(stdscr, 0, 0);
  } else {
    CursorLook look = CursorLook::None;
    if (frame.cursorVisible && frame.CursorOnScreen() && blinkOn)
      look = CursorShape(frame.cursorStart, frame.cursorEnd);
    // A larger terminal shows the screen in its middle.
    const int top = std::max(0, (LINES - kRows) / 2), left = std::max(0, (COLS - kCols) / 2);
    auto put = [&](int r, int c) {
      bool here = look != CursorLook::None && r == frame.row - 1 && c == frame.col - 1;
      PutCell(top + r, left + c, frame.cells[r][c], here ? look : CursorLook::None);
    };
    if (full && haveFrame) {
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) put(r, c);
    } else {
      for (const CellPos& p : changed) put(p.row, p.col);
    }
    // The terminal's own cursor stays hidden. While the game shows its
    // cursor, the terminal's is parked on the same cell; otherwise it is
    // left wherever the last change put it, which saves moving it.
    bool park = frame.cursorVisible && frame.CursorOnScreen();
    leaveok(stdscr, park ? FALSE : TRUE);
    if (park) wmove(stdscr, top + frame.row - 1, left + frame.col - 1);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalFrontEnd::Impl::DrawSizeMessage() {
  werase(stdscr);
  std::vector<std::string> lines = WrapWords(SizeMessage(realCols, realRows), COLS);
  for (int i = 0; i < static_cast<int>(lines.size()) && i < LINES; ++i)
    mvwaddnstr(stdscr, i, 0, lines[static_cast<size_t>(i)].c_str(), COLS);
}

void TerminalFrontEnd::Impl::CheckSize() {
  winsize ws{};
  bool fits = true;
  if (ioctl(out, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    realRows = ws.ws_row;
    realCols = ws.ws_col;
    // Curses gets no more than it can hold; beyond that the message.
    int rows = std::min(realRows, kMaxCursesRows), cols = std::min(realCols, kMaxCursesCols);
    fits = rows == realRows && cols == realCols;
    if ((rows != LINES || cols != COLS) && resizeterm(rows, cols) != OK) fits = false;
  } else {
    realRows = LINES;
    realCols = COLS;
  }
  bool wasGrown = grown;
  grown = askedRows > 0 && realRows == askedRows && realCols == askedCols;
  if (grown != wasGrown) {
    if (!grown) askedRows = askedCols = 0;  // resized by the user: theirs now
    ArmEmergencyRestore();
  }
  bool wasSmall = tooSmall;
  tooSmall = !fits || LINES < kRows || COLS < kCols;
  if (tooSmall && !wasSmall) sizeMessageShown = false;
  if (tooSmall && !closing) {
    clock.Stop(Clock::now());
  } else {
    clock.Run(Clock::now());
  }
}

// Draws everything again; screenLost: the terminal's contents are not what
// curses thinks (after a stop or a size change), so they are cleared first.
void TerminalFrontEnd::Impl::Redraw(bool screenLost) {
  if (!active) return;
  if (screenLost) clearok(curscr, TRUE);
  werase(stdscr);
  Render(true);
}

// Ctrl+Z: the terminal goes back to the shell while the program is stopped.
void TerminalFrontEnd::Impl::Suspend() {
  {
    TerminalFromBackground anyway;
    ClearEmergencyRestore();
    endwin();
    InputModes(false);
    OwnColors(false);
    PutBackTitle();
    StopSelf();
  }
  ComeBack();
}

// The program runs on after a stop: take the terminal again.
void TerminalFrontEnd::Impl::ComeBack() {
  InputModes(true);
  OwnColors(true);
  ShowTitle();
  ArmEmergencyRestore();
  SetUpGlyphs();  // the console's font may have changed meanwhile
  CheckSize();
  Redraw(true);
}

bool TerminalFrontEnd::Impl::HandleSignals(InputSink& sink) {
  unsigned bits = TakeSignals();
  if (bits == 0) return false;
  bool cameBack = false;
  if ((bits & kSuspend) && !(bits & kHangUp)) {
    Suspend();
    cameBack = true;
    bits |= TakeSignals();  // what arrived while stopped, and our own SIGCONT
  }
  if (bits & kHangUp) {
    // The terminal is gone: end, and never wait for a key that cannot come.
    inputGone = true;
    sink.Close();
    sink.InputGone();
    return true;
  }
  bool delivered = false;
  if (bits & (kInterrupt | kTerminate)) {
    sink.Close();
    delivered = true;
    closing = true;
    clock.Run(Clock::now());
  }
  if (cameBack) return delivered;  // already drawn afresh
  if (bits & kContinue) {
    // Stopped and continued from outside: the shell may have had the
    // terminal meanwhile, so take it again from scratch.
    endwin();
    InputModes(false);
    OwnColors(false);
    PutBackTitle();
    ComeBack();
  } else if (bits & kResize) {
    CheckSize();
    Redraw(true);
  }
  return delivered;
}

// Adds one byte of input to the character being read; a character that is
// complete goes to burst. Bytes that cannot start or continue a character
// in the locale are dropped one by one, so that what follows them still
// counts (wget_wch would swallow everything up to the end of the read).
void TerminalFrontEnd::Impl::AddByte(unsigned char byte, std::vector<RawKey>& burst) {
  partial += static_cast<char>(byte);
  while (!partial.empty()) {
    wchar_t wc = 0;
    std::mbstate_t state{};
    size_t n = std::mbrtowc(&wc, partial.data(), partial.size(), &state);
    if (n == static_cast<size_t>(-2)) return;  // the rest is still to come
    if (n == static_cast<size_t>(-1)) {
      partial.erase(0, 1);
      continue;
    }
    burst.push_back({false, static_cast<uint32_t>(wc)});
    partial.erase(0, std::max<size_t>(n, 1));  // 0: a NUL byte
  }
}

bool TerminalFrontEnd::Impl::ReadKeys(InputSink& sink) {
  std::vector<RawKey> burst;
  for (unsigned char byte : early) AddByte(byte, burst);
  early.clear();
  for (size_t n = 0; n < kMaxBurst; ++n) {
    int ch = wgetch(stdscr);
    if (ch == ERR) break;
    if (ch == KEY_RESIZE) continue;  // sizes come from SIGWINCH
    if (ch > 0xFF) {
      partial.clear();  // a character cut short by a function key
      uint32_t key = static_cast<uint32_t>(ch);
      if (FunctionKeyCode(key) == 0) {
        // A key of the terminal's own table beyond the standard ones.
        const char* name = keyname(ch);
        std::string_view named = name != nullptr ? name : "";
        if (uint32_t base = NamedKeyBase(named)) {
          key = base;
        } else if (int32_t code = NamedKeypadCode(named)) {
          burst.push_back({false, static_cast<uint32_t>(code)});
          continue;
        }
      }
      burst.push_back({true, key});
    } else {
      AddByte(static_cast<unsigned char>(ch), burst);
    }
  }
  if (burst.empty()) return false;
  std::vector<int32_t> codes = reader.Add(burst, Clock::now());
  if (tooSmall) {  // typed unseen: dropped, a held Esc too
    reader.Expire();
    return false;
  }
  for (int32_t code : codes) sink.Key(code);
  return !codes.empty();
}

// A lone Esc (or a sequence's start) whose wait is over, or any at the end
// of the input, is taken as it stands.
bool TerminalFrontEnd::Impl::TakeHeldKeys(InputSink& sink, bool atEnd) {
  std::optional<Clock::time_point> due = reader.Deadline();
  if (!due || (!atEnd && Clock::now() < *due)) return false;
  std::vector<int32_t> codes = reader.Expire();
  if (tooSmall) return false;
  for (int32_t code : codes) sink.Key(code);
  return !codes.empty();
}

// Alt as Esc and pasted text between markers, asked for or put back.
void TerminalFrontEnd::Impl::InputModes(bool on) {
  std::string bytes = on ? kPasteMarkersOn : kPasteMarkersOff;
  if (altAsEsc) bytes += on ? kAltAsEscOn : kAltAsEscOff;
  WriteDirect(bytes);
}

// The palette entries the game draws in, set or put back (only where the
// terminal shows them).
void TerminalFrontEnd::Impl::OwnColors(bool on) {
  if (colorMode == ColorMode::Redefined)
    WriteDirect(on ? SetOwnColorsBytes() : ResetOwnColorsBytes());
}

void TerminalFrontEnd::Impl::EndOfInput(InputSink& sink) {
  ReadKeys(sink);
  TakeHeldKeys(sink, true);
  inputGone = true;
  sink.InputGone();
}

TerminalFrontEnd::TerminalFrontEnd() : impl_(std::make_unique<Impl>()) { impl_->Start(); }

TerminalFrontEnd::~TerminalFrontEnd() { Restore(); }

void TerminalFrontEnd::Restore() { impl_->Stop(); }

void TerminalFrontEnd::SetTitle(std::string_view title) {
  Impl& m = *impl_;
  if (!m.active || !m.titleWay.CanSet()) return;
  // Shown as far as the locale allows; never a control code.
  std::string text;
  for (unsigned char code : title) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    char32_t u = kit::Cp437ToUnicode(code);
    size_t n = static_cast<size_t>(-1);
    if (code >= 32 && code < 127) {
      text += static_cast<char>(code);
    } else if (code >= 32 && LocaleShows(u) &&
               (n = std::wcrtomb(bytes, static_cast<wchar_t>(u), &state)) !=
                   static_cast<size_t>(-1)) {
      text.append(bytes, n);
    } else {
      text += '?';
    }
  }
  bool saved = m.titleSaved;
  m.titleBytes = m.titleWay.begin + text + m.titleWay.end;
  if (saved) {
    m.WriteDirect(m.titleBytes);  // the terminal's own title is saved already
  } else {
    m.ShowTitle();
  }
}

void TerminalFrontEnd::Present(const TextScreen& screen, std::span<const CellPos> changed,
                               bool blinkOn) {
  Impl& m = *impl_;
  m.frame = screen;
  m.blinkOn = blinkOn;
  bool first = !m.haveFrame;
  m.haveFrame = true;
  m.Render(first, changed);
}

Clock::time_point TerminalFrontEnd::Now() { return impl_->clock.Now(Clock::now()); }

void TerminalFrontEnd::WaitInput(std::optional<Clock::time_point> deadline, bool /*idle*/,
                                 InputSink& sink) {
  Impl& m = *impl_;
  if (m.inputGone || !m.active) {
    sink.InputGone();
    return;
  }
  for (;;) {
    bool wasStopped = m.clock.Stopped();
    bool delivered = m.HandleSignals(sink);
    if (m.inputGone) return;
    delivered = m.ReadKeys(sink) || delivered;
    delivered = m.TakeHeldKeys(sink, false) || delivered;
    if (delivered) return;
    // Large enough again: the game goes on from where it stood.
    if (wasStopped && !m.clock.Stopped()) return;
    // Too small before anything was shown (the program polls first).
    if (m.tooSmall && !m.sizeMessageShown) m.Redraw(false);

    timespec timeout{};
    timespec* wait = nullptr;  // none: until something happens
    std::optional<Clock::duration> left;
    // While the game stands still its clock does not reach any deadline.
    if (deadline && !m.clock.Stopped()) {
      left = *deadline - m.clock.Now(Clock::now());
      if (*left <= Clock::duration::zero()) return;
    }
    // A held Esc is taken when its wait is over.
    if (std::optional<Clock::time_point> due = m.reader.Deadline()) {
      Clock::duration untilDue = std::max(*due - Clock::now(), Clock::duration::zero());
      left = left ? std::min(*left, untilDue) : untilDue;
    }
    if (left) {
      auto ns = std::chrono::ceil<std::chrono::nanoseconds>(*left).count();
      timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
      timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
      wait = &timeout;
    }
    pollfd fds[2] = {{m.signalFd, POLLIN, 0}, {m.in, POLLIN, 0}};
    int n = ppoll(fds, 2, wait, nullptr);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "poll");
    }
    if (n == 0) continue;  // a deadline: the game's, or a held Esc's
    short terminal = fds[1].revents;
    if (terminal & (POLLHUP | POLLERR | POLLNVAL)) {
      m.EndOfInput(sink);
      return;
    }
    if (terminal & POLLIN) {
      // Readable with nothing to read: the end of the input.
      int waiting = 0;
      if (ioctl(m.in, FIONREAD, &waiting) == 0 && waiting == 0) {
        m.EndOfInput(sink);
        return;
      }
    }
  }
}

}  // namespace platform::terminal
