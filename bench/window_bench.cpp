// What an open editor window costs while nothing changes: one redraw tick with nothing to draw (timer,
// dispatch and the paint check), and the process CPU an idle X11 window with its 16 ms timer uses over 10 s
// of a host's idle loop (under a private Xvfb; skipped without one).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <xcb/xcb.h>

#include <chrono>
#include <thread>

#include "platform/win32.h"
#include "tests/platform/x_server.h"

namespace {

LRESULT CALLBACK Idle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    SetTimer(window, 2, 16, nullptr);
    return 0;
  }
  if (message == WM_TIMER) return 0;  // the tick finds nothing dirty
  return DefWindowProcA(window, message, wParam, lParam);
}

struct IdleClass {
  IdleClass() {
    WNDCLASSA c{};
    c.style = CS_DBLCLKS;
    c.lpfnWndProc = Idle;
    c.lpszClassName = "IdleBenchClass";
    RegisterClassA(&c);
  }
  ~IdleClass() { UnregisterClassA("IdleBenchClass", nullptr); }
};

HWND OpenIn(OrvoNativeView& view) {
  return CreateWindowExA(0, "IdleBenchClass", "IPlug", WS_CHILD | WS_VISIBLE, 0, 0, 410, 460,
                         reinterpret_cast<HWND>(&view), nullptr, nullptr, nullptr);
}

void BM_IdleTimerTick(benchmark::State& state) {
  IdleClass windowClass;
  OrvoNativeView view{};
  view.magic = ORVO_NATIVE_VIEW_MAGIC;
  view.kind = ORVO_VIEW_HEADLESS;
  view.width = 410;
  view.height = 460;
  HWND window = OpenIn(view);
  view.driver->Pump(view.driverContext);                              // the first paint
  for (auto _ : state) view.driver->Advance(view.driverContext, 16);  // exactly one tick each
  DestroyWindow(window);
}
BENCHMARK(BM_IdleTimerTick);

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void BM_IdleX11Window10s(benchmark::State& state) {
  if (!window_test::InPath("Xvfb")) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  window_test::XServer server;
  if (!server.Start()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  xcb_connection_t* c = xcb_connect(server.Display().c_str(), nullptr);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_window_t parent = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, parent, screen->root, 0, 0, 410, 460, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_map_window(c, parent);
  xcb_flush(c);
  IdleClass windowClass;
  OrvoNativeView view{};
  view.magic = ORVO_NATIVE_VIEW_MAGIC;
  view.kind = ORVO_VIEW_X11;
  view.x11Window = parent;
  view.x11Display = server.Display().c_str();
  HWND window = OpenIn(view);
  if (!window) {
    state.SkipWithError("the X11 window did not open");
    return;
  }
  for (auto _ : state) {
    // A host's idle loop: pump, then sleep as long as the pump allows.
    double before = CpuSeconds();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int pumps = 0;
    while (std::chrono::steady_clock::now() < end) {
      int wait = view.driver->Pump(view.driverContext);
      ++pumps;
      std::this_thread::sleep_for(std::chrono::milliseconds(wait < 0 ? 16 : std::max(wait, 1)));
    }
    state.counters["cpu_ms"] = (CpuSeconds() - before) * 1000.0;
    state.counters["pumps"] = pumps;
  }
  DestroyWindow(window);
  xcb_disconnect(c);
}
BENCHMARK(BM_IdleX11Window10s)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
