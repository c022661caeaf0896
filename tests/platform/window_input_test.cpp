// Posted pointer and key input on a headless view reaches the toy window procedure as the platform's
// messages: presses, drags under capture, double clicks, wheel notches, keys and leaving.
#include "tests/platform/window_test_support.h"

using namespace window_test;

namespace {

class WindowInput : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    // The window covers view x 10..110 and y 20..100, so a view point maps to client coordinates
    // by subtracting (10, 20).
    window = Open(10, 20, 100, 80);
    ASSERT_NE(window, nullptr);
    Driver().Pump(Ctx());  // the first paint
    // Clearing here drops the creation and first paint messages, so each test sees only what its
    // own input produced.
    recorder.messages.clear();
  }
  // State 1 presses the button and state 0 releases it. Both take view coordinates.
  void Press(int button, int x, int y) { Driver().MouseButton(Ctx(), button, 1, x, y); }
  void Release(int button, int x, int y) { Driver().MouseButton(Ctx(), button, 0, x, y); }
  HWND window = nullptr;
};

TEST_F(WindowInput, DragKeepsArrivingOutsideTheWindowWhileCaptured) {
  // View (50, 50) is client (40, 30).
  Press(ORVO_BUTTON_LEFT, 50, 50);
  Driver().MouseMove(Ctx(), 150, 120);  // outside the window (10..110, 20..100)
  Driver().MouseMove(Ctx(), -5, 130);
  // This is client (150, 120). The release can reach the window only because the press set
  // capture.
  Release(ORVO_BUTTON_LEFT, 160, 140);

  EXPECT_EQ(recorder.Kinds(),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONUP, WM_MOUSELEAVE}));
  const auto& m = recorder.messages;
  EXPECT_EQ(m[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_EQ(GET_X_LPARAM(m[0].lParam), 40);
  EXPECT_EQ(GET_Y_LPARAM(m[0].lParam), 30);
  EXPECT_EQ(m[1].wParam, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_EQ(GET_X_LPARAM(m[1].lParam), 140);
  EXPECT_EQ(GET_Y_LPARAM(m[1].lParam), 100);
  // Negative client coordinates survive as signed words.
  EXPECT_EQ(GET_X_LPARAM(m[2].lParam), -15);
  // Nothing is held after the release, so no MK_ flag is set.
  EXPECT_EQ(m[3].wParam, 0u);
  EXPECT_EQ(GET_X_LPARAM(m[3].lParam), 150);
  for (const Received& r : m) EXPECT_EQ(r.window, window);
  // ToyProc's ReleaseCapture on WM_LBUTTONUP has cleared it.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowInput, WithoutCaptureMovesOutsideTheWindowAreNotDelivered) {
  // ToyProc then never calls SetCapture, so delivery follows the pointer alone.
  recorder.capture = false;
  Press(ORVO_BUTTON_RIGHT, 50, 50);
  Driver().MouseMove(Ctx(), 150, 120);
  Release(ORVO_BUTTON_RIGHT, 150, 120);
  // Both the move and the release at client (140, 100) fall outside the window. Only the press and
  // the leave arrive.
  EXPECT_EQ(recorder.Kinds(), (std::vector<UINT>{WM_RBUTTONDOWN, WM_MOUSELEAVE}));
  EXPECT_EQ(recorder.messages[0].wParam, static_cast<WPARAM>(MK_RBUTTON));
}

TEST_F(WindowInput, DoubleClicksFollowTimeDistanceAndClassStyle) {
  struct Case {
    const char* name;
    const char* windowClass;
    int button;
    uint32_t pause;  // ms between the clicks
    int dx;          // how far the second press moves
    std::vector<UINT> expected;
  };
  // The cases bracket both limits: a 100 ms pause pairs and 501 ms does not, a 2 pixel shift pairs
  // and 3 pixels does not.
  const Case cases[] = {
      {"quick pair",
       kClass,
       ORVO_BUTTON_LEFT,
       100,
       0,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {"within the slop",
       kClass,
       ORVO_BUTTON_LEFT,
       0,
       2,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {"right button",
       kClass,
       ORVO_BUTTON_RIGHT,
       0,
       0,
       {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP}},
      {"too slow",
       kClass,
       ORVO_BUTTON_LEFT,
       501,
       0,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"too far",
       kClass,
       ORVO_BUTTON_LEFT,
       0,
       3,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"class without double clicks",
       "PlainWndClass",
       ORVO_BUTTON_LEFT,
       0,
       0,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
  };
  // Style 0 leaves out CS_DBLCLKS. TearDown unregisters this class too.
  Register("PlainWndClass", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // View (140, 30) is client (20, 20) of this 60x60 window at (120, 10), clear of the fixture
    // window.
    HWND w = Open(120, 10, 60, 60, c.windowClass);
    ASSERT_NE(w, nullptr);
    Driver().Advance(Ctx(), 1000);  // far from any earlier click; paints the new window
    recorder.messages.clear();
    Press(c.button, 140, 30);
    Release(c.button, 140, 30);
    Driver().Advance(Ctx(), c.pause);
    Press(c.button, 140 + c.dx, 30);
    Release(c.button, 140 + c.dx, 30);
    EXPECT_EQ(recorder.Kinds(), c.expected);
    // Closing leaves at most one test window at (120, 10) for the next case.
    Close(w);
  }
}

TEST_F(WindowInput, AThirdClickStartsAFreshPair) {
  for (int i = 0; i < 3; ++i) {
    Press(ORVO_BUTTON_LEFT, 30, 30);
    Release(ORVO_BUTTON_LEFT, 30, 30);
  }
  // The third press is a plain down, because the second press already completed the pair.
  EXPECT_EQ(recorder.Kinds(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                                 WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(WindowInput, WheelNotchesCarryTheirDeltaAndTheScreenPoint) {
  for (int delta : {120, -120, -240, 60}) {
    recorder.messages.clear();
    Driver().Wheel(Ctx(), 40, 50, delta);
    auto wheel = recorder.Only(WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u) << delta;
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), delta);
    // The wheel reports a screen point, not a client point: view (40, 50) plus the view's screen
    // origin (300, 200).
    EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), 340);  // screen: view at (300, 200)
    EXPECT_EQ(GET_Y_LPARAM(wheel[0].lParam), 250);
  }
  POINT cursor;
  // The cursor position follows the last pointer point posted to the view.
  ASSERT_TRUE(GetCursorPos(&cursor));
  EXPECT_EQ(cursor.x, 340);
  EXPECT_EQ(cursor.y, 250);
}

TEST_F(WindowInput, KeysArriveAsVirtualKeysAndModifiersReachTheMouseState) {
  // Client (10, 10) of the fixture window. The later press lands at the same point.
  Driver().MouseMove(Ctx(), 20, 30);
  recorder.messages.clear();
  for (uint32_t key :
       {static_cast<uint32_t>(VK_SPACE), static_cast<uint32_t>(VK_LEFT), uint32_t{'7'}, uint32_t{'Q'}}) {
    Driver().Key(Ctx(), key, 1);
    Driver().Key(Ctx(), key, 0);
  }
  auto downs = recorder.Only(WM_KEYDOWN);
  auto ups = recorder.Only(WM_KEYUP);
  ASSERT_EQ(downs.size(), 4u);
  ASSERT_EQ(ups.size(), 4u);
  EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_SPACE));
  EXPECT_EQ(downs[1].wParam, static_cast<WPARAM>(VK_LEFT));
  EXPECT_EQ(downs[2].wParam, WPARAM{'7'});
  EXPECT_EQ(downs[3].wParam, WPARAM{'Q'});
  // The low word of a key lParam is the repeat count, 1 here.
  EXPECT_EQ(downs[0].lParam, 1);
  // On a key up the top two bits, previous state and transition state, are both set.
  EXPECT_EQ(ups[0].lParam & 0xC0000000, 0xC0000000);

  Driver().Key(Ctx(), VK_SHIFT, 1);
  Driver().Key(Ctx(), VK_CONTROL, 1);
  Driver().Key(Ctx(), VK_MENU, 1);
  recorder.messages.clear();
  Press(ORVO_BUTTON_LEFT, 20, 30);
  // Mouse wParam has MK_ flags only for Shift and Control, so Alt is checked through the async key
  // state below.
  EXPECT_EQ(recorder.Only(WM_LBUTTONDOWN).at(0).wParam,
            static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT | MK_CONTROL));
  // The high bit of GetAsyncKeyState means the key is down now.
  EXPECT_NE(GetAsyncKeyState(VK_MENU) & 0x8000, 0);
  Release(ORVO_BUTTON_LEFT, 20, 30);
  Driver().Key(Ctx(), VK_MENU, 0);
  EXPECT_EQ(GetAsyncKeyState(VK_MENU) & 0x8000, 0);
}

TEST_F(WindowInput, KeysGoToTheFocusWindowAndOnToTheHost) {
  HWND other = Open(120, 10, 60, 60);
  Driver().Pump(Ctx());
  SetFocus(other);
  // The pointer is over the first window, yet the key goes to the focus window.
  Driver().MouseMove(Ctx(), 20, 30);  // over the first window
  recorder.messages.clear();
  Driver().Key(Ctx(), 'A', 1);
  ASSERT_EQ(recorder.Only(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(recorder.Only(WM_KEYDOWN)[0].window, other);

  // What a window sends to its root ancestor reaches the host's message hook unchanged.
  struct Seen {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
  } seen;
  view.hostContext = &seen;
  view.hostMessage = [](void* context, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
    *static_cast<Seen*>(context) = Seen{message, wParam, lParam};
    // 7 is distinct from any default result, so the assertion proves that the hook's return value
    // came back through SendMessageA.
    return 7;
  };
  HWND root = GetAncestor(window, GA_ROOT);
  // A child's root ancestor is the view itself, whose address serves as the parent handle.
  EXPECT_EQ(root, reinterpret_cast<HWND>(&view));
  EXPECT_EQ(SendMessageA(root, WM_KEYDOWN, 'A', 1), 7);
  EXPECT_EQ(seen.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(seen.wParam, WPARAM{'A'});
  EXPECT_EQ(seen.lParam, 1);
}

TEST_F(WindowInput, LeavingTheWindowOrTheViewSendsMouseLeaveOnce) {
  Driver().MouseMove(Ctx(), 20, 30);
  // Client (140, 10) is off the window. This move yields the first WM_MOUSELEAVE.
  Driver().MouseMove(Ctx(), 150, 30);  // off the window, still in the view
  Driver().Leave(Ctx());               // nothing more to leave
  Driver().MouseMove(Ctx(), 25, 30);
  // The pointer is back over the window, so leaving the view sends the second and last leave.
  Driver().Leave(Ctx());
  EXPECT_EQ(recorder.Kinds(), (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSELEAVE, WM_MOUSEMOVE, WM_MOUSELEAVE}));
}

TEST_F(WindowInput, FocusChangesAreAnnounced) {
  HWND other = Open(120, 10, 60, 60);
  recorder.messages.clear();
  SetFocus(window);
  SetFocus(other);
  // Moving focus from window to other tells window first (WM_KILLFOCUS), then other.
  EXPECT_EQ(recorder.Kinds(), (std::vector<UINT>{WM_SETFOCUS, WM_KILLFOCUS, WM_SETFOCUS}));
  EXPECT_EQ(recorder.messages[1].window, window);
  EXPECT_EQ(GetFocus(), other);
}

}  // namespace
