/*
 * A bitmap whose pixels live in a 32-bit top-down DIB section selected into its own memory DC, so
 * GDI can draw into it. SetSize keeps the DIB when it is already large enough and otherwise
 * replaces it.
 */
#include "platform/win32.h"
#include "raster/bitmap.h"

LICE_SysBitmap::LICE_SysBitmap(int w, int h) {
  dc = CreateCompatibleDC(nullptr);
  SetSize(w, h);
}

LICE_SysBitmap::~LICE_SysBitmap() {
  ReleaseDib();
  if (dc) DeleteDC(dc);
}

void LICE_SysBitmap::ReleaseDib() {
  if (!dib) return;
  // GDI cannot delete a bitmap that is still selected into a DC, so the DC's original bitmap goes
  // back in first.
  SelectObject(dc, previous);
  DeleteObject(dib);
  dib = nullptr;
  previous = nullptr;
}

bool LICE_SysBitmap::SetSize(int w, int h) {
  if (!dc) {
    width = height = 0;
    bits = nullptr;
    return false;
  }
  if (w == width && h == height) return false;
  // A negative size counts as empty rather than as a size that fits.
  width = w > 0 ? w : 0;
  height = h > 0 ? h : 0;
  // Rows are allocated rounded up to a multiple of 4 pixels, so after a width of 410 (allocated
  // 412) any width up to 412 at no greater height reuses the DIB.
  if (width > 0 && height > 0 && allocWidth >= width && allocHeight >= height && bits) return true;
  allocHeight = height;
  allocWidth = (width + 3) & ~3;
  ReleaseDib();
  bits = nullptr;
  if (allocWidth < 1 || height < 1) return false;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = allocWidth;
  info.bmiHeader.biHeight = -height;  // row 0 is the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (dib) previous = SelectObject(dc, dib);
  if (!dib || !previous) {
    if (dib) DeleteObject(dib);
    dib = nullptr;
    width = height = 0;
    return true;
  }
  bits = static_cast<PackedPixel*>(pixels);
  return true;
}
