// The editor's drawing cost: a full redraw of a 410 x 460 editor with eleven controls (strips made in
// memory, with the soft alpha edges real knob art has), and a timer tick when nothing changed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "editor/graphics_caches.h"
#include "editor/igraphics_win.h"
#include "tests/editor/headless_view.h"
#include "tests/framework/test_plug.h"

namespace {

// The framework tests' plug-in, with eight percentage parameters for the controls to follow.
class BenchPlug : public TestPlug {
 public:
  BenchPlug() {
    for (int32_t i = 0; i < 8; ++i) ParamAt(i)->DefineFloat("P", 50.0, 0.0, 100.0, 0.01, "", "", 1.0);
  }
};

// frames stacked vertically, each a disc on transparency with a one-pixel soft edge and a marker line.
std::unique_ptr<LICE_IBitmap> DiscStrip(int size, int frames) {
  auto bitmap = std::make_unique<LICE_MemBitmap>(size, size * frames);
  const double radius = size / 2.0 - 1.0;
  for (int f = 0; f < frames; ++f)
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
        const double edge = radius - std::sqrt(dx * dx + dy * dy);
        const int alpha = edge >= 1.0 ? 255 : edge <= 0.0 ? 0 : static_cast<int>(edge * 255);
        const int shade = (x + f) % 7 == 0 ? 230 : 90;
        bitmap->Pixels()[(f * size + y) * bitmap->RowStride() + x] = MakePixel(shade, shade, shade, alpha);
      }
  return bitmap;
}

std::unique_ptr<LICE_IBitmap> SolidStrip(int width, int height, PackedPixel colour) {
  auto bitmap = std::make_unique<LICE_MemBitmap>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap->Pixels()[y * bitmap->RowStride() + x] = colour;
  return bitmap;
}

// The pedal's shape: background, three large knobs and a medium one, three switches, a small knob, the
// foot-switch area, a lamp and a label.
struct PedalLikeEditor {
  BenchPlug plug;
  IGraphicsWin* graphics = new IGraphicsWin(&plug, 410, 460, 0);

  PedalLikeEditor() {
    graphics_cache::AddImage(900, SolidStrip(410, 460, 0xFF806040));
    graphics_cache::AddImage(901, DiscStrip(100, 100));
    graphics_cache::AddImage(902, DiscStrip(80, 100));
    graphics_cache::AddImage(903, DiscStrip(16, 2));
    graphics_cache::AddImage(904, SolidStrip(90, 32, 0xC0303030));
    graphics_cache::AddImage(905, DiscStrip(32, 100));
    graphics->InstallBackground(900, "bkg.png");
    const FrameStrip* big = graphics->LoadFrameStrip(901, "knob.png", 100, false);
    const FrameStrip* medium = graphics->LoadFrameStrip(902, "knob2.png", 100, false);
    const FrameStrip* toggle = graphics->LoadFrameStrip(904, "on-off.png", 2, false);
    const FrameStrip* lamp = graphics->LoadFrameStrip(903, "led.png", 2, false);
    const FrameStrip* small = graphics->LoadFrameStrip(905, "white-knob.png", 100, false);
    graphics->AppendControl(new IKnobMultiControl(&plug, 15, 19, 0, big, kKnobVertical, 4.0));
    graphics->AppendControl(new IKnobMultiControl(&plug, 199, 19, 2, big, kKnobVertical, 4.0));
    graphics->AppendControl(new IKnobMultiControl(&plug, 117, 64, 1, medium, kKnobVertical, 4.0));
    graphics->AppendControl(new ISwitchControl(&plug, 314, 64, 3, toggle, 0));
    graphics->AppendControl(new ISwitchControl(&plug, 314, 139, 4, toggle, 0));
    graphics->AppendControl(new ISwitchControl(&plug, 314, 211, 6, toggle, 0));
    graphics->AppendControl(new IKnobMultiControl(&plug, 342, 270, 5, small, kKnobVertical, 4.0));
    graphics->AppendControl(new IInvisibleSwitchControl(&plug, {24, 295, 287, 421}, 7));
    graphics->AppendControl(new IBitmapControl(&plug, 151, 31, -1, lamp, kBlendAlphaOver));
    graphics->AppendControl(new ITextControl(&plug, {225, 431, 267, 443}, TextStyle{}, "v1.0.1"));
    plug.AttachEditor(graphics);
  }
  ~PedalLikeEditor() { graphics->CloseEditorWindow(); }
};

OrvoNativeView HeadlessView() { return MakeHeadlessView(410, 460); }

// Every control drawn into the back buffer and the whole editor copied to the window.
void BM_FullRedraw(benchmark::State& state) {
  {
    PedalLikeEditor editor;
    OrvoNativeView view = HeadlessView();
    editor.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&view));
    const ControlRect all{0, 0, 410, 460};
    for (auto _ : state) benchmark::DoNotOptimize(editor.graphics->RedrawArea(all));
  }
  ReleaseEditorCaches();
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

// The same through the window: every control marked dirty, then one timer tick collects, invalidates and
// paints.
void BM_FullRedrawByTimerTick(benchmark::State& state) {
  {
    PedalLikeEditor editor;
    OrvoNativeView view = HeadlessView();
    editor.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&view));
    for (auto _ : state) {
      editor.graphics->MarkAllDirty();
      view.driver->Advance(view.driverContext, 16);
    }
  }
  ReleaseEditorCaches();
}
BENCHMARK(BM_FullRedrawByTimerTick)->Unit(benchmark::kMicrosecond);

// A tick when nothing changed: the timer message, the dirty check over eleven controls, nothing drawn.
void BM_IdleTimerTick(benchmark::State& state) {
  {
    PedalLikeEditor editor;
    OrvoNativeView view = HeadlessView();
    editor.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&view));
    for (int i = 0; i < 3; ++i) view.driver->Advance(view.driverContext, 16);  // everything drawn and clean
    for (auto _ : state) view.driver->Advance(view.driverContext, 16);
  }
  ReleaseEditorCaches();
}
BENCHMARK(BM_IdleTimerTick)->Unit(benchmark::kNanosecond);

}  // namespace
