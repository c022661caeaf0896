// The pedal editor as the constructor builds it: the eleven controls in order with their rectangles,
// parameters, strips and blending, the lamp's position, the version label, the drawing layer over the
// back buffer, and the gestures on the layout (drags, clicks and double clicks) down to the parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "aax/module_entry.h"
#include "editor/igraphics_win.h"
#include "plugin/pedal_drawing_layer.h"
#include "tests/plugin/test_orvo.h"

namespace {

struct ControlRow {
  const char* what;
  std::function<bool(IControl*)> isKind;
  ControlRect rect;
  int32_t param;
  int32_t frames;  // frames of its strip; 0 for controls without one
};

template <typename T>
std::function<bool(IControl*)> Is() {
  return [](IControl* c) { return dynamic_cast<T*>(c) != nullptr; };
}

// The exact class, where a subclass would also pass the dynamic cast.
std::function<bool(IControl*)> IsPlainBitmap() {
  return [](IControl* c) { return dynamic_cast<IBitmapControl*>(c) && !dynamic_cast<ISwitchControl*>(c); };
}

int32_t StripFrames(IControl* c) {
  if (auto* knob = dynamic_cast<IKnobMultiControl*>(c)) return knob->Strip() ? knob->Strip()->frames : -1;
  if (auto* bitmap = dynamic_cast<IBitmapControl*>(c)) return bitmap->Strip() ? bitmap->Strip()->frames : -1;
  return 0;
}

TEST(EditorLayout, BuildsTheElevenControlsInOrder) {
  TestOrvo plugin;
  IGraphics* editor = plugin.Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Width(), 410);
  EXPECT_EQ(editor->Height(), 460);
  EXPECT_EQ(editor->Fps(), 60);

  const ControlRow rows[] = {
      {"background", IsPlainBitmap(), {0, 0, 410, 460}, -1, 1},
      {"Level", Is<IKnobMultiControl>(), {15, 19, 115, 119}, kLevel, 100},
      {"Sustain", Is<IKnobMultiControl>(), {199, 19, 299, 119}, kSustain, 100},
      {"Attack", Is<IKnobMultiControl>(), {117, 64, 197, 144}, kAttack, 100},
      {"Saturation", Is<ISwitchControl>(), {314, 64, 404, 80}, kSaturation, 2},
      {"Hiss", Is<ISwitchControl>(), {314, 139, 404, 155}, kHiss, 2},
      {"Bright", Is<ISwitchControl>(), {314, 211, 404, 227}, kBrightMod, 2},
      {"Dry/Wet", Is<IKnobMultiControl>(), {342, 270, 374, 302}, kDryWet, 100},
      {"foot switch", Is<IInvisibleSwitchControl>(), {24, 295, 287, 421}, kBypass, 0},
      {"lamp", IsPlainBitmap(), {151, 31, 167, 47}, -1, 2},
      {"version label", Is<ITextControl>(), {225, 431, 267, 443}, -1, 0},
  };
  ASSERT_EQ(editor->ControlCount(), static_cast<int32_t>(std::size(rows)));
  for (int32_t i = 0; i < editor->ControlCount(); ++i) {
    const ControlRow& row = rows[i];
    SCOPED_TRACE(row.what);
    IControl* c = editor->ControlAt(i);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(row.isKind(c));
    EXPECT_EQ(c->DrawRect(), row.rect);
    EXPECT_EQ(c->ParamIndex(), row.param);
    EXPECT_EQ(StripFrames(c), row.frames);
    // Plain copy for the background; the foot switch keeps its class's plain copy too, which never
    // matters because it draws nothing; everything else blends with its alpha.
    EXPECT_EQ(c->Blend().method, i == 0 || i == 8 ? kBlendCopy : kBlendAlphaOver);
    EXPECT_EQ(c->Blend().weight, 1.0f);
  }
  EXPECT_EQ(plugin.lampControlIndex, 9);
}

TEST(EditorLayout, VersionLabelReadsTheVersionInBlackArialTwelve) {
  TestOrvo plugin;
  auto* label = dynamic_cast<ITextControl*>(plugin.Editor()->ControlAt(10));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Text(), "v1.0.1");
  const TextStyle& style = label->Style();
  EXPECT_STREQ(style.font, "Arial");
  EXPECT_EQ(style.size, 12);
  EXPECT_EQ(style.colour, (RgbaColor{255, 0, 0, 0}));
  EXPECT_EQ(style.entryBackground, (RgbaColor{255, 255, 255, 255}));
  EXPECT_EQ(style.entryForeground, (RgbaColor{255, 0, 0, 0}));
  EXPECT_EQ(style.style, kTextNormal);
  EXPECT_EQ(style.align, kAlignCentre);
  EXPECT_EQ(style.bottomFlag, 0);
  EXPECT_EQ(style.orientation, 0);
  EXPECT_EQ(style.quality, 0);
}

// The layer is a cairo surface sharing the back buffer's rows, filled before any control draws.
TEST(EditorLayout, DrawingLayerLiesOverTheBackBuffer) {
  TestOrvo plugin;
  auto* layer = dynamic_cast<PedalDrawingLayer*>(plugin.Drawing());
  ASSERT_NE(layer, nullptr);
  LICE_SysBitmap* back = plugin.Editor()->BackBuffer();
  ASSERT_NE(back, nullptr);
  ASSERT_NE(layer->Surface(), nullptr);
  ASSERT_NE(layer->Context(), nullptr);
  EXPECT_EQ(cairo_surface_status(layer->Surface()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_data(layer->Surface()),
            reinterpret_cast<unsigned char*>(plugin.Editor()->BackBufferPixels()));
  EXPECT_EQ(cairo_image_surface_get_width(layer->Surface()), 410);
  EXPECT_EQ(cairo_image_surface_get_height(layer->Surface()), 460);
  EXPECT_EQ(cairo_image_surface_get_stride(layer->Surface()), back->RowStride() * 4);
  EXPECT_EQ(layer->Width(), back->Width());
  EXPECT_EQ(layer->Height(), back->Height());
  // Both take their resources from the module the loader entered.
  EXPECT_EQ(layer->ModuleInstance(), ModuleInstance());
  auto* window = dynamic_cast<IGraphicsWin*>(plugin.Editor());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->ModuleInstance(), ModuleInstance());

  // A rebuild lays a new surface over the same buffer.
  layer->Rebuild(*plugin.Editor());
  ASSERT_NE(layer->Surface(), nullptr);
  EXPECT_EQ(cairo_image_surface_get_data(layer->Surface()),
            reinterpret_cast<unsigned char*>(plugin.Editor()->BackBufferPixels()));
}

MouseMods Left(bool shift = false) {
  MouseMods mods;
  mods.left = true;
  mods.shift = shift;
  return mods;
}

void Click(IGraphics& editor, int32_t x, int32_t y) {
  editor.DispatchMouseDown(x, y, Left());
  editor.DispatchMouseUp(x, y, Left());
}

// What a window with double clicks enabled receives for one: press, release, double click, release.
void DoubleClick(IGraphics& editor, int32_t x, int32_t y) {
  Click(editor, x, y);
  editor.DispatchDoubleClick(x, y, Left());
  editor.DispatchMouseUp(x, y, Left());
}

TEST(EditorLayout, DraggingLevelUpRaisesItByAQuarterPerHundredPixels) {
  struct Case {
    const char* what;
    double start;
    int32_t dy;  // positive is downwards
    bool shift;
    double expected;
  };
  const Case cases[] = {
      {"100 up", 0.5, -100, false, 0.75},
      {"100 up with shift", 0.5, -100, true, 0.525},
      {"40 down", 0.5, 40, false, 0.4},
      {"100 up from near the top clamps", 0.9, -100, false, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestOrvo plugin;
    IGraphics& editor = *plugin.Editor();
    plugin.HostSetsParameter(kLevel, c.start);
    plugin.PushValuesToEditor();
    editor.DispatchMouseDown(65, 69, Left(c.shift));
    // In steps, as a real drag arrives.
    for (int32_t step = 1; step <= 10; ++step)
      editor.DispatchMouseDrag(65, 69 + c.dy * step / 10, Left(c.shift));
    editor.DispatchMouseUp(65, 69 + c.dy, Left(c.shift));
    EXPECT_NEAR(plugin.ParamAt(kLevel)->NormalisedValue(), c.expected, 1e-9);
    EXPECT_NEAR(editor.ControlAt(1)->Value(), c.expected, 1e-9);
  }
}

// The lamp is dark until Bypass is first notified, then lit while the effect is active.
TEST(EditorLayout, FootSwitchAnywhereTogglesBypassAndTheLampFollows) {
  const std::pair<int32_t, int32_t> points[] = {{24, 295}, {286, 420}, {155, 350}, {30, 415}, {280, 300}};
  for (auto [x, y] : points) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    TestOrvo plugin;
    IGraphics& editor = *plugin.Editor();
    IControl* lamp = editor.ControlAt(plugin.lampControlIndex);
    EXPECT_EQ(lamp->Value(), 0.0);
    Click(editor, x, y);
    EXPECT_EQ(plugin.ParamAt(kBypass)->Value(), 1.0);
    EXPECT_EQ(lamp->Value(), 0.0);
    Click(editor, x, y);
    EXPECT_EQ(plugin.ParamAt(kBypass)->Value(), 0.0);
    EXPECT_EQ(lamp->Value(), 1.0);
  }
  // Just outside the area the click lands on the background.
  for (auto [x, y] : {std::pair{23, 350}, {287, 350}, {155, 294}, {155, 421}}) {
    TestOrvo plugin;
    Click(*plugin.Editor(), x, y);
    EXPECT_EQ(plugin.ParamAt(kBypass)->Value(), 0.0) << x << "," << y;
  }
}

TEST(EditorLayout, ClicksOnTheLampOrTheLabelChangeNothing) {
  TestOrvo plugin;
  IGraphics& editor = *plugin.Editor();
  std::vector<double> before;
  for (int32_t i = 0; i < plugin.ParamCount(); ++i) before.push_back(plugin.ParamAt(i)->Value());
  for (auto [x, y] : {std::pair{159, 39}, {151, 31}, {166, 46}, {246, 437}, {225, 431}, {266, 442}}) {
    Click(editor, x, y);
    DoubleClick(editor, x, y);
  }
  for (int32_t i = 0; i < plugin.ParamCount(); ++i) EXPECT_EQ(plugin.ParamAt(i)->Value(), before[i]) << i;
  EXPECT_EQ(plugin.hostNotifications, 0);
  EXPECT_EQ(editor.ControlAt(plugin.lampControlIndex)->Value(), 0.0);

  // The lamp has no default of its own: bypassed after the first notification, it stays dark.
  plugin.HostSetsParameter(kBypass, 0.0);
  plugin.HostSetsParameter(kBypass, 1.0);
  DoubleClick(editor, 159, 39);
  EXPECT_EQ(editor.ControlAt(plugin.lampControlIndex)->Value(), 0.0);
  EXPECT_EQ(plugin.ParamAt(kBypass)->Value(), 1.0);
}

TEST(EditorLayout, DoubleClicks) {
  struct Case {
    const char* what;
    int32_t param;
    int32_t x, y;
    double startNormalised;  // set by the host before the double click; negative: leave the default
    double expected;         // normalised, afterwards
  };
  const Case cases[] = {
      // The first click toggles the switch, the double click toggles it back.
      {"Hiss switch", kHiss, 359, 147, -1, 1.0},
      {"Bright switch", kBrightMod, 320, 215, -1, 0.0},
      // The knob's default is the value Level had when the editor was attached: 70, at sqrt(0.7).
      {"Level knob", kLevel, 65, 69, 0.2, std::sqrt(0.7)},
      // The click turns bypass on, the double click restores the value at attach time (off).
      {"foot switch", kBypass, 155, 350, -1, 0.0},
      {"foot switch, bypassed by the host", kBypass, 100, 400, 1.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestOrvo plugin;
    IGraphics& editor = *plugin.Editor();
    if (c.startNormalised >= 0) {
      plugin.HostSetsParameter(c.param, c.startNormalised);
      plugin.PushValuesToEditor();
    }
    DoubleClick(editor, c.x, c.y);
    EXPECT_NEAR(plugin.ParamAt(c.param)->NormalisedValue(), c.expected, 1e-3);
  }
}

}  // namespace
