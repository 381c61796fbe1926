// The desktop's scale from anything the desktop says: the Xft.dpi of any
// resource string is no negative number, the desktop's scale of any
// GDK_SCALE and dpi is at least 1, and for any usable area and frame the
// scale chosen is at least 1 and, above 1, keeps the window and its frame
// inside the area.
//
// The input: six 32-bit numbers (area width and height, the frame's four
// sides, each as the X server could send it), the --scale asked for and the
// dpi, then GDK_SCALE up to a NUL, then the resource string.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/kit/text_renderer.h"
#include "platform/window/desktop_scale.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using platform::window::Frame;

int32_t Next(const uint8_t*& data, size_t& size) {
  int32_t value = 0;
  size_t n = std::min<size_t>(size, sizeof value);
  std::memcpy(&value, data, n);
  data += n, size -= n;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int width = Next(data, size), height = Next(data, size);
  Frame frame{Next(data, size), Next(data, size), Next(data, size), Next(data, size)};
  int requested = Next(data, size), dpi = Next(data, size);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  size_t nul = rest.find('\0');
  std::string gdkScale(rest.substr(0, nul));
  std::string_view resources = nul == std::string_view::npos ? "" : rest.substr(nul + 1);

  FUZZ_CHECK(platform::window::XftDpi(resources) >= 0);
  FUZZ_CHECK(platform::window::DesktopScale(gdkScale.c_str(), dpi) >= 1);
  FUZZ_CHECK(platform::window::DesktopScale(nullptr, dpi) >= 1);

  int scale = platform::window::LargestScaleThatFits(width, height, frame);
  FUZZ_CHECK(scale >= 1);
  if (scale > 1) {
    auto side = [](int extent) { return int64_t{std::max(extent, 0)}; };
    FUZZ_CHECK(int64_t{scale} * kit::kPictureWidth + side(frame.left) + side(frame.right) <= width);
    FUZZ_CHECK(int64_t{scale} * kit::kPictureHeight + side(frame.top) + side(frame.bottom) <=
               height);
  }
  platform::window::ScaleChoice choice =
      platform::window::ChooseScale(requested, std::max(dpi, 1), width, height, frame);
  FUZZ_CHECK(choice.scale >= 1 && choice.scale <= scale);
  FUZZ_CHECK(choice.error.empty() || (requested > scale && choice.scale == scale));
  return 0;
}
