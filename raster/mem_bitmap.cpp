/*
 * Owns a heap block with 63 spare bytes, so Pixels can round the start up to a 64-byte boundary.
 * SetSize grows the block with headroom, keeps it when a smaller size fits, and frees it for sizes
 * that do not fit.
 */
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "raster/bitmap.h"

LICE_MemBitmap::LICE_MemBitmap(int w, int h, unsigned alignment) {
  // alignment & (0 - alignment) isolates the lowest set bit: 24 gives 8 and a mask of 7, while
  // anything below 2 gives 0.
  alignMask = alignment < 2 ? 0 : static_cast<int>((alignment & (0u - alignment)) - 1);
  if (w > 0 && h > 0) SetSize(w, h);
}

LICE_MemBitmap::~LICE_MemBitmap() { std::free(storage); }

PackedPixel* LICE_MemBitmap::Pixels() {
  if (!storage) return nullptr;
  uintptr_t address = (reinterpret_cast<uintptr_t>(storage) + 63) & ~static_cast<uintptr_t>(63);
  return reinterpret_cast<PackedPixel*>(address);
}

bool LICE_MemBitmap::SetSize(int w, int h) {
  if (w == width && h == height) return false;
  width = w;
  height = h;
  // Computed wide: a huge request is an allocation failure, not an overflow.
  int64_t bytes = static_cast<int64_t>(h) * RowStride() * 4;
  const int64_t limit = INT_MAX - 63;
  bool fits = bytes > 0 && bytes <= limit && w > 0 && h > 0;
  if (fits && !storage) {
    storage = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes) + 63));
    capacity = storage ? static_cast<int>(bytes) : 0;
  } else if (fits && capacity < bytes) {
    // Adds a quarter as headroom (4000 bytes become 5000), or takes the exact size when that would
    // pass the limit.
    int64_t grown = bytes / 4 * 5;
    if (grown > limit) grown = bytes;
    void* moved = std::realloc(storage, static_cast<size_t>(grown) + 63);
    if (moved) {
      storage = static_cast<unsigned char*>(moved);
      capacity = static_cast<int>(grown);
    } else {
      // When realloc fails, the old contents are dropped and one exact-size block is tried.
      std::free(storage);
      storage = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes) + 63));
      capacity = storage ? static_cast<int>(bytes) : 0;
    }
  } else if (!fits) {
    std::free(storage);
    storage = nullptr;
    capacity = 0;
  }
  // A failed allocation reports 0x0, yet the call still returns true because the requested size
  // differed.
  if (!storage) {
    width = 0;
    height = 0;
  }
  return true;
}
