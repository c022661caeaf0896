// A toy window procedure that records what it receives and behaves like an editor window: it stores the
// creation parameter, captures the mouse on a press and releases it on the release, and paints by copying
// a memory bitmap to the window between BeginPaint and EndPaint.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/win32.h"

namespace window_test {

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  RECT update;  // WM_PAINT: what GetUpdateRect gave
};

struct Recorder {
  std::vector<Received> messages;
  bool capture = true;   // capture on presses, as the editor does
  HDC source = nullptr;  // painted from on WM_PAINT when set
  // Messages of interest only (no WM_CREATE, WM_PAINT bookkeeping unless asked).
  std::vector<UINT> Kinds() const {
    std::vector<UINT> kinds;
    for (const Received& r : messages) kinds.push_back(r.message);
    return kinds;
  }
  std::vector<Received> Only(UINT message) const {
    std::vector<Received> out;
    for (const Received& r : messages) {
      if (r.message == message) out.push_back(r);
    }
    return out;
  }
};

inline Recorder*& Current() {
  static Recorder* recorder = nullptr;
  return recorder;
}

inline LRESULT CALLBACK ToyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Recorder* r = Current();
  Received entry{window, message, wParam, lParam, RECT{0, 0, 0, 0}};
  switch (message) {
    case WM_CREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (r && r->capture) SetCapture(window);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (r && r->capture) ReleaseCapture();
      break;
    case WM_PAINT: {
      GetUpdateRect(window, &entry.update, FALSE);
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      // Copies everything: the window must clip it to the paint area.
      if (dc && r && r->source) BitBlt(dc, 0, 0, client.right, client.bottom, r->source, 0, 0, SRCCOPY);
      EndPaint(window, &paint);
      if (r) r->messages.push_back(entry);
      return 0;
    }
    default:
      break;
  }
  if (r) r->messages.push_back(entry);
  if (message == WM_CREATE) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

// A headless view with a registered class, and helpers to make windows in it.
class HeadlessFixture : public ::testing::Test {
 protected:
  static constexpr const char* kClass = "ToyWndClass";

  void SetUp() override {
    view = OrvoNativeView{};
    view.magic = ORVO_NATIVE_VIEW_MAGIC;
    view.kind = ORVO_VIEW_HEADLESS;
    view.width = 200;
    view.height = 150;
    view.screenX = 300;
    view.screenY = 200;
    Current() = &recorder;
    Register(kClass, CS_DBLCLKS);
  }

  void TearDown() override {
    for (HWND w : windows) DestroyWindow(w);
    UnregisterClassA(kClass, nullptr);
    UnregisterClassA("PlainWndClass", nullptr);
    Current() = nullptr;
  }

  static void Register(const char* name, UINT style) {
    WNDCLASSA c{};
    c.style = style;
    c.lpfnWndProc = ToyProc;
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    c.lpszClassName = name;
    RegisterClassA(&c);
  }

  HWND Open(int x, int y, int width, int height, const char* className = kClass) {
    HWND w = CreateWindowExA(0, className, "IPlug", WS_CHILD | WS_VISIBLE, x, y, width, height,
                             reinterpret_cast<HWND>(&view), nullptr, nullptr, nullptr);
    if (w) windows.push_back(w);
    return w;
  }

  void Close(HWND w) {
    DestroyWindow(w);
    std::erase(windows, w);
  }

  const OrvoViewDriver& Driver() const { return *view.driver; }
  void* Ctx() { return view.driverContext; }

  std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> out(static_cast<size_t>(view.width) * view.height);
    EXPECT_EQ(Driver().ReadPixels(Ctx(), out.data(), view.width, view.height, view.width), 1);
    return out;
  }

  OrvoNativeView view{};
  Recorder recorder;
  std::vector<HWND> windows;
};

}  // namespace window_test
