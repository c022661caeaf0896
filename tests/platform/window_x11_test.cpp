// The X11 display under a private Xvfb: a real child window in a parent window the test makes, real pointer
// and key input through xdotool, exposure and presenting read back from the server, and the failures (no
// display, bad parent, server killed while the window is open).
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "tests/platform/window_test_support.h"
#include "tests/platform/x_server.h"

using namespace window_test;

namespace {

// This name is distinct from the headless fixture's class, and the test registers it itself.
constexpr const char* kClass = "ToyX11Class";
constexpr int kParentX = 20, kParentY = 30;  // the parent's place on the screen
// A client point (x, y) is at screen (kParentX + kLeft + x, kParentY + kTop + y), so (50, 40) is
// (80, 90).
constexpr int kLeft = 10, kTop = 20;         // the window's place in the parent

// This fixture sets up its own view, not HeadlessFixture's, because the view kind is X11 and it
// needs a parent window on a real server.
class WindowX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!InPath("Xvfb"))
      GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it); X11 tests skipped";
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    // The test's own connection to the same server makes the parent, reads screen pixels and
    // queries the window tree.
    connection = xcb_connect(server.Display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    parent = xcb_generate_id(connection);
    uint32_t white = screen->white_pixel;
    // The parent is 300x200 with a white background, so pixels beside the child read 0xFFFFFF.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, parent, screen->root, kParentX, kParentY, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &white);
    xcb_map_window(connection, parent);
    // The parent must exist on the server before the library creates a child in it.
    xcb_aux_sync();
    view = OrvoNativeView{};
    view.magic = ORVO_NATIVE_VIEW_MAGIC;
    view.kind = ORVO_VIEW_X11;
    view.x11Window = parent;
    view.x11Display = server.Display().c_str();
    // Without this, ToyProc records nothing.
    Current() = &recorder;
    WNDCLASSA c{};
    // CS_DBLCLKS is needed for the double click check in the pointer test.
    c.style = CS_DBLCLKS;
    c.lpfnWndProc = ToyProc;
    c.lpszClassName = kClass;
    RegisterClassA(&c);
  }

  void TearDown() override {
    if (window) DestroyWindow(window);
    UnregisterClassA(kClass, nullptr);
    Current() = nullptr;
    // The window is destroyed first, while the server may still be up. The test's connection is
    // closed last.
    if (connection) xcb_disconnect(connection);
  }

  // Waits for the test's own requests to reach the server.
  void xcb_aux_sync() {
    // GetInputFocus is a round trip, and its reply comes only after all earlier requests on this
    // connection are processed. The reply is freed unread.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  }

  HWND Open() {
    // The handle is kept in window so that TearDown destroys it.
    window = CreateWindowExA(0, kClass, "IPlug", WS_CHILD | WS_VISIBLE, kLeft, kTop, 100, 80,
                             reinterpret_cast<HWND>(&view), nullptr, nullptr, nullptr);
    return window;
  }

  // Pumps as a host's idle callback would until the condition holds or two seconds pass.
  bool PumpUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
      // After a server loss the driver is null, so the loop only polls the condition.
      if (view.driver) view.driver->Pump(view.driverContext);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // The test passes once at least count messages of that kind have been recorded. Extra messages
  // are allowed.
  bool Got(UINT message, size_t count = 1) {
    return PumpUntil([&] { return recorder.Only(message).size() >= count; });
  }

  // Moves the pointer to a point in the window's client coordinates.
  bool MoveTo(int x, int y) {
    // With --sync, xdotool waits until the pointer has arrived.
    return server.Xdotool("mousemove --sync " + std::to_string(kParentX + kLeft + x) + " " +
                          std::to_string(kParentY + kTop + y));
  }

  uint32_t ScreenPixel(int x, int y) {
    // The read is from the root, so it shows whatever is on screen: the child, the parent or the
    // background.
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                                          static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1, ~0u),
                            nullptr);
    // On failure the returned value lies above 24 bits, which no masked pixel can equal.
    if (!image) return 0xDEADBEEF;
    // This reads one 32-bit pixel and keeps its low 24 bits.
    uint32_t pixel = *reinterpret_cast<uint32_t*>(xcb_get_image_data(image)) & 0xFFFFFF;
    free(image);
    return pixel;
  }

  XServer server;
  xcb_connection_t* connection = nullptr;
  xcb_screen_t* screen = nullptr;
  xcb_window_t parent = 0;
  OrvoNativeView view{};
  Recorder recorder;
  HWND window = nullptr;
};

TEST_F(WindowX11, RealPointerInputBecomesWindowMessages) {
  if (!InPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
  ASSERT_NE(Open(), nullptr);
  // The window must be mapped and painted before input is meaningful.
  ASSERT_TRUE(Got(WM_PAINT)) << "the mapped window was never exposed";
  ASSERT_TRUE(MoveTo(50, 40));
  ASSERT_TRUE(Got(WM_MOUSEMOVE));
  recorder.messages.clear();

  // Press inside, drag far outside the window (and the parent), release there.
  ASSERT_TRUE(server.Xdotool("mousedown 1"));
  ASSERT_TRUE(Got(WM_LBUTTONDOWN));
  // Client (250, 150) is screen (280, 200).
  ASSERT_TRUE(MoveTo(250, 150));
  ASSERT_TRUE(server.Xdotool("mouseup 1"));
  ASSERT_TRUE(Got(WM_LBUTTONUP));
  auto down = recorder.Only(WM_LBUTTONDOWN);
  EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 50);
  EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 40);
  EXPECT_EQ(down[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
  auto moves = recorder.Only(WM_MOUSEMOVE);
  ASSERT_FALSE(moves.empty()) << "no drag arrived outside the window";
  // While captured, moves report client coordinates past the 100x80 window.
  EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 250);
  EXPECT_EQ(GET_Y_LPARAM(moves.back().lParam), 150);
  EXPECT_EQ(moves.back().wParam, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_EQ(GET_X_LPARAM(recorder.Only(WM_LBUTTONUP)[0].lParam), 250);
  EXPECT_TRUE(Got(WM_MOUSELEAVE)) << "the release outside should end with the pointer leaving";

  // A double click: press, release, double click, release.
  ASSERT_TRUE(MoveTo(30, 30));
  recorder.messages.clear();
  // The two clicks are 60 ms apart.
  ASSERT_TRUE(server.Xdotool("click --repeat 2 --delay 60 1"));
  ASSERT_TRUE(Got(WM_LBUTTONUP, 2));
  std::vector<UINT> clicks;
  for (UINT m : recorder.Kinds()) {
    // A real pointer may add moves between clicks, so they are dropped before the comparison.
    if (m != WM_MOUSEMOVE) clicks.push_back(m);
  }
  EXPECT_EQ(clicks, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));

  // Wheel notches, one message each, and the cursor position they go with.
  recorder.messages.clear();
  // In X11, buttons 4 and 5 are the wheel up and down.
  ASSERT_TRUE(server.Xdotool("click 4 click 5 click 5"));
  ASSERT_TRUE(Got(WM_MOUSEWHEEL, 3));
  auto wheel = recorder.Only(WM_MOUSEWHEEL);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), 120);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[1].wParam), -120);
  // The x coordinate is a screen value, 20 + 10 + 30 = 60.
  EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), kParentX + kLeft + 30);
  RECT r;
  ASSERT_TRUE(GetWindowRect(window, &r));
  EXPECT_EQ(r.left, kParentX + kLeft);
  EXPECT_EQ(r.top, kParentY + kTop);

  // Keys over the window arrive as virtual keys.
  recorder.messages.clear();
  ASSERT_TRUE(server.Xdotool("key space a Left"));
  // Waiting for three ups ensures all three downs have arrived.
  ASSERT_TRUE(Got(WM_KEYUP, 3));
  auto keys = recorder.Only(WM_KEYDOWN);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>(VK_SPACE));
  EXPECT_EQ(keys[1].wParam, WPARAM{'A'});
  EXPECT_EQ(keys[2].wParam, static_cast<WPARAM>(VK_LEFT));
}

TEST_F(WindowX11, ExposureAndPresentingReachTheScreen) {
  ASSERT_NE(Open(), nullptr);
  BITMAPINFO info{};
  // The negative height makes a top-down 100x80, 32-bit bitmap.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 100, -80, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC source = CreateCompatibleDC(nullptr);
  SelectObject(source, bitmap);
  // The test expects this same 24-bit value back from the screen.
  std::fill_n(static_cast<uint32_t*>(bits), 100 * 80, 0xFF0000u);
  // ToyProc's WM_PAINT now blits this bitmap over the whole client area.
  recorder.source = source;

  ASSERT_TRUE(Got(WM_PAINT));
  xcb_aux_sync();
  int x0 = kParentX + kLeft, y0 = kParentY + kTop;
  // Presenting may lag the paint, so the check polls. (50, 40) is an interior pixel.
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(x0 + 50, y0 + 40) == 0xFF0000u; }));
  // (99, 79) is the last pixel of the 100x80 window, and x = 100 is one pixel past it.
  EXPECT_EQ(ScreenPixel(x0 + 99, y0 + 79), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(x0 + 100, y0 + 40), 0xFFFFFFu);  // the parent's white, beside the window

  // Only the invalid area is presented again.
  std::fill_n(static_cast<uint32_t*>(bits), 100 * 80, 0x00FF00u);
  RECT area{10, 10, 30, 20};
  InvalidateRect(window, &area, FALSE);
  UpdateWindow(window);
  xcb_aux_sync();
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(x0 + 15, y0 + 15) == 0x00FF00u; }));
  // RECT right and bottom are exclusive: (29, 19) is inside {10, 10, 30, 20}, while x = 30 and y =
  // 20 stay red.
  EXPECT_EQ(ScreenPixel(x0 + 29, y0 + 19), 0x00FF00u);
  EXPECT_EQ(ScreenPixel(x0 + 30, y0 + 15), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(x0 + 15, y0 + 20), 0xFF0000u);

  // The server asks for a repaint of part of the window: WM_PAINT of exactly that part.
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr);
  // The parent's only child is the X window the library made for the test window.
  ASSERT_TRUE(tree && xcb_query_tree_children_length(tree) == 1);
  xcb_window_t child = xcb_query_tree_children(tree)[0];
  free(tree);
  recorder.messages.clear();
  // Passing exposures as 1 makes the server send an Expose for x 40, y 30, 20 by 10, which is RECT
  // {40, 30, 60, 40}.
  xcb_clear_area(connection, 1, child, 40, 30, 20, 10);
  xcb_aux_sync();
  ASSERT_TRUE(Got(WM_PAINT));
  RECT update = recorder.Only(WM_PAINT)[0].update;
  EXPECT_EQ(update.left, 40);
  EXPECT_EQ(update.top, 30);
  EXPECT_EQ(update.right, 60);
  EXPECT_EQ(update.bottom, 40);

  // Detaching the source first means no later WM_PAINT blits from the deleted DC.
  recorder.source = nullptr;
  DeleteDC(source);
  DeleteObject(bitmap);
}

TEST_F(WindowX11, AMissingDisplayOrParentFailsCreationWithOneMessage) {
  struct Case {
    const char* name;
    const char* display;
    uint32_t parentWindow;
    bool unsetDisplay;
    const char* says;
  };
  const Case cases[] = {
      {"DISPLAY unset", nullptr, 0x400001, true, "DISPLAY is not set"},
      {"bad parent id", server.Display().c_str(), 0x3FFFFF, false, "0x3fffff does not exist"},
      {"parent id 0", server.Display().c_str(), 0, false, "does not exist"},
  };
  // DISPLAY is restored after each case only if it was set before.
  std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.unsetDisplay) unsetenv("DISPLAY");
    view.x11Display = c.display;
    view.x11Window = c.parentWindow;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Open(), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    // Each failure must print exactly one line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // A failed creation leaves the view without a driver.
    EXPECT_EQ(view.driver, nullptr);
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
  }
}

TEST_F(WindowX11, KillingTheServerClosesTheWindowAndLaterCallsAreHarmless) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(Got(WM_PAINT));
  // The timer keeps the window active after the server is gone.
  SetTimer(window, 2, 16, nullptr);
  server.Stop();
  // Presenting to the dead server writes to a closed socket: that must not raise SIGPIPE on the host.
  for (int i = 0; i < 3; ++i) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
  }
  testing::internal::CaptureStderr();
  // Stderr is captured across the pumps that notice the loss.
  bool closed = PumpUntil([&] { return !IsWindow(window); });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(closed);
  EXPECT_NE(err.find("lost"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  auto kinds = recorder.Kinds();
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), static_cast<UINT>(WM_CLOSE)), kinds.end());
  EXPECT_EQ(view.driver, nullptr);
  // The handle is dead; using it does nothing.
  EXPECT_FALSE(InvalidateRect(window, nullptr, FALSE));
  EXPECT_FALSE(DestroyWindow(window));
  // -1 is the result once the server is lost and the window has closed.
  EXPECT_EQ(OrvoPumpWindowEvents(), -1);
  // Clearing window stops TearDown from destroying the dead handle again.
  window = nullptr;
  xcb_disconnect(connection);
  // The test's connection went to the dead server. Clearing it stops TearDown from disconnecting
  // twice.
  connection = nullptr;
}

}  // namespace
