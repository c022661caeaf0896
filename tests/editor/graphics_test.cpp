// The graphics core: hit-test order, capture, keys, the dirty area and its redraw, the process-wide
// caches, and the plug-in base's editor seams.
#include <algorithm>
#include <atomic>
#include <thread>

#include "framework/drawing_layer.h"
#include "tests/editor/editor_fixture.h"

namespace {

MouseMods Left() {
  MouseMods mods;
  mods.left = true;
  return mods;
}

// A background, two overlapping controls, a hidden strip and a greyed strip over them, and a control with
// an empty hit rectangle, in that order.
struct Stack {
  EditorPlug plug;
  MemoryGraphics graphics{&plug, 100, 100};
  ProbeControl* background = Add({0, 0, 100, 100});
  ProbeControl* lower = Add({10, 10, 50, 50}, 0);
  ProbeControl* upper = Add({30, 30, 70, 70}, 1);
  ProbeControl* hidden = Add({0, 0, 100, 20});
  ProbeControl* greyed = Add({0, 80, 100, 100});
  ProbeControl* empty = Add({0, 0, 0, 0});

  Stack() {
    hidden->SetHidden(true);
    greyed->SetGreyed(true);
    graphics.PrepareBackBuffer();
  }
  ProbeControl* Add(const ControlRect& rect, int32_t param = -1) {
    auto* control = new ProbeControl(&plug, rect, param);
    graphics.AppendControl(control);
    return control;
  }
  ProbeControl* Probe(int i) { return static_cast<ProbeControl*>(graphics.ControlAt(i)); }
  // Every control has had its first plug-in value (which fixes its default and marks nothing) and is clean.
  void Clean() {
    for (int i = 0; i < graphics.ControlCount(); ++i) {
      Probe(i)->ApplyPluginValue(0.0);
      Probe(i)->MarkClean();
      Probe(i)->MarkClean();
      Probe(i)->renders = 0;
      Probe(i)->events.clear();
    }
  }
  // Which control received events, or -1.
  int32_t Receiver() {
    int32_t found = -1;
    for (int i = 0; i < graphics.ControlCount(); ++i)
      if (!Probe(i)->events.empty()) found = found == -1 ? i : -2;
    return found;
  }
};

}  // namespace

TEST_F(EditorTest, InstallBackgroundGoesUnderControlsAttachedBefore) {
  EditorPlug plug;
  MemoryGraphics graphics(&plug, 20, 20);
  graphics.images[100] = [] { return MakeSolidStrip(20, 20, 0xFF102030); };
  auto* first = new ProbeControl(&plug, {0, 0, 5, 5});
  EXPECT_EQ(graphics.AppendControl(first), 0);
  graphics.InstallBackground(100, "bkg.png");
  ASSERT_EQ(graphics.ControlCount(), 2);
  EXPECT_EQ(first->ListIndex(), 1);
  auto* background = dynamic_cast<IBitmapControl*>(graphics.ControlAt(0));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->ListIndex(), 0);
  EXPECT_EQ(background->Blend().method, 1);
  EXPECT_EQ(background->ParamIndex(), -1);
  EXPECT_EQ(background->DrawRect(), (ControlRect{0, 0, 20, 20}));
}

TEST_F(EditorTest, PressesGoToTheTopmostControlThatIsNeitherHiddenNorGreyed) {
  Stack s;
  struct Case {
    int32_t x, y;
    int32_t expected;
  };
  const Case cases[] = {
      {40, 40, 2},  // the overlap belongs to the control attached later
      {49, 49, 2}, {50, 50, 2}, {60, 60, 2}, {20, 20, 1}, {15, 15, 1},  // under the hidden strip
      {90, 90, 0},                                                      // under the greyed strip
      {70, 70, 0},  // right and bottom edges are exclusive
      {0, 0, 0},    // the empty rectangle is never hit
  };
  for (const Case& c : cases) {
    s.Clean();
    s.graphics.DispatchMouseDown(c.x, c.y, Left());
    EXPECT_EQ(s.Receiver(), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(s.graphics.CaptureIndex(), c.expected);
    s.graphics.DispatchMouseUp(c.x, c.y, Left());
  }
}

TEST_F(EditorTest, CaptureCarriesDragsAndReleaseOutsideTheControl) {
  Stack s;
  s.Clean();
  s.graphics.DispatchMouseDown(20, 20, Left());
  s.graphics.DispatchMouseDrag(20, 20, Left());  // same place: dropped
  s.graphics.DispatchMouseDrag(25, 18, Left());
  s.graphics.DispatchMouseDrag(-40, 250, Left());  // far outside the editor
  s.graphics.DispatchMouseUp(-40, 250, Left());
  EXPECT_EQ(s.lower->events, (std::vector<std::string>{"down:20:20", "drag:25:18:5:-2",
                                                       "drag:-40:250:-65:232", "up:-40:250"}));
  EXPECT_EQ(s.plug.edits, (std::vector<std::string>{"begin:0", "end:0"}));
  EXPECT_EQ(s.graphics.CaptureIndex(), -1);

  // A press on no control captures nothing: later drags go nowhere and the release hit-tests again.
  EditorPlug plug;
  MemoryGraphics bare(&plug, 100, 100);
  auto* only = new ProbeControl(&plug, {50, 50, 60, 60});
  bare.AppendControl(only);
  bare.DispatchMouseDown(5, 5, Left());
  EXPECT_EQ(bare.CaptureIndex(), -1);
  bare.DispatchMouseDrag(55, 55, Left());
  bare.DispatchMouseUp(55, 55, Left());
  EXPECT_EQ(only->events, (std::vector<std::string>{"up:55:55"}));

  // The wheel goes to the captured control, else to the control under the mouse.
  s.Clean();
  s.graphics.DispatchWheel(40, 40, Left(), -2);
  s.graphics.DispatchMouseDown(20, 20, Left());
  s.graphics.DispatchWheel(60, 60, Left(), 1);
  EXPECT_EQ(s.upper->events, (std::vector<std::string>{"wheel:-2"}));
  EXPECT_EQ(s.lower->events, (std::vector<std::string>{"down:20:20", "wheel:1"}));
}

TEST_F(EditorTest, KeysGoToTheControlUnderTheMouseButNotToTheBackground) {
  Stack s;
  s.Clean();
  EXPECT_TRUE(s.graphics.DispatchKey(40, 40, kKeyUp));
  s.upper->takesKeys = false;
  EXPECT_FALSE(s.graphics.DispatchKey(40, 40, kKeySpace));
  EXPECT_EQ(s.upper->events, (std::vector<std::string>{"key:1", "key:0"}));
  // Over the background, with no key catcher: not handled, and the background is not asked.
  EXPECT_FALSE(s.graphics.DispatchKey(90, 5, kKeyLetterA));
  EXPECT_TRUE(s.background->events.empty());
  // A key catcher answers for the background and for empty space.
  auto* catcher = new ProbeControl(&s.plug, {0, 0, 0, 0});
  s.graphics.SetKeyCatcher(catcher);
  EXPECT_TRUE(s.graphics.DispatchKey(90, 5, kKeyDigit0 + 7));
  EXPECT_TRUE(s.graphics.DispatchKey(500, 500, kKeyDown));
  EXPECT_EQ(catcher->events, (std::vector<std::string>{"key:12", "key:2"}));
  // While a control holds the capture, keys go to it wherever the mouse is.
  s.graphics.DispatchMouseDown(20, 20, Left());
  s.graphics.DispatchKey(90, 90, kKeyLeft);
  EXPECT_EQ(s.lower->events.back(), "key:3");
}

TEST_F(EditorTest, OnlyTheDirtyAreaIsRedrawnAndPresented) {
  Stack s;
  ControlRect area;
  s.Clean();
  EXPECT_FALSE(s.graphics.CollectDirtyArea(area));
  EXPECT_TRUE(area.Empty());

  // One change: the area is that control's rectangle; only controls that meet it are drawn.
  s.lower->ApplyPluginValue(0.7);
  ASSERT_TRUE(s.graphics.CollectDirtyArea(area));
  EXPECT_EQ(area, (ControlRect{10, 10, 50, 50}));
  ASSERT_TRUE(s.graphics.RedrawArea(area));
  EXPECT_EQ(s.graphics.presented, (std::vector<ControlRect>{{10, 10, 50, 50}}));
  EXPECT_EQ(s.graphics.ClipRect(), area);
  EXPECT_EQ(s.background->renders, 1);
  EXPECT_EQ(s.lower->renders, 1);
  EXPECT_EQ(s.upper->renders, 1);   // overlaps the area
  EXPECT_EQ(s.greyed->renders, 0);  // does not
  EXPECT_EQ(s.hidden->renders, 0);  // hidden: never drawn, though it meets the area

  // A change is drawn in the pass after it as well (the pending flag moves into dirty), then the editor
  // is clean.
  area = {};
  ASSERT_TRUE(s.graphics.CollectDirtyArea(area));
  s.graphics.RedrawArea(area);
  area = {};
  EXPECT_FALSE(s.graphics.CollectDirtyArea(area));

  // Two changes: the union of both rectangles.
  s.Clean();
  s.upper->ApplyPluginValue(0.1);
  s.greyed->SetGreyed(false);
  area = {};
  ASSERT_TRUE(s.graphics.CollectDirtyArea(area));
  EXPECT_EQ(area, (ControlRect{0, 30, 100, 100}));

  // A hidden control that is dirty is cleaned by the pass all the same.
  s.Clean();
  s.hidden->MarkDirty(false);
  area = {};
  ASSERT_TRUE(s.graphics.CollectDirtyArea(area));
  s.graphics.RedrawArea(area);
  s.graphics.RedrawArea(area);
  EXPECT_EQ(s.hidden->renders, 0);
  EXPECT_FALSE(s.hidden->NeedsRedraw());
}

TEST_F(EditorTest, RedrawLeavesPixelsOutsideTheAreaAlone) {
  EditorPlug plug;
  MemoryGraphics graphics(&plug, 40, 40);
  graphics.images[301] = [] { return MakeSolidStrip(40, 40, 0xFF0000FF); };
  graphics.images[302] = [] { return MakeSolidStrip(10, 10, 0xFFFF0000); };
  graphics.InstallBackground(301, "b.png");
  auto* box = new IBitmapControl(&plug, 20, 20, -1, graphics.LoadFrameStrip(302, "r.png", 1, false), 0);
  graphics.AppendControl(box);
  graphics.PrepareBackBuffer();
  graphics.Fill(0xFF00FF00);
  box->MarkDirty(false);
  graphics.ControlAt(0)->MarkClean();
  graphics.ControlAt(0)->MarkClean();
  ControlRect area;
  ASSERT_TRUE(graphics.CollectDirtyArea(area));
  graphics.RedrawArea(area);
  EXPECT_EQ(graphics.PixelAt(25, 25), 0xFFFF0000u);  // the box
  EXPECT_EQ(graphics.PixelAt(5, 5), 0xFF00FF00u);    // background not redrawn there
  EXPECT_EQ(graphics.PixelAt(19, 25), 0xFF00FF00u);
}

TEST_F(EditorTest, ImagesAreLoadedOncePerIdAndAMissingOneIsReportedOnce) {
  EditorPlug plug;
  MemoryGraphics first(&plug, 10, 10), second(&plug, 10, 10);
  first.images[401] = [] { return MakeCoordinateStrip(10, 100); };
  second.images[401] = first.images[401];
  const FrameStrip* a = first.LoadFrameStrip(401, "k.png", 10, false);
  const FrameStrip* b = second.LoadFrameStrip(401, "k.png", 5, false);
  EXPECT_EQ(first.imageLoads + second.imageLoads, 1);
  EXPECT_EQ(a->bitmap, b->bitmap);  // two strips over one bitmap, each with its own frame count
  EXPECT_NE(a, b);
  EXPECT_EQ(a->FrameHeight(), 10);
  EXPECT_EQ(b->FrameHeight(), 20);
  EXPECT_EQ(graphics_cache::StripCount(), 2);

  testing::internal::CaptureStderr();
  const FrameStrip* missing = first.LoadFrameStrip(499, "gone.png", 2, false);
  const FrameStrip* again = second.LoadFrameStrip(499, "gone.png", 2, false);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(missing->bitmap, nullptr);
  EXPECT_EQ(again->bitmap, nullptr);
  EXPECT_NE(report.find("499"), std::string::npos);
  EXPECT_EQ(report.find("499"), report.rfind("499")) << report;

  // A control over a missing image keeps its place and draws nothing, without failing.
  auto* picture = new IBitmapControl(&plug, 3, 3, -1, missing, 0);
  auto* knob = new IKnobMultiControl(&plug, 3, 3, -1, missing, kKnobVertical, 4.0);
  first.AppendControl(picture);
  first.AppendControl(knob);
  first.PrepareBackBuffer();
  first.Fill(0xFF123456);
  EXPECT_TRUE(first.RedrawArea({0, 0, 10, 10}));
  EXPECT_EQ(first.PixelAt(3, 3), 0xFF123456u);
  EXPECT_FALSE(picture->HitTest(3, 3));

  // Unloading empties the caches; the next load decodes again.
  ReleaseEditorCaches();
  EXPECT_EQ(graphics_cache::ImageCount(), 0);
  EXPECT_EQ(graphics_cache::StripCount(), 0);
  first.LoadFrameStrip(401, "k.png", 10, false);
  EXPECT_EQ(first.imageLoads, 2 + 1);  // 401 and 499 before, 401 again now
}

TEST_F(EditorTest, FontsAreMadeOncePerSizeOrientationStyleAndFace) {
  EditorPlug plug;
  MemoryGraphics graphics(&plug, 120, 40);
  graphics.PrepareBackBuffer();
  graphics.Fill(0xFFFFFFFF);
  TextStyle one, two, bold;
  bold.style = kTextBold;
  EXPECT_TRUE(graphics.DrawStyledText(one, "v1.0.1", {0, 0, 120, 20}));
  EXPECT_TRUE(graphics.DrawStyledText(two, "v1.0.1", {0, 20, 120, 40}));
  EXPECT_EQ(graphics_cache::FontCount(), 1);
  EXPECT_EQ(one.cachedFont, two.cachedFont);
  EXPECT_TRUE(graphics.DrawStyledText(bold, "x", {0, 0, 120, 20}));
  EXPECT_EQ(graphics_cache::FontCount(), 2);
  // Ink landed in the first rectangle (centred, so around the middle column).
  int inked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 40; x < 80; ++x) inked += graphics.PixelAt(x, y) != 0xFFFFFFFFu;
  EXPECT_GT(inked, 10);
  // An empty text draws nothing and succeeds.
  EXPECT_TRUE(graphics.DrawStyledText(one, "", {0, 0, 10, 10}));

  // Measuring fits the rectangle to the text: centred about the old centre, same top.
  ControlRect rect{0, 10, 120, 30};
  ASSERT_TRUE(graphics.MeasureStyledText(one, "v1.0.1", rect));
  EXPECT_GT(rect.Width(), 10);
  EXPECT_LT(rect.Width(), 120);
  EXPECT_NEAR((rect.left + rect.right) / 2.0, 60.0, 1.0);
  EXPECT_EQ(rect.top, 10);
  EXPECT_GT(rect.Height(), 5);
}

TEST_F(EditorTest, SizeChangeReplacesTheBackBufferAndTellsThePlugin) {
  EditorPlug plug;
  MemoryGraphics graphics(&plug, 10, 10);
  graphics.PrepareBackBuffer();
  graphics.ChangeSize(30, 20);
  EXPECT_EQ(graphics.BackBuffer()->Width(), 30);
  EXPECT_EQ(graphics.BackBuffer()->Height(), 20);
  EXPECT_EQ(plug.resized, (std::vector<std::pair<int32_t, int32_t>>{{30, 20}}));
}

namespace {

// Records what the plug-in base has done by the time it attaches or deletes the layer.
struct LayerLog {
  bool attachedWithBackBuffer = false;
  double valueAtAttach = -1.0;
  bool editorGoneAtDelete = false;
  bool paramsGoneAtDelete = false;
};

class RecordingLayer : public DrawingLayer {
 public:
  RecordingLayer(IPlugBase* plugin, LayerLog* log) : plugin(plugin), log(log) {}
  ~RecordingLayer() override {
    log->editorGoneAtDelete = plugin->Editor() == nullptr;
    log->paramsGoneAtDelete = plugin->ParamCount() == 0;
  }
  void Attach(IGraphics& editor) override {
    log->attachedWithBackBuffer = editor.BackBufferPixels() != nullptr;
    log->valueAtAttach = editor.ControlAt(0)->Value();
  }
  void Rebuild(IGraphics&) override {}

 private:
  IPlugBase* plugin;
  LayerLog* log;
};

class LayeredPlug : public EditorPlug {
 public:
  explicit LayeredPlug(LayerLog* log) { drawingLayer = new RecordingLayer(this, log); }
};

// Notes how many parameters the plug-in still has when the control goes.
class DestructionProbe : public ProbeControl {
 public:
  DestructionProbe(IPlugBase* plugin, int32_t* paramsAtDelete)
      : ProbeControl(plugin, {0, 0, 1, 1}, 0), out(paramsAtDelete) {}
  ~DestructionProbe() override { *out = plugin->ParamCount(); }

 private:
  int32_t* out;
};

}  // namespace

TEST_F(EditorTest, AttachingPreparesPushesAndHandsTheEditorToTheLayerAndDestructionKeepsTheOrder) {
  LayerLog log;
  int32_t paramsAtDelete = -1;
  {
    LayeredPlug plug(&log);
    plug.ParamAt(0)->SetValue(40.0);
    auto* graphics = new MemoryGraphics(&plug, 20, 20);
    auto* probe = new DestructionProbe(&plug, &paramsAtDelete);
    graphics->AppendControl(probe);
    plug.AttachEditor(graphics);
    EXPECT_EQ(plug.Editor(), graphics);
    EXPECT_TRUE(log.attachedWithBackBuffer);
    EXPECT_EQ(log.valueAtAttach, 0.4);
    EXPECT_EQ(probe->DefaultValue(), 0.4);

    // Plain values from the plug-in are normalised on the way.
    plug.ParamAt(0)->SetValue(80.0);
    plug.PushValuesToEditor();
    EXPECT_EQ(probe->Value(), 0.8);
    plug.PushParamToEditor(0, 0.1, true);
    EXPECT_EQ(probe->Value(), 0.1);
    plug.ApplyToEditorControl(0, 0.6);
    EXPECT_EQ(probe->Value(), 0.6);
    plug.ApplyToEditorControl(5, 0.6);  // no such control: nothing
    plug.ApplyToEditorControl(-1, 0.6);
    EXPECT_TRUE(plug.reports.empty());
  }
  EXPECT_EQ(paramsAtDelete, 4);  // the editor went before the parameters
  EXPECT_TRUE(log.editorGoneAtDelete);
  EXPECT_TRUE(log.paramsGoneAtDelete);  // and the layer after them
}

TEST_F(EditorTest, NullEditorAttachIsIgnoredAndPushesWithoutEditorDoNothing) {
  EditorPlug plug;
  plug.AttachEditor(nullptr);
  EXPECT_EQ(plug.Editor(), nullptr);
  plug.PushValuesToEditor();
  plug.PushParamToEditor(0, 0.5, true);
  plug.ApplyToEditorControl(0, 0.5);
}

namespace {

// A 200 x 200 editor with two film-strip knobs on parameter 1, not yet attached to the plug-in.
struct TwoKnobs {
  MemoryGraphics* graphics;
  IKnobMultiControl* first;
  IKnobMultiControl* second;
};

TwoKnobs TwoKnobsOnParameterOne(EditorPlug& plug) {
  auto* graphics = new MemoryGraphics(&plug, 200, 200);
  graphics->images[501] = [] { return MakeCoordinateStrip(50, 5000); };
  const FrameStrip* strip = graphics->LoadFrameStrip(501, "k.png", 100, false);
  auto* first = new IKnobMultiControl(&plug, 0, 0, 1, strip, kKnobVertical, 4.0);
  auto* second = new IKnobMultiControl(&plug, 100, 100, 1, strip, kKnobVertical, 4.0);
  graphics->AppendControl(first);
  graphics->AppendControl(second);
  return {graphics, first, second};
}

}  // namespace

// The host's parameter thread pushes values into the controls under the plug-in's lock while the window
// thread drags, collects and redraws without one. Run under ThreadSanitizer; every value the window sees is
// one that some thread wrote, and the last change is always drawn.
TEST_F(EditorTest, HostPushesAndWindowDrawingMeetWithoutRaces) {
  EditorPlug plug;
  auto [graphics, knob, follower] = TwoKnobsOnParameterOne(plug);
  plug.AttachEditor(graphics);

  std::atomic<bool> stop{false};
  std::thread host([&] {
    for (int i = 0; !stop.load(); ++i) {
      IPlugLockGuard guard(plug);
      plug.ParamAt(1)->SetFromNormalised((i % 100) / 100.0);
      plug.PushParamToEditor(1, (i % 100) / 100.0, true);
    }
  });
  for (int i = 0; i < 2000; ++i) {
    graphics->DispatchMouseDown(10, 10, Left());
    graphics->DispatchMouseDrag(10, 10 - (i % 7), Left());
    graphics->DispatchMouseUp(10, 10 - (i % 7), Left());
    ControlRect area;
    if (graphics->CollectDirtyArea(area)) graphics->RedrawArea(area);
    const double v = knob->Value();
    EXPECT_TRUE(v >= 0.0 && v <= 1.0) << v;
  }
  stop = true;
  host.join();
  // A last host value, after the threads are done, still reaches the screen within two passes.
  plug.PushParamToEditor(1, 0.37, true);
  ControlRect area;
  ASSERT_TRUE(graphics->CollectDirtyArea(area));
  graphics->RedrawArea(area);
  EXPECT_EQ(knob->CurrentFrame(), 38);
  EXPECT_EQ(graphics->PixelAt(0, 0), MakePixel((37 * 50) & 0xFF, (37 * 50) >> 8, 0, 255));
}

// The last value the host sends wins against a window that opens (marking everything dirty) and redraws at
// the same moment: neither the knob nor the second knob on its parameter may end on an older value. Before,
// the window thread stored back (and passed on) the value it had read a moment earlier. Run under
// ThreadSanitizer as well.
TEST_F(EditorTest, TheHostsLastValueWinsAgainstOpeningAndRedrawing) {
  EditorPlug plug;
  auto [graphics, knob, follower] = TwoKnobsOnParameterOne(plug);
  plug.AttachEditor(graphics);
  int stale = 0;
  for (int trial = 0; trial < 1000; ++trial) {
    const double last = (trial % 97) / 100.0;
    std::atomic<bool> done{false};
    std::thread host([&] {
      for (int i = 0; i < 20; ++i) {
        const double v = i == 19 ? last : (i * 7 % 100) / 100.0;
        IPlugLockGuard guard(plug);
        plug.ParamAt(1)->SetFromNormalised(v);
        plug.PushParamToEditor(1, v, true);
      }
      done = true;
    });
    while (!done.load()) {
      graphics->MarkAllDirty();
      ControlRect area;
      if (graphics->CollectDirtyArea(area)) graphics->RedrawArea(area);
    }
    host.join();
    if (knob->Value() != last || follower->Value() != last) ++stale;
  }
  EXPECT_EQ(stale, 0);
  EXPECT_TRUE(plug.reports.empty());  // nothing of this was a gesture
}

// Two controls on one parameter whose ranges do not overlap: each change settles after one pass instead of
// bouncing between them without end (which overflowed the stack), and each shows its nearest position.
TEST_F(EditorTest, ControlsWithDisagreeingRangesSettleAfterOnePass) {
  EditorPlug plug;
  auto [graphics, low, high] = TwoKnobsOnParameterOne(plug);
  low->SetClampRange(0.0, 0.5);
  high->SetClampRange(0.6, 1.0);
  plug.AttachEditor(graphics);
  for (const double v : {0.3, 0.9, 0.55}) {
    plug.PushParamToEditor(1, v, true);
    EXPECT_EQ(low->Value(), std::min(v, 0.5)) << v;
    EXPECT_EQ(high->Value(), std::max(v, 0.6)) << v;
  }
  low->ApplyUserValue(0.8);
  EXPECT_EQ(low->Value(), 0.5);
  EXPECT_EQ(high->Value(), 0.6);
}

namespace {

// A host view that reports its own modifier bits and may claim parameter clicks.
class FakeHostView : public IHostView {
 public:
  int32_t GetModifiers(uint32_t* modifiers) const override {
    *modifiers = 0x100;
    return 0;
  }
  int32_t SetViewSize(float, float) override { return 0; }
  int32_t ParameterMouseDown(const char* id, uint32_t modifiers) override {
    offered.push_back(std::string(id) + ":" + std::to_string(modifiers));
    return answer;
  }

  std::vector<std::string> offered;
  int32_t answer = 1;
};

}  // namespace

TEST_F(EditorTest, WithAHostViewParameterClicksAreOfferedToTheHostFirst) {
  Stack s;
  FakeHostView host;
  s.graphics.SetHostView(&host);
  s.Clean();
  MouseMods mods = Left();
  mods.shift = true;
  mods.right = true;
  mods.alt = true;

  // Not claimed: the control gets the press inside the edit brackets.
  s.graphics.DispatchMouseDown(20, 20, mods);
  EXPECT_EQ(host.offered, (std::vector<std::string>{"1:" + std::to_string(0x100 | 1 | 4 | 16)}));
  EXPECT_EQ(s.lower->events, (std::vector<std::string>{"down:20:20"}));
  s.graphics.DispatchMouseUp(20, 20, Left());
  EXPECT_EQ(s.plug.edits, (std::vector<std::string>{"begin:0", "end:0"}));

  // Claimed: the control keeps the capture but sees no press and no edit begins.
  s.Clean();
  s.plug.edits.clear();
  host.answer = 0;
  mods = Left();
  mods.control = true;
  s.graphics.DispatchMouseDown(40, 40, mods);
  EXPECT_EQ(host.offered.back(), "2:" + std::to_string(0x100 | 8));
  EXPECT_TRUE(s.upper->events.empty());
  EXPECT_EQ(s.graphics.CaptureIndex(), 2);
  EXPECT_TRUE(s.plug.edits.empty());

  // A control without a parameter is never offered.
  s.Clean();
  host.offered.clear();
  s.graphics.DispatchMouseUp(40, 40, Left());
  EXPECT_TRUE(s.plug.edits.empty());  // no edit began, so the release ends none
  s.graphics.DispatchMouseDown(90, 5, Left());
  EXPECT_TRUE(host.offered.empty());
  EXPECT_EQ(s.background->events, (std::vector<std::string>{"down:90:5"}));
  s.graphics.SetHostView(nullptr);
}
