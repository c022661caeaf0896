// Controls driven through the graphics core's dispatch: knob drags and wheels, switches, the invisible
// switch, double-click defaults, frame selection and what the plug-in hears of it all.
#include <cmath>
#include <limits>

#include "tests/editor/editor_fixture.h"

namespace {

// Switch strips use IDs kSwitchStrip + 10 * frames (212, 222, 232, 242), so no switch strip shares
// an ID with the knob's 201.
constexpr int32_t kKnobStrip = 201;
constexpr int32_t kSwitchStrip = 202;

// A plug-in with an attached 200 x 200 editor; controls are added before Attach().
struct Rig {
  EditorPlug plug;
  MemoryGraphics* graphics = new MemoryGraphics(&plug, 200, 200);

  Rig() {
    // 100 frames of 100 rows each, in a 100-pixel-wide strip whose pixels encode their own row and
    // column; the frame test reads these back.
    graphics->images[kKnobStrip] = [] { return MakeCoordinateStrip(100, 10000); };
    for (int frames = 1; frames <= 4; ++frames)
      graphics->images[kSwitchStrip + 10 * frames] = [frames] {
        // Each switch strip is 20 pixels wide with 10 rows per frame.
        return MakeCoordinateStrip(20, 10 * frames);
      };
  }
  const FrameStrip* Knob() { return graphics->LoadFrameStrip(kKnobStrip, "knob.png", 100, false); }
  const FrameStrip* Switch(int frames) {
    return graphics->LoadFrameStrip(kSwitchStrip + 10 * frames, "switch.png", frames, false);
  }
  // Returning the control's own type keeps a typed pointer in the test after the control is handed
  // to the graphics.
  template <typename T>
  T* Add(T* control) {
    graphics->AppendControl(control);
    return control;
  }
  void Attach() { plug.AttachEditor(graphics); }
  // -1 marks "no report yet", a value outside 0..1 that no report can have.
  double LastReport() const { return plug.reports.empty() ? -1.0 : plug.reports.back().normalised; }
};

// Every set of modifiers built here has the left button down.
MouseMods Mods(bool shift = false, bool control = false) {
  MouseMods mods;
  mods.left = true;
  mods.shift = shift;
  mods.control = control;
  return mods;
}

}  // namespace

TEST_F(EditorTest, KnobDragMovesByExtentAndGearingAndReportsTheClampedValue) {
  struct Case {
    const char* name;
    int32_t direction;
    double gearing;
    double start;
    int32_t dx, dy;
    MouseMods mods;
    double expected;
  };
  // A vertical drag moves by distance / (100 px extent * gearing): up 100 at gearing 4 adds 0.25,
  // giving 0.75. Shift or control makes it 0.025 (0.525); down 40 subtracts 0.1 (0.4). Horizontal
  // at gearing 1: right 50 adds 0.5, taking 0.25 to 0.75.
  const Case cases[] = {
      {"up 100 px over a 100 px knob at gearing 4", kKnobVertical, 4.0, 0.5, 0, -100, Mods(), 0.75},
      {"shift makes it ten times finer", kKnobVertical, 4.0, 0.5, 0, -100, Mods(true), 0.525},
      {"control too", kKnobVertical, 4.0, 0.5, 0, -100, Mods(false, true), 0.525},
      {"down lowers", kKnobVertical, 4.0, 0.5, 0, 40, Mods(), 0.4},
      {"sideways motion does nothing to a vertical knob", kKnobVertical, 4.0, 0.5, 30, 0, Mods(), 0.5},
      {"horizontal: right raises", kKnobHorizontal, 1.0, 0.25, 50, 0, Mods(), 0.75},
      {"clamped at 1", kKnobVertical, 4.0, 0.99, 0, -100, Mods(), 1.0},
      {"clamped at 0", kKnobVertical, 4.0, 0.01, 0, 100, Mods(), 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // The 100 x 100 knob placed at 50,50 covers the press at 100,100.
    auto* knob = rig.Add(new IKnobMultiControl(&rig.plug, 50, 50, 1, rig.Knob(), c.direction, c.gearing));
    rig.Attach();
    knob->SetValue(c.start);
    rig.graphics->DispatchMouseDown(100, 100, c.mods);
    rig.graphics->DispatchMouseDrag(100 + c.dx, 100 + c.dy, c.mods);
    rig.graphics->DispatchMouseUp(100 + c.dx, 100 + c.dy, c.mods);
    EXPECT_NEAR(knob->Value(), c.expected, 1e-12);
    // A sideways drag on a vertical knob reports nothing, so the report checks run only where
    // there was motion along the knob's axis.
    if (c.dy != 0 || c.direction == kKnobHorizontal) {
      ASSERT_FALSE(rig.plug.reports.empty());
      EXPECT_EQ(rig.plug.reports.back().index, 1);
      EXPECT_NEAR(rig.LastReport(), c.expected, 1e-12);
      // Parameter 1 spans 0..100, so a normalised value v shows as 100 v.
      EXPECT_NEAR(rig.plug.ParamAt(1)->Value(), 100.0 * c.expected, 1e-9);
    }
    // Every drag, even one that changes nothing, brackets itself with exactly one begin and one
    // end edit for parameter 1.
    EXPECT_EQ(rig.plug.edits, (std::vector<std::string>{"begin:1", "end:1"}));
  }
}

TEST_F(EditorTest, KnobWheelStepsByNotches) {
  struct Case {
    int32_t notches;
    MouseMods mods;
    double start, expected;
  };
  // Each notch moves 0.01, or 0.001 with shift or control: -3 notches take 0.5 to 0.47. 200
  // notches clamp at 1, and 0 notches leave the value as it is.
  const Case cases[] = {
      {1, Mods(), 0.5, 0.51},      {-3, Mods(), 0.5, 0.47},
      {2, Mods(true), 0.5, 0.502}, {2, Mods(false, true), 0.5, 0.502},
      {200, Mods(), 0.5, 1.0},     {0, Mods(), 0.5, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notches);
    Rig rig;
    auto* knob = rig.Add(new IKnobMultiControl(&rig.plug, 0, 0, 2, rig.Knob(), kKnobVertical, 4.0));
    rig.Attach();
    knob->SetValue(c.start);
    rig.graphics->DispatchWheel(10, 10, c.mods, c.notches);
    EXPECT_NEAR(knob->Value(), c.expected, 1e-12);
    EXPECT_NEAR(rig.LastReport(), c.expected, 1e-12);
  }
}

TEST_F(EditorTest, SwitchStepsThroughItsFramesAndWraps) {
  struct Case {
    int32_t frames;
    std::vector<double> afterEachPress;
  };
  // With n frames a press steps by 1/(n - 1) and wraps from 1 back to 0: 3 frames go 0.5, 1, 0. A
  // one-frame switch toggles between 0 and 1 like a two-frame one.
  const Case cases[] = {
      {2, {1.0, 0.0, 1.0}},
      {3, {0.5, 1.0, 0.0, 0.5}},
      {4, {1.0 / 3, 2.0 / 3, 1.0, 0.0}},
      {1, {1.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    Rig rig;
    rig.Add(new ISwitchControl(&rig.plug, 0, 0, 3, rig.Switch(c.frames), kBlendAlphaOver));
    rig.Attach();
    // Parameter 3 starts at 75 (0.75); the switch takes whatever it is given and steps from there.
    rig.graphics->ControlAt(0)->SetValue(0.0);
    for (double expected : c.afterEachPress) {
      rig.graphics->DispatchMouseDown(5, 5, Mods());
      rig.graphics->DispatchMouseUp(5, 5, Mods());
      EXPECT_NEAR(rig.graphics->ControlAt(0)->Value(), expected, 1e-12);
      EXPECT_NEAR(rig.LastReport(), expected, 1e-12);
    }
    // Exactly one report per press; setting the start value reported nothing.
    EXPECT_EQ(rig.plug.reports.size(), c.afterEachPress.size());
  }
}

TEST_F(EditorTest, DoubleClickOnASwitchCountsAsTwoPresses) {
  Rig rig;
  auto* toggle = rig.Add(new ISwitchControl(&rig.plug, 0, 0, 0, rig.Switch(2), kBlendAlphaOver));
  rig.Attach();
  // The window delivers press, release, double click, release.
  rig.graphics->DispatchMouseDown(5, 5, Mods());
  rig.graphics->DispatchMouseUp(5, 5, Mods());
  rig.graphics->DispatchDoubleClick(5, 5, Mods());
  rig.graphics->DispatchMouseUp(5, 5, Mods());
  // The double click counts as a second press: 0 to 1 on the first press, back to 0 on the double
  // click, with no report from the releases.
  ASSERT_EQ(rig.plug.reports.size(), 2u);
  EXPECT_EQ(rig.plug.reports[0].normalised, 1.0);
  EXPECT_EQ(rig.plug.reports[1].normalised, 0.0);
  EXPECT_EQ(toggle->Value(), 0.0);
}

TEST_F(EditorTest, InvisibleSwitchTogglesAroundOneHalf) {
  // Any value below 0.5 toggles to 1, and 0.5 or above toggles to 0. The press alone toggles; no
  // release follows.
  const std::pair<double, double> cases[] = {{0.0, 1.0}, {0.4, 1.0}, {0.5, 0.0}, {1.0, 0.0}};
  for (auto [start, expected] : cases) {
    Rig rig;
    auto* area = rig.Add(new IInvisibleSwitchControl(&rig.plug, {10, 10, 50, 50}, 0));
    rig.Attach();
    area->SetValue(start);
    rig.graphics->DispatchMouseDown(20, 20, Mods());
    EXPECT_EQ(area->Value(), expected) << start;
    EXPECT_EQ(rig.LastReport(), expected);
    // The invisible switch has prompting disabled and draws with the copy blend.
    EXPECT_TRUE(area->PromptDisabled());
    EXPECT_EQ(area->Blend().method, kBlendCopy);
  }
}

TEST_F(EditorTest, DoubleClickRestoresTheValueTheParameterHadAtAttach) {
  Rig rig;
  auto* knob = rig.Add(new IKnobMultiControl(&rig.plug, 0, 0, 2, rig.Knob(), kKnobVertical, 4.0));
  auto* unbound = rig.Add(new ProbeControl(&rig.plug, {150, 150, 160, 160}));
  auto* area = rig.Add(new IInvisibleSwitchControl(&rig.plug, {100, 0, 140, 40}, 0));
  rig.Attach();
  EXPECT_EQ(knob->DefaultValue(), 0.5);  // P2 is 50 of 0..100
  EXPECT_EQ(area->DefaultValue(), 0.0);
  // The unbound probe has no parameter, so its default is -1.
  EXPECT_EQ(unbound->DefaultValue(), -1.0);

  // Later host values move the knob but not its default.
  rig.graphics->PushParameterToControls(2, 90.0, false);
  // 90 is a plain value, normalised against parameter 2's 0..100 range.
  EXPECT_EQ(knob->Value(), 0.9);
  EXPECT_EQ(knob->DefaultValue(), 0.5);
  // A double click on the knob restores 0.5 and reports it, so the plug-in's parameter returns to
  // 50.
  rig.graphics->DispatchDoubleClick(50, 50, Mods());
  EXPECT_EQ(knob->Value(), 0.5);
  EXPECT_EQ(rig.LastReport(), 0.5);
  EXPECT_EQ(rig.plug.ParamAt(2)->Value(), 50.0);

  // The foot-switch area: the first click toggles, the double click brings back the default (0).
  rig.graphics->DispatchMouseDown(110, 10, Mods());
  rig.graphics->DispatchMouseUp(110, 10, Mods());
  EXPECT_EQ(area->Value(), 1.0);
  rig.graphics->DispatchDoubleClick(110, 10, Mods());
  EXPECT_EQ(area->Value(), 0.0);

  // A control that never got a value from the plug-in has no default: nothing happens.
  const size_t before = rig.plug.reports.size();
  unbound->SetValue(0.3);
  // Calling the base handler directly leaves out ProbeControl's own handling. With a default of -1
  // the base does nothing.
  unbound->IControl::HandleDoubleClick(0, 0, Mods());
  EXPECT_EQ(unbound->Value(), 0.3);
  EXPECT_EQ(rig.plug.reports.size(), before);
}

TEST_F(EditorTest, PluginValuesReachEveryBoundControlAndNeverReportBack) {
  Rig rig;
  auto* a = rig.Add(new IKnobMultiControl(&rig.plug, 0, 0, 1, rig.Knob(), kKnobVertical, 4.0));
  auto* b = rig.Add(new ISwitchControl(&rig.plug, 100, 100, 1, rig.Switch(2), kBlendAlphaOver));
  // The probe is bound to parameter 3 and gets parameter 1 as an auxiliary. A push of parameter 1
  // reaches its aux value while its main value stays at parameter 3's 0.75.
  auto* other = rig.Add(new ProbeControl(&rig.plug, {150, 0, 160, 10}, 3));
  other->AddAuxParam(1);
  rig.Attach();
  for (int i = 0; i < 3; ++i) rig.graphics->ControlAt(i)->MarkClean();
  for (int i = 0; i < 3; ++i) rig.graphics->ControlAt(i)->MarkClean();

  // The same value changes nothing and marks nothing.
  a->ApplyPluginValue(0.25);
  EXPECT_FALSE(a->NeedsRedraw());

  rig.graphics->PushParameterToControls(1, 60.0, false);  // plain: normalised by the parameter
  EXPECT_EQ(a->Value(), 0.6);
  EXPECT_EQ(b->Value(), 0.6);
  EXPECT_EQ(other->AuxValue(other->FindAuxParam(1)), 0.6);
  EXPECT_EQ(other->Value(), 0.75);
  EXPECT_TRUE(a->NeedsRedraw() && b->NeedsRedraw() && other->NeedsRedraw());
  EXPECT_TRUE(rig.plug.reports.empty());

  // A gesture on one control makes the other follow, and reaches the plug-in once.
  rig.graphics->DispatchWheel(10, 10, Mods(), 5);
  EXPECT_NEAR(b->Value(), 0.65, 1e-12);
  EXPECT_EQ(rig.plug.reports.size(), 1u);

  // Out-of-range and NaN values from the plug-in side end up inside 0..1.
  a->ApplyPluginValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(a->Value(), 1.0);
  a->ApplyPluginValue(-3.0);
  EXPECT_EQ(a->Value(), 0.0);
  EXPECT_EQ(b->Value(), 0.0);
  EXPECT_EQ(rig.plug.reports.size(), 1u);
}

TEST_F(EditorTest, FrameSelectionAndDrawFrameOffsets) {
  struct Case {
    double value;
    int32_t frame;
  };
  // 100 frames: trunc(99 v + 0.5) + 1.
  const Case cases[] = {{0.0, 1}, {0.5, 51}, {1.0, 100}, {0.004, 1}, {0.006, 2}, {1.5, 100}, {-0.2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EditorPlug plug;
    MemoryGraphics graphics(&plug, 200, 200);
    graphics.images[kKnobStrip] = [] { return MakeCoordinateStrip(100, 10000); };
    // Parameter -1 leaves the knob unbound; it sits at 10,20.
    auto* knob = new IKnobMultiControl(
        &plug, 10, 20, -1, graphics.LoadFrameStrip(kKnobStrip, "k.png", 100, false), kKnobVertical, 4.0);
    graphics.AppendControl(knob);
    // The back buffer must exist before any redraw can draw into it.
    graphics.PrepareBackBuffer();
    knob->SetValue(c.value);
    EXPECT_EQ(knob->CurrentFrame(), c.frame);
    ASSERT_TRUE(graphics.RedrawArea({0, 0, 200, 200}));
    // The knob's top-left pixel is row 100 (frame - 1) of the strip, and its rows run on from there.
    const int row = 100 * (c.frame - 1);
    // MakePixel takes the row's low byte, high byte, column and alpha. The second pixel is 3
    // columns and 99 rows into the knob.
    EXPECT_EQ(graphics.PixelAt(10, 20), MakePixel(row & 0xFF, row >> 8, 0, 255));
    EXPECT_EQ(graphics.PixelAt(13, 119), MakePixel((row + 99) & 0xFF, (row + 99) >> 8, 3, 255));
  }

  // Horizontal strips step sideways; a redraw of part of the control copies the matching part.
  EditorPlug plug;
  MemoryGraphics graphics(&plug, 100, 100);
  graphics.images[kKnobStrip + 2] = [] { return MakeCoordinateStrip(120, 10); };
  // 120 x 10 pixels in 4 horizontal frames makes each frame 30 x 10, hence the draw rect 5..35 by
  // 5..15.
  auto* strip = graphics.LoadFrameStrip(kKnobStrip + 2, "h.png", 4, true);
  auto* picture = new IBitmapControl(&plug, 5, 5, -1, strip, kBlendAlphaOver);
  graphics.AppendControl(picture);
  EXPECT_EQ(picture->DrawRect(), (ControlRect{5, 5, 35, 15}));
  graphics.PrepareBackBuffer();
  graphics.Fill(0xFF000000);
  // Value 1 selects the last frame, starting at strip column 90. Screen x 20 is 15 pixels into the
  // control, giving column 105, and y 8 is strip row 3.
  picture->SetValue(1.0);
  graphics.RedrawArea({20, 8, 100, 100});
  EXPECT_EQ(graphics.PixelAt(20, 8), MakePixel(3, 0, 90 + 15, 255));
  EXPECT_EQ(graphics.PixelAt(19, 8), 0xFF000000u);  // outside the area: untouched
  EXPECT_EQ(graphics.PixelAt(20, 7), 0xFF000000u);
}

TEST_F(EditorTest, BlendMethodsOutsideTheKnownFourDrawAsAlphaOver) {
  auto draw = [](int32_t method) {
    EditorPlug plug;
    MemoryGraphics graphics(&plug, 4, 4);
    // A half-transparent colour over an opaque background, so copy, alpha-over and additive
    // blending each give a different pixel.
    graphics.images[7] = [] { return MakeSolidStrip(4, 4, MakePixel(200, 100, 50, 128)); };
    graphics.AppendControl(
        new IBitmapControl(&plug, 0, 0, -1, graphics.LoadFrameStrip(7, "a.png", 1, false), method));
    graphics.PrepareBackBuffer();
    graphics.Fill(MakePixel(10, 20, 30, 255));
    graphics.RedrawArea({0, 0, 4, 4});
    return graphics.PixelAt(1, 1);
  };
  const PackedPixel alphaOver = draw(kBlendAlphaOver);
  EXPECT_NE(alphaOver, MakePixel(10, 20, 30, 255));
  EXPECT_NE(alphaOver, draw(kBlendCopy));  // a plain copy ignores alpha
  EXPECT_EQ(draw(kBlendCopy), MakePixel(200, 100, 50, 128));
  EXPECT_NE(draw(kBlendAlphaAdd), alphaOver);
  // Values 4, -1 and 99 all fall back to alpha-over.
  for (int32_t method : {4, -1, 99}) EXPECT_EQ(draw(method), alphaOver) << method;
}

TEST_F(EditorTest, PromptValueEntryOpensATextEntryOrAMenuOnlyWhenEnabled) {
  Rig rig;
  // Gives parameter 3 value texts, which the prompt below offers as a menu.
  rig.plug.MakeSwitchParam(3);
  auto* knob = rig.Add(new IKnobMultiControl(&rig.plug, 0, 0, 1, rig.Knob(), kKnobVertical, 4.0));
  auto* toggle = rig.Add(new ISwitchControl(&rig.plug, 150, 150, 3, rig.Switch(2), kBlendAlphaOver));
  rig.Attach();
  MouseMods right;
  right.right = true;

  // Disabled (as every control starts): a right press does nothing.
  rig.graphics->DispatchMouseDown(50, 50, right);
  EXPECT_EQ(rig.graphics->textEntries, 0);

  knob->SetPromptDisabled(false);
  rig.graphics->DispatchMouseDown(50, 50, right);
  EXPECT_EQ(rig.graphics->textEntries, 1);
  // The entry starts from parameter 1's current value, 25.00, and covers the knob's 100 x 100
  // rect.
  EXPECT_EQ(rig.graphics->textEntryInitial, "25.00");
  EXPECT_EQ(rig.graphics->textEntryRect, (ControlRect{0, 0, 100, 100}));

  // A parameter with value texts offers them as a menu, the current one checked; the choice is applied.
  toggle->SetPromptDisabled(false);
  rig.graphics->menuChoice = 1;
  // Called directly rather than through a right press; menuChoice 1 picks the second item.
  toggle->PromptValueEntry();
  ASSERT_EQ(rig.graphics->menuShown.size(), 2u);
  EXPECT_EQ(rig.graphics->menuShown[0].text, "off");
  // The current value 0 shows as "off", the checked item.
  EXPECT_TRUE(rig.graphics->menuShown[0].checked);
  EXPECT_FALSE(rig.graphics->menuShown[1].checked);
  EXPECT_EQ(toggle->Value(), 1.0);
  // Choosing item 1 sets both the switch and the plug-in's parameter 3 to 1.
  EXPECT_EQ(rig.plug.ParamAt(3)->Value(), 1.0);
}

TEST_F(EditorTest, TextControlsChangeOnlyOnNewTextAndScaleFromTheirBaseSize) {
  EditorPlug plug;
  TextStyle style;
  style.size = 12;
  style.style = kTextBold;
  ITextControl label(&plug, {0, 0, 40, 12}, style, "v1.0.1");
  label.MarkClean();
  label.MarkClean();
  // Setting the same text leaves the control clean; only different text marks it for redraw.
  label.SetDisplayText("v1.0.1");
  EXPECT_FALSE(label.NeedsRedraw());
  label.SetDisplayText("v2");
  EXPECT_TRUE(label.NeedsRedraw());
  EXPECT_EQ(label.Text(), "v2");
  // Scaling always starts from the base size 12: 1.5 gives 18, then 0.5 gives 6, not 9. The bold
  // style is kept.
  label.ScaleText(1.5);
  EXPECT_EQ(label.Style().size, 18);
  EXPECT_EQ(label.Style().style, kTextBold);
  label.ScaleText(0.5);
  EXPECT_EQ(label.Style().size, 6);
}
