// The terminal's key reader, from any input cut anywhere: the keys of the
// pieces, each coming within the wait, are those of the whole; at the end
// of the input nothing is left held (the program never waits on a key that
// cannot come) and no key is 0; with any gaps at all, no more keys come out
// than items went in.
//
// The input: its first byte seeds where it is cut and how far apart the
// pieces come; every other byte is one item read from curses, a character
// (its own code point), or from 0xF8 up one of the function keys below.
#include <curses.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using platform::terminal::KeyReader;
using platform::terminal::RawKey;
using std::chrono::milliseconds;

constexpr int kFunctionKeys[] = {KEY_UP,   KEY_DOWN, KEY_LEFT, KEY_RIGHT,
                                 KEY_HOME, KEY_DC,   KEY_F(1), KEY_MAX + 5};

struct Random {
  uint32_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

void Append(std::vector<int32_t>& codes, const std::vector<int32_t>& more) {
  codes.insert(codes.end(), more.begin(), more.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Random random{0x9E3779B9u ^ (data[0] * 0x01000193u)};
  std::vector<RawKey> items;
  for (size_t i = 1; i < size; ++i) {
    uint8_t b = data[i];
    if (b >= 0xF8) {
      items.push_back({true, static_cast<uint32_t>(kFunctionKeys[b - 0xF8])});
    } else {
      items.push_back({false, b});
    }
  }
  const KeyReader::Clock::time_point t0{};

  // Whole.
  KeyReader whole(milliseconds(100));
  std::vector<int32_t> want = whole.Add(items, t0);
  Append(want, whole.Expire());
  FUZZ_CHECK(!whole.Deadline());
  for (int32_t code : want) FUZZ_CHECK(code != 0);

  // Cut at random, every piece at once.
  KeyReader cut(milliseconds(100));
  std::vector<int32_t> got;
  size_t from = 0;
  for (size_t i = 1; i <= items.size(); ++i) {
    if (i == items.size() || random.Next() % 4 == 0) {
      Append(got, cut.Add(std::span<const RawKey>(items).subspan(from, i - from), t0));
      from = i;
    }
  }
  Append(got, cut.Expire());
  FUZZ_CHECK(got == want);
  FUZZ_CHECK(!cut.Deadline());

  // Cut at random with gaps of up to 1.5 s, each held start taken when its
  // deadline passes, as the front end does.
  KeyReader slow(milliseconds(100));
  std::vector<int32_t> any;
  auto now = t0;
  from = 0;
  for (size_t i = 1; i <= items.size(); ++i) {
    if (i < items.size() && random.Next() % 3 != 0) continue;
    now += milliseconds(random.Next() % 1500);
    if (auto due = slow.Deadline(); due && *due <= now) Append(any, slow.Expire());
    Append(any, slow.Add(std::span<const RawKey>(items).subspan(from, i - from), now));
    from = i;
    FUZZ_CHECK(slow.Wait() <= KeyReader::kLongestWait);
  }
  Append(any, slow.Expire());
  FUZZ_CHECK(!slow.Deadline());
  FUZZ_CHECK(any.size() <= items.size());
  for (int32_t code : any) FUZZ_CHECK(code != 0);
  return 0;
}
