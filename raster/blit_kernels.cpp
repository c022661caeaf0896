#include "raster/blit_kernels.h"

#include <cstring>

namespace {

inline int Byte(PackedPixel p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// Copy, no per-pixel alpha:
//   opacity 0.5:  d = ((d >> 1) & 0x7F7F7F7F) + ((s >> 1) & 0x7F7F7F7F)   (per-byte average, rounded down)
//   ia = 256:     d = s
//   otherwise:    d.c = s.c + ((d.c - s.c) x (256 - ia)) div 256 for all four bytes
void CopyKernel(PackedPixel* dst, const PackedPixel* src, int count, const BlitArgs& args) {
  if (args.half) {
    for (int i = 0; i < count; ++i) dst[i] = ((dst[i] >> 1) & 0x7F7F7F7Fu) + ((src[i] >> 1) & 0x7F7F7F7Fu);
  } else if (args.ia >= 256 && args.fastPaths) {
    std::memmove(dst, src, sizeof(PackedPixel) * count);
  } else if (args.ia >= 256) {
    for (int i = 0; i < count; ++i) dst[i] = src[i];
  } else {
    const int keep = 256 - args.ia;
    for (int i = 0; i < count; ++i) {
      PackedPixel s = src[i], d = dst[i], out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        int sc = Byte(s, shift);
        out |= static_cast<PackedPixel>((sc + (Byte(d, shift) - sc) * keep / 256) & 0xFF) << shift;
      }
      dst[i] = out;
    }
  }
}

// The colour rule shared by both AlphaOver branches: d.c = s.c + ((d.c - s.c) x keep) div 256.
inline PackedPixel OverColours(PackedPixel s, PackedPixel d, int keep, int alpha) {
  int r = Byte(s, 16) + (Byte(d, 16) - Byte(s, 16)) * keep / 256;
  int g = Byte(s, 8) + (Byte(d, 8) - Byte(s, 8)) * keep / 256;
  int b = Byte(s, 0) + (Byte(d, 0) - Byte(s, 0)) * keep / 256;
  return MakePixel(r, g, b, alpha);
}

// AlphaOver; sa = 0 leaves d unchanged.
//   ia = 256:   d.a = min(d.a + sa, 255);  d.c = s.c + ((d.c - s.c) x (255 - sa)) div 256
//               (sa = 255 therefore copies the pixel: the fast path does so directly)
//   other ia:   a = ((sa + 1) x ia) div 256;  d.a = min(d.a + a, 255);  d.c = s.c + ((d.c - s.c) x (256 - a))
//   div 256
void AlphaOverKernel(PackedPixel* dst, const PackedPixel* src, int count, const BlitArgs& args) {
  if (args.ia >= 256) {
    for (int i = 0; i < count; ++i) {
      PackedPixel s = src[i];
      int sa = static_cast<int>(s >> 24);
      if (sa == 0) continue;
      if (sa == 255 && args.fastPaths) {
        dst[i] = s;
        continue;
      }
      int alpha = PixelAlpha(dst[i]) + sa;
      dst[i] = OverColours(s, dst[i], 255 - sa, alpha > 255 ? 255 : alpha);
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    PackedPixel s = src[i];
    int sa = static_cast<int>(s >> 24);
    if (sa == 0) continue;
    int a = (sa + 1) * args.ia / 256;
    int alpha = PixelAlpha(dst[i]) + a;
    dst[i] = OverColours(s, dst[i], 256 - a, alpha > 255 ? 255 : alpha);
  }
}

// AlphaAdd; sa = 0 leaves d unchanged.
//   a = ((sa + 1) x ia) div 256;  each of the four channels: clamp(d.c + (s.c x a) div 256)
void AlphaAddKernel(PackedPixel* dst, const PackedPixel* src, int count, const BlitArgs& args) {
  for (int i = 0; i < count; ++i) {
    PackedPixel s = src[i], d = dst[i];
    int sa = static_cast<int>(s >> 24);
    if (sa == 0) continue;
    int a = (sa + 1) * args.ia / 256;
    StorePixelClamped(&dst[i], Byte(d, 16) + Byte(s, 16) * a / 256, Byte(d, 8) + Byte(s, 8) * a / 256,
                      Byte(d, 0) + Byte(s, 0) * a / 256, Byte(d, 24) + sa * a / 256);
  }
}

inline int Dodge(int d, int s, int a) {
  int k = 256 - s * a / 256;
  return k > 1 ? d * 256 / k : d * 256;
}

// AlphaDodge, every pixel:
//   a = ((sa + 1) x ia) div 256;  each channel: k = 256 - (s.c x a) div 256;
//   clamp(k > 1 ? (d.c x 256) div k : d.c x 256)
void AlphaDodgeKernel(PackedPixel* dst, const PackedPixel* src, int count, const BlitArgs& args) {
  for (int i = 0; i < count; ++i) {
    PackedPixel s = src[i], d = dst[i];
    int a = (static_cast<int>(s >> 24) + 1) * args.ia / 256;
    StorePixelClamped(&dst[i], Dodge(Byte(d, 16), Byte(s, 16), a), Dodge(Byte(d, 8), Byte(s, 8), a),
                      Dodge(Byte(d, 0), Byte(s, 0), a), Dodge(Byte(d, 24), Byte(s, 24), a));
  }
}

}  // namespace

void StorePixelClamped(PackedPixel* pixel, int red, int green, int blue, int alpha) {
  auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
  *pixel = MakePixel(clamp(red), clamp(green), clamp(blue), clamp(alpha));
}

BlitKernel FindBlitKernel(int mode) {
  struct Entry {
    int mode;
    BlitKernel kernel;
  };
  static constexpr Entry kTable[] = {
      {Copy, CopyKernel},
      {AlphaOver, AlphaOverKernel},
      {AlphaAdd, AlphaAddKernel},
      {AlphaDodge, AlphaDodgeKernel},
  };
  for (const Entry& e : kTable) {
    if (e.mode == mode) return e.kernel;
  }
  return nullptr;
}
