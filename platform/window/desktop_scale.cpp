#include "platform/window/desktop_scale.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/kit/text_renderer.h"

namespace platform::window {

namespace {

constexpr int kBaseDpi = 96;  // what X programs draw at scale 1

// A whole number of at least 1 that makes up all of text, or 0.
int WholeNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  // Six digits at most keep value within 999999, so the sum below cannot overflow an int.
  if (text.empty() || text.size() > 6) return 0;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

int XftDpi(std::string_view resources) {
  constexpr std::string_view kName = "Xft.dpi:";
  int dpi = 0;
  while (!resources.empty()) {
    size_t end = resources.find('\n');
    std::string_view line = resources.substr(0, end);
    // The rest is cut off before the line is looked at, so the continue below still moves on to
    // the next line.
    resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
    if (!line.starts_with(kName)) continue;
    // A fraction (144.5) counts as its whole part.
    std::string_view value = line.substr(kName.size());
    if (size_t dot = value.find('.'); dot != std::string_view::npos) value = value.substr(0, dot);
    // A later Xft.dpi line that is no whole number sets dpi back to 0.
    dpi = WholeNumber(value);  // the last one wins, as in the resource database
  }
  return dpi;
}

int DesktopScale(const char* gdkScale, int xftDpi) {
  if (gdkScale != nullptr) {
    if (int scale = WholeNumber(gdkScale); scale >= 1) return scale;
  }
  // Division rounds down: 144 dots per inch give 1 and 192 give 2. Without a setting, 0 / 96 is
  // raised to 1.
  return std::max(1, xftDpi / kBaseDpi);
}

int LargestScaleThatFits(int usableWidth, int usableHeight, const Frame& frame) {
  // A frame says how much it takes; less than nothing it cannot take. Added
  // up in 64 bits, as four sides near the largest int overflow an int.
  auto side = [](int extent) { return static_cast<int64_t>(std::max(extent, 0)); };
  int64_t width = int64_t{usableWidth} - side(frame.left) - side(frame.right);
  int64_t height = int64_t{usableHeight} - side(frame.top) - side(frame.bottom);
  int64_t scale = std::min(width / kit::kPictureWidth, height / kit::kPictureHeight);
  return static_cast<int>(std::max<int64_t>(1, scale));
}

ScaleChoice ChooseScale(int requested, int desktop, int usableWidth, int usableHeight,
                        const Frame& frame) {
  int largest = LargestScaleThatFits(usableWidth, usableHeight, frame);
  if (requested < 1) return {std::min(std::max(desktop, 1), largest), {}};
  if (requested <= largest) return {requested, {}};
  bool framed = frame.left > 0 || frame.right > 0 || frame.top > 0 || frame.bottom > 0;
  return {largest, "--scale " + std::to_string(requested) +
                       " does not fit the screen's usable area of " + std::to_string(usableWidth) +
                       " x " + std::to_string(usableHeight) +
                       (framed ? " with the window's frame" : "") +
                       "; the largest scale that fits is " + std::to_string(largest)};
}

}  // namespace platform::window
