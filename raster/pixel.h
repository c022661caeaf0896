// The raster library's pixel: one 32-bit word, alpha in the top byte, so the bytes in memory are blue, green,
// red, alpha. Colours are not premultiplied by alpha.
#pragma once

#include <cstdint>

typedef uint32_t PackedPixel;

inline int PixelAlpha(PackedPixel p) { return static_cast<int>(p >> 24); }
inline int PixelRed(PackedPixel p) { return static_cast<int>((p >> 16) & 0xFF); }
inline int PixelGreen(PackedPixel p) { return static_cast<int>((p >> 8) & 0xFF); }
inline int PixelBlue(PackedPixel p) { return static_cast<int>(p & 0xFF); }
inline PackedPixel MakePixel(int red, int green, int blue, int alpha) {
  return static_cast<PackedPixel>(alpha & 0xFF) << 24 | static_cast<PackedPixel>(red & 0xFF) << 16 |
         static_cast<PackedPixel>(green & 0xFF) << 8 | static_cast<PackedPixel>(blue & 0xFF);
}

// Clamps each channel to 0..255 and stores the pixel.
void StorePixelClamped(PackedPixel* pixel, int red, int green, int blue, int alpha);

// Blend modes of BlitBitmap; the 0x10000 bit means the source's per-pixel alpha takes part.
enum BlitMode : int {
  Copy = 0,
  AlphaOver = 0x10000,
  AlphaAdd = 0x10001,
  AlphaDodge = 0x10002,
};
constexpr int kBlitUsesAlpha = 0x10000;
