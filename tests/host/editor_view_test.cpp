// The host's editor views over the window layer's native-view contract: a window made in a headless view
// is driven and read through the host API, and an editor session opens and closes on the real module.
#include <gtest/gtest.h>

#include "host/orvo_host.h"
#include "platform/win32.h"

using orvo_host::EditorView;
using orvo_host::HostError;

namespace {

std::vector<UINT> seen;

LRESULT CALLBACK Paints(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  seen.push_back(message);
  if (message == WM_CREATE) {
    SetTimer(window, 2, 16, nullptr);
    return 0;
  }
  if (message == WM_KEYDOWN) return SendMessageA(GetAncestor(window, GA_ROOT), message, wParam, lParam);
  if (message == WM_PAINT) {
    // Paints its whole client area in one colour through a memory bitmap, as an editor presents.
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 40, -30, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::fill_n(static_cast<uint32_t*>(bits), 40 * 30, 0x123456u);
    HDC source = CreateCompatibleDC(nullptr);
    SelectObject(source, bitmap);
    BitBlt(dc, 0, 0, 40, 30, source, 0, 0, SRCCOPY);
    DeleteDC(source);
    DeleteObject(bitmap);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(EditorView, DrivesAndReadsAWindowInAHeadlessView) {
  auto view = EditorView::Headless(100, 60, 500, 400);
  EXPECT_FALSE(view->HasWindow());
  EXPECT_TRUE(view->Pixels().empty());
  view->Advance(100);  // harmless without a window
  EXPECT_EQ(view->Pump(), -1);

  WNDCLASSA c{};
  c.lpfnWndProc = Paints;
  c.lpszClassName = "HostViewTestClass";
  ASSERT_NE(RegisterClassA(&c), 0);
  HWND w = CreateWindowExA(0, c.lpszClassName, "", WS_CHILD | WS_VISIBLE, 30, 20, 40, 30,
                           static_cast<HWND>(view->NativeView()), nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(view->HasWindow());
  EXPECT_EQ(view->Pump(), 16);  // paints; the timer is 16 ms away

  std::vector<uint32_t> pixels = view->Pixels();
  ASSERT_EQ(pixels.size(), 100u * 60u);
  EXPECT_EQ(pixels[20 * 100 + 30], 0x123456u);
  EXPECT_EQ(pixels[49 * 100 + 69], 0x123456u);
  EXPECT_EQ(pixels[19 * 100 + 30], 0u);

  seen.clear();
  view->Advance(32);
  view->Click(35, 25);
  view->Wheel(35, 25, -120);
  view->Key('X', true);
  EXPECT_EQ(seen,
            (std::vector<UINT>{WM_TIMER, WM_TIMER, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEWHEEL, WM_KEYDOWN}));
  ASSERT_EQ(view->HostMessages().size(), 1u);
  EXPECT_EQ(view->HostMessages()[0].message, static_cast<uint32_t>(WM_KEYDOWN));
  EXPECT_EQ(view->HostMessages()[0].wParam, uintptr_t{'X'});

  DestroyWindow(w);
  EXPECT_FALSE(view->HasWindow());
  UnregisterClassA(c.lpszClassName, nullptr);
}

TEST(EditorView, BadViewsAreRefusedWithTheRange) {
  EXPECT_THROW(EditorView::Headless(0, 10), HostError);
  try {
    EditorView::Headless(20000, 10);
    FAIL();
  } catch (const HostError& e) {
    EXPECT_NE(std::string(e.what()).find("1 .. 16384"), std::string::npos);
  }
  EXPECT_THROW(EditorView::X11(0), HostError);
}

TEST(EditorSession, OpensAndClosesOnTheModuleWithoutLeaks) {
  auto module = orvo_host::Module::Open(ORVO_MODULE_PATH);
  {
    auto instance = module->CreateInstance(orvo_host::Layout::Stereo, 48000.0);
    auto view = EditorView::Headless(410, 460);
    {
      auto session = instance->OpenEditor(*view);
      view->Advance(50);
      view->Click(100, 100);
    }
    EXPECT_FALSE(view->HasWindow());  // closing the session closes any editor window
  }
  EXPECT_EQ(module->LiveObjects(), 0);
}

}  // namespace
