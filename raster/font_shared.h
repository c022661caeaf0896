// Process-wide state of the cached fonts: the glyph raster (white text on black, opaque), the text scratch
// bitmap, the count of live fonts and the Wine probe.
#pragma once

#include "raster/bitmap.h"

namespace font_shared {

// Grows the glyph raster to at least size x size; its context gets white text on an opaque black background.
LICE_SysBitmap* GlyphRaster(int size);
// Grows the text scratch bitmap to at least width x height.
LICE_SysBitmap* TextScratch(int width, int height);
void FontCreated();
// Deletes the shared bitmaps when the last font goes.
void FontDestroyed();
// 1 under Wine, 0 otherwise; the registry is asked on the first call only.
int WineState();

}  // namespace font_shared
