// Under Wine (its registry key present) fonts that prefer native drawing draw the cached way, and the
// registry is asked once per process. A program of its own: the answer lasts for the process.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/win32.h"
#include "raster/cached_font.h"

namespace {

int MaxRedAfterDrawing(LICE_CachedFont& font) {
  LICE_SysBitmap b(80, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) b.Pixels()[y * b.RowStride() + x] = 0xFF000000;
  RECT r{0, 0, 80, 20};
  font.SetInkColor(0xFFFFFFFF);
  font.DrawTextInRect(&b, "HH", -1, &r, DT_SINGLELINE | DT_NOCLIP);
  int maxRed = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) maxRed = std::max(maxRed, PixelRed(b.Pixels()[y * b.RowStride() + x]));
  return maxRed;
}

TEST(WineText, WineKeyTurnsNativeFontsToTheCachedWayProbedOnce) {
  OrvoRegistryCreateKey(HKEY_LOCAL_MACHINE, "Software\\Wine");
  long before = OrvoRegistryOpenCount();
  LICE_CachedFont first, second;
  for (LICE_CachedFont* font : {&first, &second}) {
    font->AttachNativeFont(CreateFontA(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"),
                           kFontOwnsHandle | kFontPreferNative);
    font->SetBlend(Copy, 0.5f);  // honoured only by the cached way
    EXPECT_LE(MaxRedAfterDrawing(*font), 128);
    EXPECT_LE(MaxRedAfterDrawing(*font), 128);
  }
  EXPECT_EQ(OrvoRegistryOpenCount() - before, 1);
}

}  // namespace
