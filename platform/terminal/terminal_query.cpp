/*
 * Builds the byte strings that set, ask for and reset 16 palette entries, and holds the exchange
 * that finds out whether the terminal shows them. QueryTerminal writes its requests, then polls
 * and passes every read to a ProbeReplies. That class takes the bytes one at a time: a sequence
 * gathers in pending_ from its Esc until it is complete, and Finish then records it as an answer,
 * drops it or moves it to kept_ with the other typed bytes. The device attributes set done_, which
 * ends the loop. TakeKept empties the object's buffers, so it comes after the last Add.
 */
#include "platform/terminal/terminal_query.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/terminal/colors.h"
#include "platform/terminal/signals.h"

namespace platform::terminal {

namespace {

constexpr char kEsc = '\033';
constexpr char kBel = '\007';
// Longer than any answer: an Esc ] that runs on this long was typed.
constexpr size_t kLongestAnswer = 256;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One channel of 1 to 4 hex digits, scaled to 0-255.
std::optional<uint8_t> Channel(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char c : digits) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(d);
  }
  // The largest value this many digits can hold. Adding half of it before the division rounds to
  // nearest: "8000" gives (32768 * 255 + 32767) / 65535 = 128, and "f" gives 255.
  unsigned top = (1u << (4 * digits.size())) - 1;
  return static_cast<uint8_t>((value * 255 + top / 2) / top);
}

// Lets a channel be off by one, as rounding may leave it. The sums are done in int, so 255 + 1
// does not wrap to 0.
bool Near(uint8_t a, uint8_t b) { return a + 1 >= b && b + 1 >= a; }

}  // namespace

std::string SetOwnColorsBytes() {
  std::string bytes;
  char entry[64];
  for (int i = 0; i < 16; ++i) {
    const palette::Rgb& c = palette::kRgb[static_cast<size_t>(i)];
    std::snprintf(entry, sizeof entry, "\033]4;%d;rgb:%02x/%02x/%02x\007", kFirstOwnColor + i, c.r,
                  c.g, c.b);
    bytes += entry;
  }
  return bytes;
}

std::string QueryOwnColorsBytes() {
  std::string bytes;
  for (int i = 0; i < 16; ++i) {
    bytes += "\033]4;";
    bytes += std::to_string(kFirstOwnColor + i);
    bytes += ";?\007";
  }
  return bytes;
}

std::string ResetOwnColorsBytes() {
  std::string bytes = "\033]104";
  for (int i = 0; i < 16; ++i) {
    bytes += ';';
    bytes += std::to_string(kFirstOwnColor + i);
  }
  return bytes + "\007";
}

std::optional<palette::Rgb> ParseColorValue(std::string_view value) {
  if (!value.starts_with("rgb:")) return std::nullopt;
  value.remove_prefix(4);
  uint8_t channels[3];
  for (int i = 0; i < 3; ++i) {
    size_t slash = value.find('/');
    // A slash must follow the first two channels and none may follow the third: "rgb:1/2" fails at
    // i = 1, "rgb:1/2/3/4" at i = 2.
    if ((i < 2) != (slash != std::string_view::npos)) return std::nullopt;
    std::optional<uint8_t> c = Channel(value.substr(0, slash));
    if (!c) return std::nullopt;
    channels[i] = *c;
    value = i < 2 ? value.substr(slash + 1) : std::string_view{};
  }
  return palette::Rgb{channels[0], channels[1], channels[2]};
}

void ProbeReplies::Add(std::string_view bytes, Clock::time_point now) {
  // One time serves for all the bytes of a read, so an answer that arrives whole has a span of
  // zero.
  now_ = now;
  for (char c : bytes) Byte(c);
}

void ProbeReplies::Byte(char c) {
  // After the device attributes everything is typed input, an Esc included.
  if (done_ && pending_.empty()) {
    kept_ += c;
    return;
  }
  if (pending_.empty()) {
    if (c == kEsc) {
      pending_ = c;
      pendingSince_ = now_;
    } else {
      kept_ += c;
    }
    return;
  }
  if (pending_.size() == 1) {
    if (c == ']' || c == '[') {
      pending_ += c;
      return;
    }
    kept_ += pending_;  // Esc before a key: Alt, or the Esc key
    pending_.clear();
    // With pending_ now empty, the byte is handled afresh, so a second Esc begins a sequence of
    // its own.
    Byte(c);
    return;
  }
  if (pending_[1] == ']') {
    // A string ends with BEL or with Esc \. For the second, the Esc already stored is cut off, so
    // Finish sees the same text either way.
    if (c == kBel) return Finish(pending_);
    if (pending_.back() == kEsc) {
      if (c == '\\') return Finish(std::string_view(pending_).substr(0, pending_.size() - 1));
      // Not an answer after all: an Esc inside it starts anew.
      kept_.append(pending_, 0, pending_.size() - 1);
      pending_.clear();
      Byte(kEsc);
      Byte(c);
      return;
    }
    pending_ += c;
    if (pending_.size() > kLongestAnswer) {
      kept_ += pending_;
      pending_.clear();
    }
    return;
  }
  // Esc [ parameters, intermediates, final.
  if (c >= 0x20 && c <= 0x3F) {
    pending_ += c;
  } else if (c >= 0x40 && c <= 0x7E) {
    pending_ += c;
    Finish(pending_);
  } else {
    // A control byte or one above 0x7E cannot belong to the sequence, so what came before it is
    // kept as typed. The byte itself is handled again, since it may be the Esc of the next answer.
    kept_ += pending_;
    pending_.clear();
    Byte(c);
  }
}

void ProbeReplies::Finish(std::string_view sequence) {
  // Copied before the clear, because the callers pass a view of pending_ itself.
  std::string whole(sequence);
  pending_.clear();
  if (whole[1] == '[') {
    // The device attributes: Esc [ ? ... c. Anything else is a key.
    if (whole.size() > 3 && whole[2] == '?' && whole.back() == 'c') {
      done_ = true;
      answerStart_ = pendingSince_;
      answerEnd_ = now_;
    } else {
      kept_ += whole;
    }
    return;
  }
  // A string: 4;entry;colour answers for one entry; any other is dropped.
  std::string_view body = std::string_view(whole).substr(2);
  if (!body.starts_with("4;")) return;
  body.remove_prefix(2);
  size_t semi = body.find(';');
  if (semi == std::string_view::npos) return;
  // strtol needs a terminating null, which a view into the middle of the answer does not have.
  std::string number(body.substr(0, semi));
  char* end = nullptr;
  long entry = std::strtol(number.c_str(), &end, 10);
  if (number.empty() || *end != '\0' || entry < kFirstOwnColor || entry >= kFirstOwnColor + 16)
    return;
  // A colour that cannot be parsed is stored as no answer, so Honoured then returns false.
  answers_[static_cast<size_t>(entry - kFirstOwnColor)] = ParseColorValue(body.substr(semi + 1));
}

bool ProbeReplies::Honoured() const {
  for (int i = 0; i < 16; ++i) {
    const auto& a = answers_[static_cast<size_t>(i)];
    const palette::Rgb& want = palette::kRgb[static_cast<size_t>(i)];
    if (!a || !Near(a->r, want.r) || !Near(a->g, want.g) || !Near(a->b, want.b)) return false;
  }
  return true;
}

std::string ProbeReplies::TakeKept() {
  // The unfinished sequence arrived after everything in kept_, so it goes last.
  std::string kept = std::move(kept_) + pending_;
  kept_.clear();
  pending_.clear();
  return kept;
}

std::optional<palette::Rgb> ProbeReplies::Answer(int entry) const {
  if (entry < kFirstOwnColor || entry >= kFirstOwnColor + 16) return std::nullopt;
  return answers_[static_cast<size_t>(entry - kFirstOwnColor)];
}

TerminalAnswers QueryTerminal(int in, int out, int wakeFd, bool colors,
                              std::chrono::milliseconds limit) {
  using Clock = ProbeReplies::Clock;
  std::string request = colors ? SetOwnColorsBytes() + QueryOwnColorsBytes() : std::string();
  request += "\033[c";
  WriteAll(out, request.data(), request.size());
  ProbeReplies replies;
  const Clock::time_point start = Clock::now();
  // Each read moves the deadline on by `limit`, but never past this point: with a limit of 200 ms
  // the wait ends 600 ms after the start at the latest.
  const Clock::time_point last = start + 3 * limit;
  Clock::time_point deadline = start + limit;
  while (!replies.Done()) {
    // Rounded up, so that a remaining 0.4 ms becomes a poll of 1 ms and not an early end.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd fds[2] = {{in, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int n = poll(fds, wakeFd >= 0 ? 2 : 1, static_cast<int>(left.count()));
    // The time left is worked out again from the deadline, so repeated signals do not lengthen the
    // wait.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (wakeFd >= 0 && fds[1].revents != 0) break;
    if (!(fds[0].revents & POLLIN)) break;  // hung up: nothing more comes
    char buffer[512];
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    Clock::time_point now = Clock::now();
    replies.Add(std::string_view(buffer, static_cast<size_t>(got)), now);
    // The answers are coming, if slowly: wait for the rest.
    deadline = std::min(now + limit, last);
  }
  TerminalAnswers answers{colors && replies.Honoured(), replies.TakeKept(),
                          replies.Done() ? replies.AnswerSpan() : Clock::duration{}};
  // One missing or differing entry is enough to put all 16 back.
  if (colors && !answers.colorsShown) {
    std::string reset = ResetOwnColorsBytes();
    WriteAll(out, reset.data(), reset.size());
  }
  return answers;
}

}  // namespace platform::terminal
