// The unload step of the layer's tables: it keeps every table while something a caller made still uses it
// (freeing it then would pull the table from under that object), frees them once nothing does, and the
// layer starts afresh on its next use.
#include <functional>

#include "tests/platform/window_test_support.h"

using namespace window_test;

namespace {

using PlatformTables = HeadlessFixture;

TEST_F(PlatformTables, KeptWhileACallerObjectLivesFreedOnceNoneDoesAndMadeAgainOnUse) {
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  // Each case makes one object and returns how to close it; closing reports success.
  struct Case {
    const char* name;
    std::function<std::function<bool()>()> make;
  };
  const Case cases[] = {
      {"a window",
       [&] {
         HWND w = Open(0, 0, 20, 20);
         return std::function<bool()>([this, w] {
           std::erase(windows, w);
           return DestroyWindow(w) == TRUE;
         });
       }},
      {"a memory context",
       [] {
         HDC dc = CreateCompatibleDC(nullptr);
         return std::function<bool()>([dc] { return DeleteDC(dc) == TRUE; });
       }},
      {"a DIB section",
       [&] {
         HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
         return std::function<bool()>([bitmap] { return DeleteObject(bitmap) == TRUE; });
       }},
      {"a font",
       [] {
         HFONT font = CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "sans-serif");
         return std::function<bool()>([font] { return DeleteObject(font) == TRUE; });
       }},
      {"an open registry key",
       [] {
         HKEY key = nullptr;
         RegOpenKeyA(HKEY_CURRENT_USER, "", &key);
         return std::function<bool()>([key] { return RegCloseKey(key) == ERROR_SUCCESS; });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Register(kClass, CS_DBLCLKS);  // classes go with the tables
    std::function<bool()> close = c.make();
    EXPECT_FALSE(OrvoReleasePlatformTables());
    // The object's handle is still known, so closing it works.
    EXPECT_TRUE(close());
    EXPECT_TRUE(OrvoReleasePlatformTables());
  }

  // Afresh: a class, a window that paints, and a context with the stock font loaded again.
  Register(kClass, CS_DBLCLKS);
  HWND w = Open(0, 0, 20, 20);
  ASSERT_NE(w, nullptr);
  UpdateWindow(w);
  HDC dc = CreateCompatibleDC(nullptr);
  TEXTMETRICA metrics{};
  EXPECT_TRUE(GetTextMetricsA(dc, &metrics));
  EXPECT_GT(metrics.tmHeight, 0);
  EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
