// The editor window on the headless display: input posted to the view reaches the controls as the window
// messages would bring it, the timer redraws only what changed, keys nobody takes reach the host's window,
// and windows share their class.
#include <algorithm>
#include <atomic>
#include <thread>

#include "editor/igraphics_win.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/headless_view.h"

namespace {

constexpr int32_t kWidth = 120;
constexpr int32_t kHeight = 100;

struct HostKey {
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

intptr_t RecordHostMessage(void* context, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  static_cast<std::vector<HostKey>*>(context)->push_back({message, wParam, lParam});
  return 0;
}

OrvoNativeView MakeView(int32_t screenX, int32_t screenY, std::vector<HostKey>* hostKeys = nullptr) {
  OrvoNativeView view = MakeHeadlessView(300, 200, screenX, screenY);
  if (hostKeys != nullptr) {
    view.hostMessage = &RecordHostMessage;
    view.hostContext = hostKeys;
  }
  return view;
}

// An editor of 120 x 100: a solid background, a knob (frames from a coordinate strip) on parameter 0 at
// (10, 10), and a probe on parameter 1 at (60, 10, 110, 60) that records its events.
struct WindowRig {
  EditorPlug plug;
  IGraphicsWin* graphics;
  IKnobMultiControl* knob;
  ProbeControl* probe;

  explicit WindowRig(int32_t fps = 0) : graphics(new IGraphicsWin(&plug, kWidth, kHeight, fps)) {
    // Images come from the caches; the tests put them there, as a decoded resource would be.
    graphics_cache::AddImage(601, std::unique_ptr<LICE_IBitmap>(MakeSolidStrip(kWidth, kHeight, 0xFF204060)));
    graphics_cache::AddImage(602, std::unique_ptr<LICE_IBitmap>(MakeCoordinateStrip(40, 4000)));
    graphics->InstallBackground(601, "bkg.png");
    knob = new IKnobMultiControl(&plug, 10, 10, 0, graphics->LoadFrameStrip(602, "knob.png", 100, false),
                                 kKnobVertical, 4.0);
    graphics->AppendControl(knob);
    probe = new ProbeControl(&plug, {60, 10, 110, 60}, 1);
    graphics->AppendControl(probe);
    plug.AttachEditor(graphics);
  }
};

// The presented pixels of a view, 0x00RRGGBB.
std::vector<uint32_t> Presented(const OrvoNativeView& view) {
  std::vector<uint32_t> pixels(static_cast<size_t>(view.width * view.height));
  view.driver->ReadPixels(view.driverContext, pixels.data(), view.width, view.height, view.width);
  return pixels;
}

// Colour only: what the display keeps in the top byte is not part of the picture.
uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
  return pixels[static_cast<size_t>(y * 300 + x)] & 0xFFFFFFu;
}

class EditorWindowTest : public EditorTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(IGraphicsWin::OpenWindowCount(), 0);
    EditorTest::TearDown();
  }
};

}  // namespace

TEST_F(EditorWindowTest, FirstTickPaintsTheWholeEditorAndLaterTicksOnlyWhatChanged) {
  WindowRig rig;
  OrvoNativeView view = MakeView(0, 0);
  ASSERT_NE(rig.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&view)), nullptr);
  ASSERT_NE(view.driver, nullptr);
  view.driver->Advance(view.driverContext, 16);
  std::vector<uint32_t> shown = Presented(view);
  EXPECT_EQ(At(shown, 5, 5), 0x204060u);
  EXPECT_EQ(At(shown, 10, 10), 0u);         // knob frame 1, row 0, column 0
  EXPECT_EQ(At(shown, 22, 49), 0x27000Cu);  // strip row 39, column 12
  EXPECT_EQ(At(shown, 200, 50), 0u);        // outside the editor

  // Scribble over the back buffer everywhere; a host change of parameter 0 must bring only the knob's
  // rectangle to the screen.
  view.driver->Advance(view.driverContext, 16);  // the pass after a change draws it once more
  LICE_SysBitmap* back = rig.graphics->BackBuffer();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) back->Pixels()[y * back->RowStride() + x] = 0xFFFFFFFF;
  rig.plug.PushParamToEditor(0, 1.0, true);
  view.driver->Advance(view.driverContext, 16);
  shown = Presented(view);
  const int lastFrameRow = 40 * 99;
  EXPECT_EQ(At(shown, 10, 10), static_cast<uint32_t>((lastFrameRow & 0xFF) << 16 | (lastFrameRow >> 8) << 8));
  EXPECT_EQ(At(shown, 5, 5), 0x204060u);  // outside the knob: still the first paint
  EXPECT_EQ(At(shown, 80, 30), 0x204060u);
  rig.graphics->CloseEditorWindow();
  EXPECT_EQ(view.driver, nullptr);
}

TEST_F(EditorWindowTest, TheRedrawTimerRunsAtTheEditorsRate) {
  // Opening invalidates the window, so the first paint comes without the timer; every tick after it draws
  // what is dirty (after opening: everything, twice).
  struct Case {
    int32_t fps;
    uint32_t quietMs;  // a step that stays just short of the first tick
  };
  for (const Case& c : {Case{0, 15}, Case{60, 15}, Case{30, 32}, Case{7, 141}}) {
    SCOPED_TRACE(c.fps);
    WindowRig rig(c.fps);
    OrvoNativeView view = MakeView(0, 0);
    ASSERT_NE(rig.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&view)), nullptr);
    view.driver->Advance(view.driverContext, c.quietMs);
    EXPECT_EQ(rig.probe->renders, 1);
    view.driver->Advance(view.driverContext, 1);
    EXPECT_EQ(rig.probe->renders, 2);
    rig.graphics->CloseEditorWindow();
  }
}

// Two editors with different rates opening over and over on two threads: each window's timer keeps its
// own editor's rate (before, the rate went through one process-wide value that the other thread could
// overwrite between storing and reading it).
TEST_F(EditorWindowTest, EditorsOpeningOnTwoThreadsKeepTheirOwnRates) {
  std::atomic<int> wrongRates{0};
  auto openAndTime = [&](WindowRig* rig, uint32_t quietMs) {
    for (int round = 0; round < 3000; ++round) {
      OrvoNativeView view = MakeView(0, 0);
      if (rig->graphics->OpenEditorWindow(reinterpret_cast<HWND>(&view)) == nullptr) {
        ++wrongRates;
        return;
      }
      const int32_t before = rig->probe->renders;
      view.driver->Advance(view.driverContext, quietMs);  // the first paint, no tick yet
      view.driver->Advance(view.driverContext, 1);        // the first tick
      if (rig->probe->renders - before != 2) ++wrongRates;
      rig->graphics->CloseEditorWindow();
    }
  };
  WindowRig fast(60), slow(7);
  std::thread other(openAndTime, &slow, 141);
  openAndTime(&fast, 15);
  other.join();
  EXPECT_EQ(wrongRates.load(), 0);
}

TEST_F(EditorWindowTest, KeysAreMappedAndThoseNoControlTakesReachTheHostWindow) {
  WindowRig rig;
  std::vector<HostKey> hostKeys;
  OrvoNativeView view = MakeView(0, 0, &hostKeys);
  ASSERT_NE(rig.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&view)), nullptr);
  view.driver->MouseMove(view.driverContext, 80, 30);  // over the probe
  struct Case {
    uint32_t virtualKey;
    int32_t code;  // -1: not mapped
  };
  const Case cases[] = {
      {VK_SPACE, 0}, {VK_UP, 1}, {VK_DOWN, 2}, {VK_LEFT, 3}, {VK_RIGHT, 4},   {'0', 5},
      {'9', 14},     {'A', 15},  {'Z', 40},    {VK_F1, -1},  {VK_RETURN, -1}, {VK_ESCAPE, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.virtualKey);
    EXPECT_EQ(KeyCodeForVirtualKey(c.virtualKey), c.code);
    rig.probe->events.clear();
    hostKeys.clear();
    view.driver->Key(view.driverContext, c.virtualKey, 1);
    view.driver->Key(view.driverContext, c.virtualKey, 0);
    if (c.code >= 0) {
      EXPECT_EQ(rig.probe->events, (std::vector<std::string>{"key:" + std::to_string(c.code)}));
      // Taken: only the release goes on to the host.
      ASSERT_EQ(hostKeys.size(), 1u);
      EXPECT_EQ(hostKeys[0].message, static_cast<uint32_t>(WM_KEYUP));
    } else {
      EXPECT_TRUE(rig.probe->events.empty());
      ASSERT_EQ(hostKeys.size(), 2u);
      EXPECT_EQ(hostKeys[0].message, static_cast<uint32_t>(WM_KEYDOWN));
      EXPECT_EQ(hostKeys[0].wParam, c.virtualKey);
      EXPECT_EQ(hostKeys[0].lParam, 1);
      EXPECT_EQ(hostKeys[1].message, static_cast<uint32_t>(WM_KEYUP));
    }
  }
  // A mapped key the control refuses, and any key over the background, reach the host as well.
  rig.probe->takesKeys = false;
  hostKeys.clear();
  view.driver->Key(view.driverContext, 'Q', 1);
  view.driver->MouseMove(view.driverContext, 5, 90);
  view.driver->Key(view.driverContext, VK_SPACE, 1);
  ASSERT_EQ(hostKeys.size(), 2u);
  EXPECT_EQ(hostKeys[0].wParam, static_cast<uintptr_t>('Q'));
  EXPECT_EQ(hostKeys[1].wParam, static_cast<uintptr_t>(VK_SPACE));
  rig.graphics->CloseEditorWindow();
}

TEST_F(EditorWindowTest, WheelCountsWholeNotchesAtTheCursor) {
  WindowRig rig;
  OrvoNativeView view = MakeView(40, 30);
  ASSERT_NE(rig.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&view)), nullptr);
  const std::pair<int32_t, int32_t> cases[] = {{120, 1}, {60, 0}, {-240, -2}, {-119, 0}, {360, 3}};
  for (auto [delta, notches] : cases) {
    rig.probe->events.clear();
    view.driver->MouseMove(view.driverContext, 70, 20);
    view.driver->Wheel(view.driverContext, 70, 20, delta);
    EXPECT_EQ(rig.probe->events, (std::vector<std::string>{"wheel:" + std::to_string(notches)})) << delta;
  }
  // Over the knob: 3 notches of 0.01 from its value at attach (parameter 0 at 0).
  view.driver->MouseMove(view.driverContext, 20, 20);
  view.driver->Wheel(view.driverContext, 20, 20, 360);
  EXPECT_NEAR(rig.knob->Value(), 0.03, 1e-12);
  rig.graphics->CloseEditorWindow();
}

TEST_F(EditorWindowTest, APressCapturesTheMouseAcrossTheWindowEdgeUntilTheRelease) {
  WindowRig rig;
  OrvoNativeView view = MakeView(0, 0);
  ASSERT_NE(rig.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&view)), nullptr);
  view.driver->MouseMove(view.driverContext, 20, 45);
  view.driver->MouseButton(view.driverContext, ORVO_BUTTON_LEFT, 1, 20, 45);
  view.driver->MouseMove(view.driverContext, 20, 25);    // 20 up, inside
  view.driver->MouseMove(view.driverContext, 250, -45);  // far outside the editor and the view
  view.driver->MouseButton(view.driverContext, ORVO_BUTTON_LEFT, 0, 250, -45);
  view.driver->MouseMove(view.driverContext, 250, -80);  // after the release: no drag
  // 90 pixels up over a knob 40 pixels high at gearing 4.
  EXPECT_NEAR(rig.knob->Value(), 90.0 / 40.0 / 4.0, 1e-12);
  EXPECT_EQ(rig.plug.edits, (std::vector<std::string>{"begin:0", "end:0"}));
  EXPECT_EQ(GetCapture(), nullptr);

  // The probe sees the drags outside in window coordinates.
  view.driver->MouseButton(view.driverContext, ORVO_BUTTON_LEFT, 1, 70, 20);
  view.driver->MouseMove(view.driverContext, -5, 130);
  view.driver->MouseButton(view.driverContext, ORVO_BUTTON_LEFT, 0, -5, 130);
  EXPECT_EQ(rig.probe->events, (std::vector<std::string>{"down:70:20", "drag:-5:130:-75:110", "up:-5:130"}));
  rig.graphics->CloseEditorWindow();
}

TEST_F(EditorWindowTest, ADoubleClickArrivesAsPressReleaseDoubleClickRelease) {
  WindowRig rig;
  OrvoNativeView view = MakeView(0, 0);
  ASSERT_NE(rig.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&view)), nullptr);
  for (int down : {1, 0, 1, 0}) view.driver->MouseButton(view.driverContext, ORVO_BUTTON_LEFT, down, 80, 30);
  EXPECT_EQ(rig.probe->events, (std::vector<std::string>{"down:80:30", "up:80:30", "dbl:80:30", "up:80:30"}));
  // Only the press began an edit, so only its release ends one.
  EXPECT_EQ(rig.plug.edits, (std::vector<std::string>{"begin:1", "end:1"}));

  // On the knob the double click restores the value parameter 0 had at attach.
  rig.plug.PushParamToEditor(0, 0.6, true);
  view.driver->Advance(view.driverContext, 1000);  // well past the double-click time
  for (int down : {1, 0, 1, 0}) view.driver->MouseButton(view.driverContext, ORVO_BUTTON_LEFT, down, 20, 20);
  EXPECT_EQ(rig.knob->Value(), 0.0);
  EXPECT_EQ(rig.plug.reports.back().normalised, 0.0);
  rig.graphics->CloseEditorWindow();
}

// A window that goes in the middle of a drag takes the press with it: the host hears the edit end, and
// the next window starts without a captured control, so the wheel turns what is under the mouse.
TEST_F(EditorWindowTest, ClosingInTheMiddleOfADragEndsTheGesture) {
  WindowRig rig;
  OrvoNativeView view = MakeView(0, 0);
  ASSERT_NE(rig.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&view)), nullptr);
  view.driver->MouseButton(view.driverContext, ORVO_BUTTON_LEFT, 1, 20, 45);
  view.driver->MouseMove(view.driverContext, 20, 25);
  const double dragged = rig.knob->Value();
  rig.graphics->CloseEditorWindow();
  EXPECT_EQ(rig.plug.edits, (std::vector<std::string>{"begin:0", "end:0"}));
  EXPECT_EQ(rig.graphics->CaptureIndex(), -1);

  OrvoNativeView again = MakeView(0, 0);
  ASSERT_NE(rig.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&again)), nullptr);
  again.driver->MouseMove(again.driverContext, 70, 20);
  again.driver->Wheel(again.driverContext, 70, 20, 240);
  EXPECT_EQ(rig.knob->Value(), dragged);
  EXPECT_EQ(rig.probe->events, (std::vector<std::string>{"wheel:2"}));
  rig.graphics->CloseEditorWindow();
  EXPECT_EQ(rig.plug.edits.size(), 2u);
}

TEST_F(EditorWindowTest, TwoEditorsShareTheWindowClassUntilTheLastCloses) {
  WindowRig first, second;
  OrvoNativeView viewA = MakeView(0, 0), viewB = MakeView(500, 0);
  ASSERT_NE(first.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&viewA)), nullptr);
  ASSERT_NE(second.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&viewB)), nullptr);
  EXPECT_EQ(IGraphicsWin::OpenWindowCount(), 2);
  first.graphics->CloseEditorWindow();
  EXPECT_EQ(IGraphicsWin::OpenWindowCount(), 1);
  // The class is still there: a second registration under its name is refused.
  WNDCLASSA probe{};
  probe.lpfnWndProc = DefWindowProcA;
  probe.lpszClassName = "IPlugWndClass";
  EXPECT_EQ(RegisterClassA(&probe), 0);
  // And the open editor still ticks and paints.
  second.plug.PushParamToEditor(0, 1.0, true);
  viewB.driver->Advance(viewB.driverContext, 16);
  EXPECT_NE(At(Presented(viewB), 10, 10), 0u);
  second.graphics->CloseEditorWindow();
  EXPECT_FALSE(UnregisterClassA("IPlugWndClass", nullptr));  // gone with the last window
}

TEST_F(EditorWindowTest, ReopeningInAnotherParentKeepsThePositionInsideTheParentAndTheSize) {
  WindowRig rig;
  OrvoNativeView first = MakeView(0, 0), second = MakeView(700, 400);
  HWND a = rig.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&first));
  ASSERT_NE(a, nullptr);
  HWND b = rig.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&second));
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(first.driver, nullptr);
  EXPECT_EQ(IGraphicsWin::OpenWindowCount(), 1);
  EXPECT_EQ(rig.graphics->ParentWindow(), reinterpret_cast<HWND>(&second));
  RECT window{}, parent{};
  ASSERT_TRUE(GetWindowRect(b, &window));
  ASSERT_TRUE(GetWindowRect(reinterpret_cast<HWND>(&second), &parent));
  EXPECT_EQ(window.left - parent.left, 0);
  EXPECT_EQ(window.top - parent.top, 0);
  EXPECT_EQ(window.right - window.left, kWidth);
  EXPECT_EQ(window.bottom - window.top, kHeight);
  // Input reaches the editor in its new place.
  second.driver->MouseButton(second.driverContext, ORVO_BUTTON_LEFT, 1, 70, 20);
  EXPECT_EQ(rig.probe->events, (std::vector<std::string>{"down:70:20"}));
  rig.graphics->CloseEditorWindow();
}

TEST_F(EditorWindowTest, AFailedOpenLeavesNoWindowAndNoClassBehind) {
  WindowRig rig;
  OrvoNativeView bad = MakeView(0, 0);
  bad.magic = 0;  // not a view: creation fails
  testing::internal::CaptureStderr();
  EXPECT_EQ(rig.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&bad)), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(rig.graphics->HasOpenWindow());
  EXPECT_EQ(IGraphicsWin::OpenWindowCount(), 0);
  EXPECT_FALSE(UnregisterClassA("IPlugWndClass", nullptr));
  rig.graphics->CloseEditorWindow();  // harmless
}

TEST_F(EditorWindowTest, ResourceImagesNeedAPngName) {
  EditorPlug plug;
  IGraphicsWin graphics(&plug, 10, 10, 0);
  EXPECT_EQ(graphics.LoadResourceBitmap(100, "resources/img/bkg.bmp"), nullptr);
  EXPECT_EQ(graphics.LoadResourceBitmap(100, "png"), nullptr);
  EXPECT_EQ(graphics.LoadResourceBitmap(12345, "missing.PNG"), nullptr);  // right name, no such resource
  EXPECT_STREQ(graphics.BackendName(), "Windows GDI");
}

// Opening and closing the editor 1,000 times while one thread renders and another automates parameters,
// as a host does. Run under ASan (no leak) and ThreadSanitizer (no race).
TEST_F(EditorWindowTest, ThousandOpenCloseCyclesWhileTheHostRendersAndAutomates) {
  WindowRig rig;
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<double> left(64, 0.25), right(64, -0.25), outLeft(64), outRight(64);
    double* in[] = {left.data(), right.data()};
    double* out[] = {outLeft.data(), outRight.data()};
    while (!stop.load()) {
      IPlugLockGuard guard(rig.plug);
      rig.plug.ProcessAudio(in, out, 64);
    }
  });
  std::thread automation([&] {
    for (int i = 0; !stop.load(); ++i) {
      IPlugLockGuard guard(rig.plug);
      const double position = (i % 101) / 100.0;
      rig.plug.ParamAt(i % 2)->SetFromNormalised(position);
      rig.plug.PushParamToEditor(i % 2, position, true);
    }
  });
  OrvoNativeView view = MakeView(0, 0);
  for (int cycle = 0; cycle < 1000; ++cycle) {
    ASSERT_NE(rig.graphics->OpenEditorWindow(reinterpret_cast<HWND>(&view)), nullptr) << cycle;
    view.driver->Advance(view.driverContext, 16);
    view.driver->MouseButton(view.driverContext, ORVO_BUTTON_LEFT, 1, 20, 40);
    view.driver->MouseMove(view.driverContext, 20, 35 + cycle % 10);
    view.driver->MouseButton(view.driverContext, ORVO_BUTTON_LEFT, 0, 20, 35 + cycle % 10);
    view.driver->Advance(view.driverContext, 16);
    rig.graphics->CloseEditorWindow();
  }
  stop = true;
  audio.join();
  automation.join();
  EXPECT_EQ(view.driver, nullptr);
  const double v = rig.knob->Value();
  EXPECT_TRUE(v >= 0.0 && v <= 1.0);
}
