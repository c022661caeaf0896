/*
 * Keeps two process-wide bitmaps that are created on demand, only ever grow, and are deleted when
 * the live-font count drops to zero, plus a registry probe whose answer is computed once.
 */
#include "raster/font_shared.h"

#include "platform/win32.h"

namespace font_shared {
namespace {

LICE_SysBitmap* glyphRaster = nullptr;
LICE_SysBitmap* textScratch = nullptr;
int liveFonts = 0;

// Returns true only when it resized. Each side keeps the larger of its current and requested
// value, so a 300x10 bitmap asked for 20x40 becomes 300x40.
bool Grow(LICE_SysBitmap* bitmap, int width, int height) {
  if (bitmap->Width() >= width && bitmap->Height() >= height) return false;
  int w = bitmap->Width() > width ? bitmap->Width() : width;
  int h = bitmap->Height() > height ? bitmap->Height() : height;
  return bitmap->SetSize(w, h);
}

}  // namespace

LICE_SysBitmap* GlyphRaster(int size) {
  if (!glyphRaster) glyphRaster = new LICE_SysBitmap();
  // The text colours are set again only when the raster was resized.
  if (Grow(glyphRaster, size, size) && glyphRaster->DeviceContext()) {
    HDC dc = glyphRaster->DeviceContext();
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 0, 0));
  }
  return glyphRaster;
}

LICE_SysBitmap* TextScratch(int width, int height) {
  if (!textScratch) textScratch = new LICE_SysBitmap();
  Grow(textScratch, width, height);
  return textScratch;
}

void FontCreated() { ++liveFonts; }

void FontDestroyed() {
  if (--liveFonts > 0) return;
  // The pointers are cleared so that the next GlyphRaster or TextScratch call creates new bitmaps.
  delete glyphRaster;
  delete textScratch;
  glyphRaster = nullptr;
  textScratch = nullptr;
}

int WineState() {
  // A static local is initialised once; any failure to open the key gives 0.
  static int state = [] {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Wine", &key) != ERROR_SUCCESS) return 0;
    RegCloseKey(key);
    return 1;
  }();
  return state;
}

}  // namespace font_shared
