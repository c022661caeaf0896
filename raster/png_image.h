// PNG images from memory and from the module's resources (type "PNG", integer ids), decoded into bitmaps of
// PackedPixel. Every failure gives none and leaves no allocation behind; a target bitmap resized before an
// error keeps its new size with undefined pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32_types.h"
#include "raster/bitmap.h"

// Images beyond this many pixels are refused: the editor's largest strip is far smaller, and a tiny file
// must not be able to demand gigabytes.
constexpr uint64_t kPngMaxPixels = uint64_t{1} << 22;

// Decodes a PNG held in memory into target (resized to the image), or into a new LICE_MemBitmap with row
// alignment 4 owned by the caller when target is null.
LICE_IBitmap* DecodePng(const void* data, size_t length, LICE_IBitmap* target);

// Finds the resource (id & 0xFFFF, type "PNG") in module and decodes it.
LICE_IBitmap* LoadPngResource(HINSTANCE module, unsigned id, LICE_IBitmap* target);

// The resource's picture with its size read from the PNG header and its pixels decoded the first time
// they are asked for (see DeferredPngBitmap). None when the resource is missing or its header is not
// that of a PNG of an acceptable size.
LICE_IBitmap* LoadPngResourceDeferred(HINSTANCE module, unsigned id);
