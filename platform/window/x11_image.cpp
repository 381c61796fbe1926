/*
 * Keeps a pixel buffer in the X window's own layout and copies parts of it to the window. Make
 * does the work needed once: it finds the pixel size, turns the 16 palette colours into pixel
 * values and creates the graphics context. After that Target must come before Update, since Target
 * fits the buffer to the window and Update sends what the buffer holds. Display and window are
 * borrowed from SDL, so the object must be destroyed while that connection is still open.
 */
#include "platform/window/x11_image.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <new>

namespace platform::window {

namespace {

Display* Dpy(void* d) { return static_cast<Display*>(d); }

// A 0..255 channel in a field of this mask.
uint32_t Field(uint8_t value, unsigned long mask) {
  // Without this, countr_zero would return the full width of the type, and shifting by that much
  // is undefined.
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  uint32_t max = static_cast<uint32_t>(mask >> shift);
  // Adding 127 rounds to the nearest step: 170 under mask 0xE0 gives (170 * 7 + 127) / 255 = 5,
  // shifted to 0xA0; plain division would give 4.
  return ((value * max + 127) / 255) << shift;
}

// A DirectColor map that SDL fills is not linear for a channel narrower than
// the map (blue in 3-3-2 shows its 0 as dark blue), so the window gets a map
// of its own: each channel a linear ramp over its own field.
Colormap LinearDirectColourMap(Display* d, Window w, Visual* v) {
  // AllocAll makes every cell writable by this client, which XStoreColors requires.
  Colormap map = XCreateColormap(d, w, v, AllocAll);
  if (!map) return 0;
  std::vector<XColor> cells;
  // The flag limits each store to one channel, so the same level can stand in all three fields. A
  // two-bit field gets the levels 0, 21845, 43690 and 65535.
  auto ramp = [&](unsigned long mask, char flag) {
    int shift = std::countr_zero(mask);
    unsigned long max = mask >> shift;
    for (unsigned long i = 0; i <= max; ++i) {
      XColor c{};
      c.pixel = i << shift;
      unsigned short level = static_cast<unsigned short>(i * 65535 / max);
      c.red = c.green = c.blue = level;
      c.flags = flag;
      cells.push_back(c);
    }
  };
  ramp(v->red_mask, DoRed);
  ramp(v->green_mask, DoGreen);
  ramp(v->blue_mask, DoBlue);
  XStoreColors(d, map, cells.data(), static_cast<int>(cells.size()));
  XSetWindowColormap(d, w, map);
  return map;
}

}  // namespace

std::unique_ptr<X11Image> X11Image::Make(SDL_Window* window, std::string& error) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    error = "the window is not an X11 window";
    return nullptr;
  }
  Display* d = info.info.x11.display;
  Window w = info.info.x11.window;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(d, w, &attrs)) {
    error = "cannot read the window's attributes";
    return nullptr;
  }
  Visual* v = attrs.visual;
  int depth = attrs.depth;

  // Storage size can differ from depth: a depth of 30 usually takes 32 bits. If no format matches,
  // the 0 left here is refused below.
  int bitsPerPixel = 0, count = 0;
  if (XPixmapFormatValues* formats = XListPixmapFormats(d, &count)) {
    for (int i = 0; i < count; ++i)
      if (formats[i].depth == depth) bitsPerPixel = formats[i].bits_per_pixel;
    XFree(formats);
  }
  if (bitsPerPixel % 8 != 0 || bitsPerPixel < 8 || bitsPerPixel > 32) {
    error = "the X display's depth of " + std::to_string(depth) + " (" +
            std::to_string(bitsPerPixel) + " bits a pixel) cannot be drawn on";
    return nullptr;
  }

  // From here on a failed return destroys the object, and its destructor frees whichever of the
  // colour map and graphics context was already made.
  auto image = std::unique_ptr<X11Image>(new X11Image);
  image->window_ = window;
  image->display_ = d;
  image->xwindow_ = w;
  image->visual_ = v;
  image->depth_ = depth;
  image->bytesPerPixel_ = bitsPerPixel / 8;

  int visualClass = v->c_class;
  if (visualClass == TrueColor || visualClass == DirectColor) {
    if (visualClass == DirectColor) {
      image->colourMap_ = LinearDirectColourMap(d, w, v);
      if (!image->colourMap_) {
        error = "cannot make a colour map for the X display";
        return nullptr;
      }
    }
    for (size_t i = 0; i < palette::kRgb.size(); ++i) {
      const palette::Rgb& c = palette::kRgb[i];
      image->colours_[i] =
          Field(c.r, v->red_mask) | Field(c.g, v->green_mask) | Field(c.b, v->blue_mask);
    }
  } else {
    // A colour map: the nearest of each colour it can give.
    for (size_t i = 0; i < palette::kRgb.size(); ++i) {
      const palette::Rgb& c = palette::kRgb[i];
      XColor want{};
      // 257 stretches 8 bits over the full 16-bit range: 255 * 257 = 65535.
      want.red = static_cast<unsigned short>(c.r * 257);
      want.green = static_cast<unsigned short>(c.g * 257);
      want.blue = static_cast<unsigned short>(c.b * 257);
      // On success XAllocColor overwrites want with the colour actually given and its pixel value.
      if (!XAllocColor(d, attrs.colormap, &want)) {
        error = "the X display's colour map has no room for the game's 16 colours";
        return nullptr;
      }
      image->colours_[i] = static_cast<uint32_t>(want.pixel);
    }
  }
  image->gc_ = XCreateGC(d, w, 0, nullptr);
  if (!image->gc_) {
    error = "cannot draw on the X display";
    return nullptr;
  }
  return image;
}

X11Image::~X11Image() {
  if (gc_) XFreeGC(Dpy(display_), static_cast<GC>(gc_));
  if (colourMap_) XFreeColormap(Dpy(display_), colourMap_);
}

bool X11Image::Target(PixelTarget& target) {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  if (w <= 0 || h <= 0) return false;
  // At an unchanged size the buffer keeps its contents, so drawing only some areas is enough; a
  // new size starts from zeros and needs the whole picture.
  if (w != width_ || h != height_) {
    // The old buffer is released first so that both never take memory together. With the sizes at
    // 0, a failed allocation is tried again on the next call, and Update finds nothing to send.
    pixels_.clear();
    pixels_.shrink_to_fit();
    width_ = height_ = pitch_ = 0;
    // Rows are padded to 4 bytes, matching the 32-bit pad given to XCreateImage: 641 one-byte
    // pixels take 644 bytes.
    int pitch = (w * bytesPerPixel_ + 3) & ~3;
    try {
      pixels_.assign(static_cast<size_t>(pitch) * static_cast<size_t>(h), 0);
    } catch (const std::bad_alloc&) {
      return false;  // a window larger than memory holds shows nothing new
    }
    width_ = w;
    height_ = h;
    pitch_ = pitch;
  }
  target.pixels = pixels_.data();
  target.width = width_;
  target.height = height_;
  target.pitch = pitch_;
  target.bytesPerPixel = bytesPerPixel_;
  target.colours = colours_;
  return true;
}

void X11Image::Update(const SDL_Rect* rects, int count) {
  if (pixels_.empty()) return;
  Display* d = Dpy(display_);
  // The XImage is only a header over pixels_; no pixels are copied here.
  XImage* image =
      XCreateImage(d, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, 0,
                   reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(width_),
                   static_cast<unsigned>(height_), 32, pitch_);
  if (!image) return;
  // The buffer holds each pixel in this machine's byte order; Xlib turns it
  // into the server's.
  image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    XPutImage(d, xwindow_, static_cast<GC>(gc_), image, r.x, r.y, r.x, r.y,
              static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
  }
  // XDestroyImage would otherwise free the vector's memory too.
  image->data = nullptr;  // the buffer is ours
  XDestroyImage(image);
  // Without the flush, the requests could sit in Xlib's output buffer while the program waits for
  // input.
  XFlush(d);
}

}  // namespace platform::window
