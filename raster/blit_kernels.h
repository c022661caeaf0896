// One kernel per blend mode, all with the same signature, and the table that selects them.
#pragma once

#include "raster/pixel.h"

struct BlitArgs {
  int ia;          // trunc(opacity x 256), 1..256
  bool half;       // opacity exactly 0.5 (Copy's averaging rule)
  bool fastPaths;  // shortcuts that give the same result as the general rule
};

// Combines count source pixels into count destination pixels.
typedef void (*BlitKernel)(PackedPixel* dst, const PackedPixel* src, int count, const BlitArgs& args);

// The kernel for a BlitMode code, or null for a code that names no mode.
BlitKernel FindBlitKernel(int mode);
