#include "platform/window/desktop_scale.h"

#include <algorithm>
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
    resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
    if (!line.starts_with(kName)) continue;
    // A fraction (144.5) counts as its whole part.
    std::string_view value = line.substr(kName.size());
    if (size_t dot = value.find('.'); dot != std::string_view::npos) value = value.substr(0, dot);
    dpi = WholeNumber(value);  // the last one wins, as in the resource database
  }
  return dpi;
}

int DesktopScale(const char* gdkScale, int xftDpi) {
  if (gdkScale != nullptr) {
    if (int scale = WholeNumber(gdkScale); scale >= 1) return scale;
  }
  return std::max(1, xftDpi / kBaseDpi);
}

int LargestScaleThatFits(int usableWidth, int usableHeight, const Frame& frame) {
  int width = usableWidth - frame.left - frame.right;
  int height = usableHeight - frame.top - frame.bottom;
  return std::max(1, std::min(width / kit::kPictureWidth, height / kit::kPictureHeight));
}

ScaleChoice ChooseScale(int requested, int desktop, int usableWidth, int usableHeight,
                        const Frame& frame) {
  int largest = LargestScaleThatFits(usableWidth, usableHeight, frame);
  if (requested < 1) return {std::min(std::max(desktop, 1), largest), {}};
  if (requested <= largest) return {requested, {}};
  bool framed = frame.left + frame.right + frame.top + frame.bottom > 0;
  return {largest, "--scale " + std::to_string(requested) +
                       " does not fit the screen's usable area of " + std::to_string(usableWidth) +
                       " x " + std::to_string(usableHeight) +
                       (framed ? " with the window's frame" : "") +
                       "; the largest scale that fits is " + std::to_string(largest)};
}

}  // namespace platform::window
