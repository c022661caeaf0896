// Window classes, creation and its failures, geometry, timers and painting on a headless view.
#include <cstring>

#include "tests/platform/window_test_support.h"

using namespace window_test;

namespace {

using WindowCore = HeadlessFixture;

// The last argument reaches the procedure, whose WM_CREATE is the first message recorded, and
// reads back as the window's user data. The view gains a driver pointer only once a window lives
// in it.
TEST_F(WindowCore, CreationHandsTheParameterToTheProcedureAndPublishesTheDriver) {
  EXPECT_EQ(view.driver, nullptr);
  int token = 0;
  HWND w = CreateWindowExA(0, kClass, "IPlug", WS_CHILD | WS_VISIBLE, 0, 0, 50, 40,
                           reinterpret_cast<HWND>(&view), nullptr, nullptr, &token);
  ASSERT_NE(w, nullptr);
  windows.push_back(w);
  EXPECT_EQ(recorder.Kinds().at(0), static_cast<UINT>(WM_CREATE));
  EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&token));
  ASSERT_NE(view.driver, nullptr);
  EXPECT_EQ(view.driver->version, ORVO_VIEW_DRIVER_VERSION);
  Close(w);
  // With its last window gone the view no longer points into this layer.
  EXPECT_EQ(view.driver, nullptr);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowCore, TwoWindowsShareAClassThatLivesWhileOneExists) {
  WNDCLASSA again{};
  again.lpfnWndProc = ToyProc;
  again.lpszClassName = "toywndclass";  // names compare without case
  // The same name in another case is a duplicate, so registration returns 0.
  EXPECT_EQ(RegisterClassA(&again), 0);

  HWND a = Open(0, 0, 50, 50);
  HWND b = Open(60, 0, 50, 50);
  ASSERT_TRUE(a && b);
  // Unregistering fails while any window of the class still exists.
  EXPECT_FALSE(UnregisterClassA(kClass, nullptr));
  Close(a);
  EXPECT_FALSE(UnregisterClassA(kClass, nullptr));
  EXPECT_TRUE(IsWindow(b));
  Close(b);
  EXPECT_TRUE(UnregisterClassA(kClass, nullptr));
  // With the class gone, creation returns null.
  EXPECT_EQ(Open(0, 0, 10, 10), nullptr);  // no class any more
}

TEST_F(WindowCore, BadParentsFailWithOneMessage) {
  OrvoNativeView wrongMagic = view;
  wrongMagic.magic = 0;
  OrvoNativeView empty = view;
  empty.width = 0;
  OrvoNativeView unknownKind = view;
  unknownKind.kind = 9;
  OrvoNativeView noDisplay{};
  noDisplay.magic = ORVO_NATIVE_VIEW_MAGIC;
  noDisplay.kind = ORVO_VIEW_X11;
  noDisplay.x11Display = ":4093";  // nothing listens there
  struct Case {
    const char* name;
    HWND parent;
    const char* says;
  };
  const Case cases[] = {
      {"null", nullptr, "neither a window nor a native view"},
      {"unmapped address", reinterpret_cast<HWND>(uintptr_t{0x10}), "neither a window nor a native view"},
      {"freed-looking address", reinterpret_cast<HWND>(uintptr_t{0xdead0000}), "neither a window nor"},
      {"wrong magic", reinterpret_cast<HWND>(&wrongMagic), "neither a window nor a native view"},
      {"empty headless view", reinterpret_cast<HWND>(&empty), "no area"},
      {"unknown kind", reinterpret_cast<HWND>(&unknownKind), "unknown kind"},
      {"unreachable display", reinterpret_cast<HWND>(&noDisplay),
       "cannot connect to the X display \":4093\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    HWND w = CreateWindowExA(0, kClass, "IPlug", WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, c.parent, nullptr,
                             nullptr, nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(w, nullptr);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    // Exactly one newline: each failure reports one line, not a cascade.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  // A window as parent is refused too: windows live directly in the host's view.
  HWND top = Open(0, 0, 50, 50);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CreateWindowExA(0, kClass, "", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr), nullptr);
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

TEST_F(WindowCore, RectsAndScreenPointsAgreeForAChildAtAnOffset) {
  HWND w = Open(10, 20, 100, 80);
  RECT r;
  ASSERT_TRUE(GetWindowRect(w, &r));
  // Screen coordinates add the view's origin (300, 200) to the window's offset: 300 + 10 = 310 and
  // 200 + 20 = 220. Right and bottom add the 100x80 size.
  EXPECT_EQ(r.left, 310);
  EXPECT_EQ(r.top, 220);
  EXPECT_EQ(r.right, 410);
  EXPECT_EQ(r.bottom, 300);
  RECT parent;
  ASSERT_TRUE(GetWindowRect(GetAncestor(w, GA_ROOT), &parent));
  EXPECT_EQ(parent.left, 300);
  EXPECT_EQ(parent.bottom, 350);

  // The driver takes view coordinates. The cursor becomes 300 + 35 = 335 on screen and (35 - 10,
  // 45 - 20) = (25, 25) in the client.
  view.driver->MouseMove(view.driverContext, 35, 45);
  POINT p;
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 335);
  ASSERT_TRUE(ScreenToClient(w, &p));
  EXPECT_EQ(p.x, 25);
  EXPECT_EQ(p.y, 25);
  ASSERT_TRUE(ClientToScreen(w, &p));
  // The reverse conversion gives 25 + 20 + 200 = 245.
  EXPECT_EQ(p.y, 245);
  // The move message and the conversion agree.
  auto moves = recorder.Only(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 25);

  // A view no window lives in yet answers too (an editor reopening elsewhere asks it first).
  OrvoNativeView second = view;
  // This copy has no window, yet GetWindowRect answers from its own fields.
  second.screenX = 50;
  ASSERT_TRUE(GetWindowRect(reinterpret_cast<HWND>(&second), &parent));
  EXPECT_EQ(parent.left, 50);
  EXPECT_EQ(second.driver, view.driver);  // copied, untouched by the question
}

TEST_F(WindowCore, TimersTickWithTheTestClock) {
  HWND w = Open(0, 0, 20, 20);
  ASSERT_EQ(SetTimer(w, 2, 16, nullptr), 2u);
  recorder.messages.clear();
  struct Step {
    uint32_t ms;
    size_t ticks;  // timer messages after the step, in total
  };
  // With a 16 ms period, the clock reads 15, 16, 32, 192, 192 and 199 after each step. That gives
  // 0, 1, 2, then 192 / 16 = 12 ticks, which neither a zero step nor 7 ms more can raise.
  for (Step s : {Step{15, 0}, Step{1, 1}, Step{16, 2}, Step{160, 12}, Step{0, 12}, Step{7, 12}}) {
    view.driver->Advance(view.driverContext, s.ms);
    EXPECT_EQ(recorder.Only(WM_TIMER).size(), s.ticks) << "after " << s.ms << " ms";
  }
  for (const Received& r : recorder.Only(WM_TIMER)) EXPECT_EQ(r.wParam, 2u);
  // Pumping without stepping fires nothing; it tells how long until the next tick.
  EXPECT_EQ(view.driver->Pump(view.driverContext), 16 - 7);
  EXPECT_TRUE(KillTimer(w, 2));
  EXPECT_FALSE(KillTimer(w, 2));
  view.driver->Advance(view.driverContext, 100);
  EXPECT_EQ(recorder.Only(WM_TIMER).size(), 12u);
  // -1 means no timer is left to wait for.
  EXPECT_EQ(view.driver->Pump(view.driverContext), -1);
}

TEST_F(WindowCore, ATimerProcedureMayDestroyItsWindow) {
  HWND w = Open(0, 0, 20, 20);
  // The procedure destroys the window on the first tick; later steps of the 50 ms must find no
  // window rather than fail.
  SetTimer(w, 5, 10, [](HWND window, UINT, UINT_PTR, DWORD) { DestroyWindow(window); });
  view.driver->Advance(view.driverContext, 50);
  EXPECT_FALSE(IsWindow(w));
  std::erase(windows, w);
  // That was the last window, so the view lets go of the driver.
  EXPECT_EQ(view.driver, nullptr);
}

// A memory context over a bitmap filled with one colour.
struct Source {
  explicit Source(uint32_t colour) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 200, -150, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The negative height makes the section top-down, and each pixel is one uint32_t filled with
    // the colour.
    std::fill_n(static_cast<uint32_t*>(bits), 200 * 150, colour);
    dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
  }
  ~Source() {
    // The context goes first, which releases the still-selected bitmap so DeleteObject can
    // succeed.
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  HBITMAP bitmap;
  HDC dc;
};

TEST_F(WindowCore, PaintingPresentsOnlyTheInvalidUnion) {
  HWND w = Open(10, 20, 100, 80);
  Source red(0xFF0000), blue(0x0000FF);
  // Each paint is expected to show the colour of whichever source the recorder holds at that
  // moment.
  recorder.source = red.dc;
  view.driver->Pump(view.driverContext);  // the first paint covers the whole window
  auto first = recorder.Only(WM_PAINT);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].update.right, 100);
  EXPECT_EQ(first[0].update.bottom, 80);
  std::vector<uint32_t> pixels = Pixels();
  // Pixels is read as rows 200 wide. The window covers columns 10-109 and rows 20-99, so (10, 20)
  // and (109, 99) are its corners.
  EXPECT_EQ(pixels[20 * 200 + 10], 0xFF0000u);
  EXPECT_EQ(pixels[99 * 200 + 109], 0xFF0000u);
  EXPECT_EQ(pixels[19 * 200 + 10], 0u);  // above the window: nothing presented there
  EXPECT_EQ(pixels[20 * 200 + 110], 0u);

  recorder.source = blue.dc;
  RECT a{5, 5, 15, 10}, b{30, 20, 40, 25}, outside{90, 70, 130, 99};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, FALSE);
  // Clipping turns it into {90, 70, 100, 80}. The union with a and b is then {5, 5, 100, 80}.
  InvalidateRect(w, &outside, FALSE);  // clipped to the client area
  RECT update;
  ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(update.left, 5);
  EXPECT_EQ(update.top, 5);
  EXPECT_EQ(update.right, 100);
  EXPECT_EQ(update.bottom, 80);
  recorder.messages.clear();
  ASSERT_TRUE(UpdateWindow(w));  // paints at once
  ASSERT_EQ(recorder.Only(WM_PAINT).size(), 1u);
  // Painting validates the region, leaving no update rect.
  EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
  pixels = Pixels();
  for (int y = 20; y < 100; ++y) {
    for (int x = 10; x < 110; ++x) {
      // The whole bounding union is repainted, not just the three rects, so every client pixel
      // with x >= 5 and y >= 5 turns blue.
      bool inside = x - 10 >= 5 && y - 20 >= 5;
      ASSERT_EQ(pixels[y * 200 + x], inside ? 0x0000FFu : 0xFF0000u) << x << "," << y;
    }
  }
  // Nothing invalid: UpdateWindow and the pump paint nothing.
  recorder.messages.clear();
  UpdateWindow(w);
  view.driver->Pump(view.driverContext);
  EXPECT_TRUE(recorder.Only(WM_PAINT).empty());
}

TEST_F(WindowCore, ClosingGoesThroughTheDefaultProcedure) {
  HWND w = Open(0, 0, 20, 20);
  SetCapture(w);
  SetFocus(w);
  // WM_CLOSE reaches the default procedure, which destroys the window; destruction drops capture
  // and focus, and WM_DESTROY is the last message.
  EXPECT_EQ(SendMessageA(w, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(w));
  std::erase(windows, w);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  auto kinds = recorder.Kinds();
  EXPECT_EQ(kinds.back(), static_cast<UINT>(WM_DESTROY));
  // Later calls on the handle are harmless.
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_FALSE(InvalidateRect(w, nullptr, FALSE));
  // A timer on a destroyed handle returns 0 instead of an id.
  EXPECT_EQ(SetTimer(w, 2, 16, nullptr), 0u);
  RECT r;
  EXPECT_FALSE(GetWindowRect(w, &r));
}

}  // namespace
