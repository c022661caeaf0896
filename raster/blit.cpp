/*
 * Clips a blit or fill to both bitmaps and picks the blend kernel for the mode. It turns the
 * opacity into an integer weight and feeds the kernel one row at a time, stepping upward through
 * bottom-up bitmaps. A process-wide flag, copied into each call's arguments, decides whether
 * kernels may take their shortcuts.
 */
#include "raster/blit.h"

#include <atomic>

#include "raster/blit_kernels.h"

namespace {

// MakeArgs reads this once per call, so a change takes effect from the next blit; relaxed ordering
// is enough because no other data travels with it.
std::atomic<bool> fastPaths{true};

// ia = trunc(opacity x 256) in double precision, held to 0..256 so that an opacity above 1 cannot push a
// channel out of its byte (and a NaN draws nothing).
bool MakeArgs(float opacity, int mode, BlitArgs* args) {
  // The negated test turns away zero, negative and NaN opacity in one comparison.
  if (!(opacity > 0.0f)) return false;
  double scaled = static_cast<double>(opacity) * 256.0;
  // For example, opacity 0.3 scales to 76.8 and gives ia 76, while 1.5 scales to 384 and is held
  // at 256.
  args->ia = scaled >= 256.0 ? 256 : static_cast<int>(scaled);
  // The averaging shortcut applies only to Copy at exactly 0.5; ia is still 128 there, but the
  // kernel takes the half path.
  args->half = mode == Copy && opacity == 0.5f;
  args->fastPaths = fastPaths.load(std::memory_order_relaxed);
  // An opacity below 1/256 draws nothing: 0.003 scales to 0.768, which truncates to 0.
  return args->ia > 0;
}

// Address of row y of a bitmap and the step to the next row, in pixels; a bottom-up bitmap stores its top
// row last.
PackedPixel* RowAddress(LICE_IBitmap* bitmap, int x, int y, long* step) {
  long stride = bitmap->RowStride();
  PackedPixel* base = bitmap->Pixels();
  if (bitmap->IsBottomUp()) {
    *step = -stride;
    // For example, with height 10, row 0 lands at 9 x stride, the last stored row.
    return base + (bitmap->Height() - 1 - y) * stride + x;
  }
  *step = stride;
  return base + y * stride + x;
}

}  // namespace

void SetBlitFastPaths(bool enabled) { fastPaths.store(enabled, std::memory_order_relaxed); }

void BlitRect(LICE_IBitmap* dest, LICE_IBitmap* src, int dstX, int dstY, const RECT* srcRect, float opacity,
              int mode) {
  // Only exactly zero opacity returns here; negative and NaN opacity are turned away later by
  // MakeArgs.
  if (!dest || !src || opacity == 0.0f) return;
  int left = 0, top = 0, right = src->Width(), bottom = src->Height();
  if (srcRect) {
    left = srcRect->left;
    // A negative source origin moves the destination by the same amount, so the visible part stays
    // in place: left -3 at dstX 10 copies source column 0 to column 13.
    if (left < 0) {
      dstX -= left;
      left = 0;
    }
    top = srcRect->top;
    if (top < 0) {
      dstY -= top;
      top = 0;
    }
    if (srcRect->right < right) right = srcRect->right;
    if (srcRect->bottom < bottom) bottom = srcRect->bottom;
  }
  // Likewise, a destination past the left or top edge skips the matching source columns or rows.
  if (dstX < 0) {
    left -= dstX;
    dstX = 0;
  }
  if (dstY < 0) {
    top -= dstY;
    dstY = 0;
  }
  if (right <= left || bottom <= top || dstX >= dest->Width() || dstY >= dest->Height()) return;
  // This trims the span to what remains of dest from dstX: with dest width 100, dstX 90 and left
  // 0, right is held to 10.
  if (right > left + (dest->Width() - dstX)) right = left + (dest->Width() - dstX);
  if (bottom > top + (dest->Height() - dstY)) bottom = top + (dest->Height() - dstY);
  // Pixels are checked only after clipping, so an empty bitmap returns here.
  if (right <= left || bottom <= top || !dest->Pixels() || !src->Pixels()) return;

  BlitKernel kernel = FindBlitKernel(mode);
  BlitArgs args;
  // An unknown mode has no kernel and draws nothing.
  if (!kernel || !MakeArgs(opacity, mode, &args)) return;
  long srcStep = 0, dstStep = 0;
  const PackedPixel* s = RowAddress(src, left, top, &srcStep);
  PackedPixel* d = RowAddress(dest, dstX, dstY, &dstStep);
  // Each bitmap advances by its own step, so a bottom-up source can be drawn into a top-down
  // destination.
  for (int row = top; row < bottom; ++row, s += srcStep, d += dstStep) kernel(d, s, right - left, args);
}

void BlitBitmap(LICE_IBitmap* dest, LICE_IBitmap* src, int dstX, int dstY, int srcX, int srcY, int width,
                int height, float opacity, int mode) {
  // Width and height become the rectangle's right and bottom edges, and all clipping is left to
  // BlitRect.
  RECT r{srcX, srcY, srcX + width, srcY + height};
  BlitRect(dest, src, dstX, dstY, &r, opacity, mode);
}

void FillRectBlend(LICE_IBitmap* dest, const RECT& rect, PackedPixel colour, float opacity, int mode) {
  if (!dest || !dest->Pixels()) return;
  // There is no source to shift, so the rectangle is simply clamped to dest.
  int left = rect.left < 0 ? 0 : rect.left, top = rect.top < 0 ? 0 : rect.top;
  int right = rect.right > dest->Width() ? dest->Width() : rect.right;
  int bottom = rect.bottom > dest->Height() ? dest->Height() : rect.bottom;
  BlitKernel kernel = FindBlitKernel(mode);
  BlitArgs args;
  if (right <= left || bottom <= top || !kernel || !MakeArgs(opacity, mode, &args)) return;
  // A row of the colour on the stack feeds the kernels in pieces.
  constexpr int kPiece = 128;
  PackedPixel solid[kPiece];
  for (PackedPixel& p : solid) p = colour;
  long step = 0;
  PackedPixel* d = RowAddress(dest, left, top, &step);
  for (int row = top; row < bottom; ++row, d += step) {
    for (int x = 0; x < right - left; x += kPiece) {
      // Wider rectangles are fed in pieces: a 300-pixel row goes as 128, 128 and 44.
      int n = right - left - x < kPiece ? right - left - x : kPiece;
      kernel(d + x, solid, n, args);
    }
  }
}
