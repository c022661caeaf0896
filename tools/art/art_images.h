// The six pictures of the pedal editor. Each function returns a new image surface the caller destroys.
#pragma once

#include <cairo.h>

#include "tools/art/art_common.h"

namespace art {

cairo_surface_t* DrawBackground(const Fonts& fonts);   // 410 x 460, opaque
cairo_surface_t* DrawLargeKnob();                      // 100 frames of 100 x 100
cairo_surface_t* DrawMediumKnob();                     // 100 frames of 80 x 80
cairo_surface_t* DrawSmallKnob();                      // 100 frames of 32 x 32
cairo_surface_t* DrawSwitchStrip(const Fonts& fonts);  // 2 frames of 90 x 16: off, on
cairo_surface_t* DrawLampStrip();                      // 2 frames of 16 x 16: dark, lit

}  // namespace art
