// The 8 x 16 code page 437 font, embedded at build time from the console
// font named by the CMake cache variable ZAVRO_FONT.
#pragma once

#include "platform/kit/psf_font.h"

namespace kit {

extern const GlyphBits kVgaGlyphs;

}  // namespace kit
