// The drawing half of the platform layer: contexts and DIBs, blits, fonts and DrawText, UTF-8 conversion,
// the registry and module resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/gdi_objects.h"
#include "platform/win32.h"

namespace {

// Owns a memory context with a 32-bit top-down DIB selected into it, so a test can draw through
// the context and read the result straight from the pixel memory. The destructor puts the previous
// object back before deleting the bitmap, because deleting a bitmap that is still selected fails.
struct Dib {
  explicit Dib(int w, int h) {
    BITMAPINFO info{};
    // The negative height asks for a top-down layout, so row 0 of pixels is the top row and At
    // needs no flipping; 32 bits per pixel make each pixel one uint32_t.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels), nullptr, 0);
    previous = SelectObject(dc, bitmap);
    width = w;
  }
  ~Dib() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // No bounds check: x must stay below width and y below the height given to the constructor.
  uint32_t& At(int x, int y) { return pixels[y * width + x]; }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
  uint32_t* pixels = nullptr;
  int width;
};

TEST(Gdi, DibSectionIsZeroedTopDownAndGuardedWhileSelected) {
  Dib d(5, 3);
  ASSERT_NE(d.pixels, nullptr);
  ASSERT_NE(d.previous, nullptr);
  // (4, 2) is index 2 * 5 + 4 = 14, the last pixel of the 5x3 section.
  EXPECT_EQ(d.At(4, 2), 0u);
  EXPECT_FALSE(DeleteObject(d.bitmap));  // still selected
  // SelectObject returns the object it replaces, so two swaps restore the original state and each
  // call hands back the other object.
  EXPECT_EQ(SelectObject(d.dc, d.previous), d.bitmap);
  EXPECT_EQ(SelectObject(d.dc, d.bitmap), d.previous);
  BITMAPINFO wrong{};
  wrong.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, -4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = reinterpret_cast<void*>(1);
  // A 24-bit header is refused. The bits pointer was primed with 1 so that a stale value would
  // show, and it comes back cleared to null.
  EXPECT_EQ(CreateDIBSection(d.dc, &wrong, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  // A pointer that is not a context handle is rejected rather than used as one.
  EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(&wrong)));
}

TEST(Gdi, BitBltCopiesTheOverlapOnly) {
  Dib src(4, 4), dst(6, 6);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.At(x, y) = 0xFF000000u | (y << 8) | x;
  // At x = -1, source column 0 falls off the left edge, and starting at row 4 of a 6-row
  // destination leaves room for only two rows. Only source columns 1-3 of rows 0-1 land.
  EXPECT_TRUE(BitBlt(dst.dc, -1, 4, 4, 4, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At(0, 4), 0xFF000001u);  // source column 1 lands at column 0
  // Destination (2, 5) is source x = 2 + 1 = 3, y = 5 - 4 = 1, which gives 0xFF000103.
  EXPECT_EQ(dst.At(2, 5), 0xFF000103u);
  // Destination (3, 5) would need source column 4, which lies past the 4-wide source, so the pixel
  // stays zero.
  EXPECT_EQ(dst.At(3, 5), 0u);
  // A raster operation the layer does not handle makes BitBlt fail.
  EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 0x00EE0086));
  // A context over pixels owned elsewhere, as a window's.
  std::vector<uint32_t> window(8 * 2, 7);
  // The surface is 7 pixels wide and 2 tall, with rows 8 pixels apart, so index 7 of each row is
  // padding the blit must leave alone.
  HDC windowDc = OrvoCreateSurfaceDC(window.data(), 7, 2, 8);
  // Drawn at x = 5, only columns 5 and 6 fit. window[6] is row 0, column 6, which receives source
  // column 6 - 5 = 1.
  EXPECT_TRUE(BitBlt(windowDc, 5, 0, 4, 4, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(window[6], 0xFF000001u);
  EXPECT_EQ(window[7], 7u);  // the padding past the width
  EXPECT_TRUE(DeleteDC(windowDc));
}

// Selects a 12-pixel font into a 100x40 DIB for each test. TearDown reselects the old object first
// so that deleting the font succeeds.
class GdiText : public ::testing::Test {
 protected:
  void SetUp() override {
    font = CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    ASSERT_NE(font, nullptr);
    old = SelectObject(dib.dc, font);
  }
  void TearDown() override {
    SelectObject(dib.dc, old);
    EXPECT_TRUE(DeleteObject(font));
  }
  // DT_CALCRECT on an empty rect grows right to the text's extent without drawing. DT_NOPREFIX
  // keeps any ampersand literal.
  int Width(const char* text) {
    RECT r{0, 0, 0, 0};
    DrawTextA(dib.dc, text, -1, &r, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    return r.right;
  }
  // Declared before font and old, so the context exists by the time SetUp selects into it.
  Dib dib{100, 40};
  HFONT font = nullptr;
  HGDIOBJ old = nullptr;
};

TEST_F(GdiText, MetricsFollowTheCellHeight) {
  TEXTMETRICA m{};
  ASSERT_TRUE(GetTextMetricsA(dib.dc, &m));
  EXPECT_EQ(m.tmHeight, 12);
  // Ascent plus descent fills exactly the requested 12-pixel cell.
  EXPECT_EQ(m.tmAscent + m.tmDescent, 12);
  EXPECT_GT(m.tmAscent, m.tmDescent);
  HFONT bold = CreateFontA(12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(dib.dc, bold);
  int boldWidth = Width("Sustain");
  SelectObject(dib.dc, font);
  EXPECT_GT(boldWidth, Width("Sustain"));
  EXPECT_TRUE(DeleteObject(bold));
}

TEST_F(GdiText, CalcRectMeasuresLinesAndPrefixes) {
  RECT r{3, 4, 3, 4};
  // Without DT_SINGLELINE the newline splits the text into two 12-pixel lines, so the call returns
  // 24 and bottom becomes 4 + 24 = 28.
  EXPECT_EQ(DrawTextA(dib.dc, "ab\ncd", -1, &r, DT_CALCRECT), 24);
  EXPECT_EQ(r.bottom, 28);
  EXPECT_EQ(r.right - r.left, std::max(Width("ab"), Width("cd")));
  RECT prefixed{0, 0, 0, 0};
  // Without DT_NOPREFIX the ampersand is consumed as a prefix mark and takes no width.
  DrawTextA(dib.dc, "&Mix", -1, &prefixed, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(prefixed.right, Width("Mix"));
  // Widths add exactly across the join, with no adjustment between the pairs.
  EXPECT_EQ(Width("ab") + Width("cd"), Width("abcd"));
  EXPECT_EQ(Width(""), 0);
}

TEST_F(GdiText, DrawsInkInsideTheAlignedBoxAndClips) {
  SetTextColor(dib.dc, RGB(255, 0, 0));
  SetBkMode(dib.dc, TRANSPARENT);
  RECT r{0, 0, 100, 40};
  // With DT_BOTTOM the return value is the offset from the rect's top to the bottom of the text:
  // 40. The 12-pixel line therefore starts at row 28.
  EXPECT_EQ(DrawTextA(dib.dc, "HI", -1, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM), 40);
  int inkLeft = 100, inkTop = 40;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      if (dib.At(x, y)) inkLeft = std::min(inkLeft, x), inkTop = std::min(inkTop, y);
  EXPECT_GE(inkLeft, 100 - Width("HI"));
  EXPECT_GE(inkTop, 28);
  // Only the green and blue bytes are checked, so any amount of red passes while any green or blue
  // fails.
  EXPECT_EQ(dib.At(inkLeft, 39) & 0xFFFF, 0u);  // red ink only
  // Opaque mode fills the line's box; a rect of one row clips everything else.
  SetBkMode(dib.dc, OPAQUE);
  SetBkColor(dib.dc, RGB(0, 0, 255));
  RECT thin{0, 0, 100, 1};
  DrawTextA(dib.dc, "HI", -1, &thin, DT_SINGLELINE);
  // COLORREF keeps blue in its high byte, but the 32-bit DIB stores blue in the low byte with
  // opaque alpha, so the fill reads 0xFF0000FF.
  EXPECT_EQ(dib.At(0, 0), 0xFF0000FFu);
  EXPECT_EQ(dib.At(0, 1), 0u);
}

TEST_F(GdiText, WideTextJoinsSurrogatePairs) {
  // The same leading unit appears as part of a pair and alone; both strings must measure wider
  // than zero.
  const WCHAR pair[] = {0xD83C, 0xDFB8, 0};
  const WCHAR lone[] = {0xD83C, 0};
  RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
  DrawTextW(dib.dc, pair, -1, &a, DT_SINGLELINE | DT_CALCRECT);
  DrawTextW(dib.dc, lone, -1, &b, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_GT(a.right, 0);
  EXPECT_GT(b.right, 0);
}

// Editors in several windows may draw at once; each has its own context, the fonts and glyphs are shared.
TEST(Gdi, ContextsDrawTextFromSeveralThreads) {
  // One font is selected into two contexts at once. DeleteObject succeeds only because each thread
  // reselects its old object before its Dib goes away.
  HFONT shared = CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  auto work = [shared] {
    Dib d(60, 20);
    HGDIOBJ old = SelectObject(d.dc, shared);
    for (int i = 0; i < 50; ++i) {
      RECT r{0, 0, 60, 20};
      // Varies the middle letter through the alphabet, so the threads draw differing strings.
      const char text[] = {'a', char('a' + i % 26), 'Z', 0};
      DrawTextA(d.dc, text, -1, &r, DT_SINGLELINE | DT_CENTER);
    }
    SelectObject(d.dc, old);
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_TRUE(DeleteObject(shared));
}

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::u16string expected;  // empty: the strict conversion fails
};

const Utf8Case kUtf8Cases[] = {
    {"Ascii", "Mix", u"Mix"},
    {"TwoBytes", "\xC3\x84", u"\u00C4"},
    {"ThreeBytes", "\xE2\x82\xAC", u"\u20AC"},
    {"FourBytesMakeAPair", "\xF0\x9F\x8E\xB8", u"\U0001F3B8"},
    {"Overlong", "\xC0\xAF", u""},
    {"LoneContinuation", "a\x80", u""},
    {"Truncated", "\xE2\x82", u""},
    {"Surrogate", "\xED\xA0\x80", u""},
    {"BeyondUnicode", "\xF4\x90\x80\x80", u""},
};

class Utf8Table : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Table, ConvertsStrictly) {
  const Utf8Case& c = GetParam();
  WCHAR out[16] = {};
  // Passes an explicit byte count, so no terminator is converted. With MB_ERR_INVALID_CHARS, bad
  // input returns 0, and the resulting empty string matches an empty expectation.
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), int(c.bytes.size()), out, 16);
  EXPECT_EQ(std::u16string(out, n), c.expected);
  // A null buffer with size 0 asks only for the needed length, which must agree with the real
  // conversion.
  EXPECT_EQ(
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), int(c.bytes.size()), nullptr, 0),
      int(c.expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Unicode, Utf8Table, ::testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Unicode, LenientConversionReplacesAndZeroTerminatedCountsTheZero) {
  WCHAR out[8] = {};
  // The literal is split because "\xFFb" would read the b as another hex digit. Without the strict
  // flag, the bad byte becomes 0xFFFD and three bytes still give three units.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0,
                                "a\xFF"
                                "b",
                                3, out, 8),
            3);
  EXPECT_EQ(out[1], 0xFFFD);
  // A length of -1 converts the terminator too, so "ab" counts 3.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, out, 8), 3);
  EXPECT_EQ(out[2], 0);
  // A buffer too small for all three units fails with 0 instead of truncating.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, out, 2), 0);  // too small
}

TEST(Registry, KeysExistOnlyOnceCreated) {
  HKEY key = nullptr;
  // A failed open leaves the out handle null.
  EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\OrvoProbe", &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  OrvoRegistryCreateKey(HKEY_LOCAL_MACHINE, "Software\\OrvoProbe");
  // Key paths match regardless of case.
  ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\orvoprobe", &key), ERROR_SUCCESS);
  HKEY parent = nullptr;
  EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software", &parent), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // Closing an already-closed handle is rejected.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  OrvoRegistryDeleteKey(HKEY_LOCAL_MACHINE, "Software\\OrvoProbe");
  EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\OrvoProbe", &key), ERROR_FILE_NOT_FOUND);
  // A key under one root is not visible under another.
  EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\OrvoProbe", &key), ERROR_FILE_NOT_FOUND);
}

TEST(Resources, FoundByModuleIdAndType) {
  // The handle is only a distinct number that resources are filed under.
  auto module = reinterpret_cast<HMODULE>(uintptr_t{0x7700});
  static const char bytes[] = "abcdefgh";
  OrvoRegisterResource(module, 100, "PNG", bytes, 8);
  // Type names match regardless of case.
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(100), "png");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(SizeofResource(module, found), 8u);
  // LockResource yields the registered pointer itself.
  EXPECT_EQ(LockResource(LoadResource(module, found)), bytes);
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(100), "BMP"), nullptr);
  // A string name does not match a resource registered by numeric id.
  EXPECT_EQ(FindResourceA(module, "named", "PNG"), nullptr);
  EXPECT_EQ(FindResourceA(reinterpret_cast<HMODULE>(uintptr_t{0x7701}), MAKEINTRESOURCEA(100), "PNG"),
            nullptr);
  OrvoUnregisterResources(module);
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(100), "PNG"), nullptr);
  // A handle kept past the withdrawal finds nothing rather than freed memory.
  EXPECT_EQ(SizeofResource(module, found), 0u);
  EXPECT_EQ(LoadResource(module, found), nullptr);
}

}  // namespace
