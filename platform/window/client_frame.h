// The window's own frame, where the Wayland compositor draws none (GNOME,
// weston): a title bar across the top of the window with the title and a
// close button, drawn with the VGA font in the palette's colours into the
// same buffer as the picture, at a whole scale of device pixels so that it
// is as sharp as the picture.
//
// Everything here is in the buffer's device pixels. The frame's sizes are
// counted in frame pixels, each a square of `scale` device pixels: the title
// bar is kTitleUnits high and spans the window; the close button is the
// square of its height at its right end. The window's outer band, kEdgeUnits
// wide, resizes it (its corners along kCornerUnits of each side), except
// over the close button.
#pragma once

#include <string_view>

#include "platform/window/scaled_picture.h"

namespace platform::window {

constexpr int kTitleUnits = 24;   // the title bar's height, the close button's side
constexpr int kEdgeUnits = 6;     // the resizing band along the window's edges
constexpr int kCornerUnits = 16;  // how far a corner reaches along each side

// The frame's whole scale at the buffer's scale in 120ths (120 at 1): the
// next whole scale up, so 2 at 1.25 and 1.5, as the picture has it in a
// window of its own size.
int FrameScale(int scale120);

// The parts of the window a pointer can be over.
enum class FramePart {
  Picture,  // nothing of the frame: the picture and the black around it
  Title,
  Close,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
};

struct FrameLayout {
  int width, height;  // the whole buffer, frame included
  int scale;          // device pixels per frame pixel
  bool resizable;     // false when maximised: no resizing band

  int TitleHeight() const { return kTitleUnits * scale; }
  // The close button: x from CloseLeft() to the width, y from 0 to the
  // title bar's height.
  int CloseLeft() const { return width - TitleHeight(); }
  FramePart Hit(int x, int y) const;
};

// The title bar's colours: the focused window's, the unfocused one's, and
// the close button under the pointer.
struct FrameLook {
  bool focused;
  bool closeHovered;
};

// Draws the title bar (the top TitleHeight() rows of the target, which is
// the whole buffer): the title centred in the space left of the close
// button, cut at its edge, and the close button.
void DrawTitleBar(const FrameLayout& layout, std::string_view title, FrameLook look,
                  const PixelTarget& target);

}  // namespace platform::window
