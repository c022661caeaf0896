// Speed of the editor's pixel work: blitting a 100 x 100 frame, and drawing a 12-pixel label both ways.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/win32.h"
#include "raster/blit.h"
#include "raster/cached_font.h"

namespace {

// A knob frame: mostly opaque, transparent corners, an antialiased rim.
void FillFrame(LICE_IBitmap& b) {
  // A fixed seed, so every run and every mode blits the same pixels.
  std::mt19937 random(3);
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      // Centred on (50, 50) for a 100 x 100 frame: opaque inside radius 46, random partial alpha
      // 0..254 on the rim up to 50, transparent beyond.
      int dx = x - 50, dy = y - 50, d2 = dx * dx + dy * dy;
      PackedPixel alpha = d2 < 46 * 46 ? 255 : (d2 < 50 * 50 ? random() % 255 : 0);
      // Alpha goes in the top byte, random colour in the low 24 bits.
      b.Pixels()[y * b.RowStride() + x] = alpha << 24 | (random() & 0xFFFFFF);
    }
  }
}

void BlitFrame(benchmark::State& state, int mode, float opacity, bool fastPaths) {
  LICE_MemBitmap frame(100, 100);
  LICE_SysBitmap back(410, 460);
  FillFrame(frame);
  // Restored to true after the loop, so the benchmarks that follow get the fast paths whatever the
  // order.
  SetBlitFastPaths(fastPaths);
  for (auto _ : state) {
    // The whole frame lands at (150, 200), wholly inside the 410 x 460 back buffer.
    BlitBitmap(&back, &frame, 150, 200, 0, 0, 100, 100, opacity, mode);
    benchmark::DoNotOptimize(back.Pixels());
  }
  SetBlitFastPaths(true);
  state.SetItemsProcessed(state.iterations() * 100 * 100);  // items/s = pixels/s
}

void BM_AlphaOverFrame(benchmark::State& s) { BlitFrame(s, AlphaOver, 1.0f, true); }
// The same blit with the fast paths off.
void BM_AlphaOverFrameGeneralPath(benchmark::State& s) { BlitFrame(s, AlphaOver, 1.0f, false); }
void BM_AlphaOverFrameHalfOpacity(benchmark::State& s) { BlitFrame(s, AlphaOver, 0.5f, true); }
void BM_CopyFrame(benchmark::State& s) { BlitFrame(s, Copy, 1.0f, true); }
void BM_AlphaAddFrame(benchmark::State& s) { BlitFrame(s, AlphaAdd, 1.0f, true); }
void BM_AlphaDodgeFrame(benchmark::State& s) { BlitFrame(s, AlphaDodge, 1.0f, true); }
BENCHMARK(BM_AlphaOverFrame);
BENCHMARK(BM_AlphaOverFrameGeneralPath);
BENCHMARK(BM_AlphaOverFrameHalfOpacity);
BENCHMARK(BM_CopyFrame);
BENCHMARK(BM_AlphaAddFrame);
BENCHMARK(BM_AlphaDodgeFrame);

// The editor's label: 12-pixel Arial, centred single line on the back buffer.
void DrawLabel(benchmark::State& state, UINT extra) {
  LICE_CachedFont font;
  font.AttachNativeFont(CreateFontA(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"), 0x600);
  font.SetInkColor(0xFF202020);
  LICE_SysBitmap back(410, 460);
  for (auto _ : state) {
    // Built anew each iteration, so every draw starts from the same 100 x 20 box.
    RECT r{100, 300, 200, 320};
    benchmark::DoNotOptimize(font.DrawTextInRect(&back, "Sustain 7.5", -1, &r,
                                                 DT_SINGLELINE | DT_NOCLIP | DT_VCENTER | DT_CENTER | extra));
  }
}

void BM_LabelNative(benchmark::State& s) { DrawLabel(s, 0); }
// The same label with kTextNeverNative added to the flags.
void BM_LabelCached(benchmark::State& s) { DrawLabel(s, kTextNeverNative); }
BENCHMARK(BM_LabelNative);
BENCHMARK(BM_LabelCached);

}  // namespace
