// The blending blit. Channel arithmetic is on integers; "div 256" truncates toward zero.
#pragma once

#include "platform/win32_types.h"
#include "raster/bitmap.h"

// Copies the source rectangle (srcX, srcY, srcX + width, srcY + height) to (dstX, dstY) of dest, blended
// as mode says at opacity 0..1.
void BlitBitmap(LICE_IBitmap* dest, LICE_IBitmap* src, int dstX, int dstY, int srcX, int srcY, int width,
                int height, float opacity, int mode);

// The same with a source rectangle; null means the whole source. Clipped to both bitmaps.
void BlitRect(LICE_IBitmap* dest, LICE_IBitmap* src, int dstX, int dstY, const RECT* srcRect, float opacity,
              int mode);

// Blends a solid colour over rect of dest (clipped to dest) with the same kernels as the blit.
void FillRectBlend(LICE_IBitmap* dest, const RECT& rect, PackedPixel colour, float opacity, int mode);

// Off: every blit runs the general per-pixel path, so tests can check the fast paths against it.
void SetBlitFastPaths(bool enabled);
