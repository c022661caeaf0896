// Windows of two interface threads side by side, and a third thread touching them: every message runs on
// the thread that made the window, pumps from other threads deliver nothing, and the shared tables stay
// consistent (run under ThreadSanitizer).
#include <atomic>
#include <thread>

#include "tests/platform/window_test_support.h"

namespace {

struct Owned {
  std::atomic<std::thread::id> owner{};
  std::atomic<int> foreign{0};  // messages that ran on another thread
  std::atomic<int> ticks{0};
  std::atomic<int> paints{0};
};

Owned owned[2];

template <int N>
LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (std::this_thread::get_id() != owned[N].owner.load()) ++owned[N].foreign;
  if (message == WM_TIMER) {
    ++owned[N].ticks;
    RECT r{0, 0, 4, 4};
    InvalidateRect(window, &r, FALSE);
    UpdateWindow(window);
    return 0;
  }
  if (message == WM_PAINT) {
    ++owned[N].paints;
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(WindowThreads, EachWindowsMessagesStayOnItsThread) {
  WNDCLASSA a{}, b{};
  a.lpfnWndProc = Proc<0>;
  a.lpszClassName = "ThreadClassA";
  b.lpfnWndProc = Proc<1>;
  b.lpszClassName = "ThreadClassB";
  ASSERT_TRUE(RegisterClassA(&a) && RegisterClassA(&b));

  OrvoNativeView views[2];
  std::atomic<HWND> windows[2] = {nullptr, nullptr};
  std::atomic<bool> stop{false};
  auto ui = [&](int n, const char* className) {
    owned[n].owner = std::this_thread::get_id();
    views[n] = OrvoNativeView{};
    views[n].magic = ORVO_NATIVE_VIEW_MAGIC;
    views[n].kind = ORVO_VIEW_HEADLESS;
    views[n].width = 64;
    views[n].height = 64;
    HWND w = CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE, 0, 0, 32, 32,
                             reinterpret_cast<HWND>(&views[n]), nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    SetTimer(w, 2, 16, nullptr);
    windows[n] = w;
    for (int i = 0; i < 300; ++i) {
      views[n].driver->Advance(views[n].driverContext, 16);
      views[n].driver->MouseMove(views[n].driverContext, i % 40, 5);
    }
    while (!stop) views[n].driver->Pump(views[n].driverContext);
    DestroyWindow(w);
  };
  std::thread first(ui, 0, "ThreadClassA");
  std::thread second(ui, 1, "ThreadClassB");
  while (!windows[0] || !windows[1]) std::this_thread::yield();
  // A third thread: invalidates and asks about both windows and pumps views it does not own.
  for (int i = 0; i < 2000; ++i) {
    HWND w = windows[i % 2];
    RECT r{1, 1, 8, 8};
    InvalidateRect(w, &r, FALSE);
    GetUpdateRect(w, &r, FALSE);
    GetWindowRect(w, &r);
    IsWindow(w);
    OrvoPumpWindowEvents();  // owns nothing: delivers nothing
  }
  stop = true;
  first.join();
  second.join();
  for (const Owned& o : owned) {
    EXPECT_EQ(o.foreign.load(), 0);
    EXPECT_EQ(o.ticks.load(), 300);
    EXPECT_GE(o.paints.load(), 300);
  }
  EXPECT_TRUE(UnregisterClassA("ThreadClassA", nullptr));
  EXPECT_TRUE(UnregisterClassA("ThreadClassB", nullptr));
}

}  // namespace
