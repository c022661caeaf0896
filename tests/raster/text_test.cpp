// Text through LICE_CachedFont: measuring, the native and cached ways against each other, the glyph blend,
// line feeds and UTF-8. On Linux no registry key for Wine exists in this program, so native fonts draw
// natively; the Windows build run under Wine finds the key and draws them the cached way.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/win32.h"
#include "raster/blit.h"
#include "raster/cached_font.h"
#include "raster/font_shared.h"

namespace {

constexpr UINT kLabelFormat = DT_SINGLELINE | DT_NOCLIP | DT_VCENTER | DT_CENTER;  // the editor's labels

struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, maxRed = 0, count = 0;
};

void Fill(LICE_IBitmap& b, PackedPixel p) {
  for (int y = 0; y < b.Height(); ++y) std::fill_n(b.Pixels() + y * b.RowStride(), b.Width(), p);
}

// Pixels that differ from the background.
Ink InkOf(LICE_IBitmap& b, PackedPixel background) {
  Ink ink;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      PackedPixel p = b.Pixels()[y * b.RowStride() + x];
      if (p == background) continue;
      ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      ink.maxRed = std::max(ink.maxRed, PixelRed(p));
      ++ink.count;
    }
  }
  return ink;
}

class Text : public ::testing::Test {
 protected:
  void SetUp() override { font.AttachNativeFont(MakeFont(12, 400), kFontOwnsHandle | kFontPreferNative); }
  static HFONT MakeFont(int height, int weight) {
    return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  }
  // Draws white text on black and returns the bitmap's ink.
  Ink Draw(LICE_IBitmap& b, const char* text, UINT format, RECT rect = RECT{0, 0, 120, 30}) {
    Fill(b, 0xFF000000);
    font.SetInkColor(0xFFFFFFFF);
    font.DrawTextInRect(&b, text, -1, &rect, format);
    return InkOf(b, 0xFF000000);
  }
  RECT Measure(const char* text, UINT format) {
    RECT r{10, 20, 10, 20};
    font.DrawTextInRect(nullptr, text, -1, &r, format | DT_CALCRECT);
    return r;
  }
  LICE_CachedFont font;
};

TEST_F(Text, FontReportsItsRowHeight) {
  ASSERT_NE(font.NativeFont(), nullptr);
  EXPECT_EQ(font.RowHeight(), 12);
}

TEST_F(Text, MeasuringGivesTheExtentWithoutDrawing) {
  LICE_SysBitmap b(120, 30);
  Fill(b, 0x11223344);
  for (UINT way : {0u, kTextNeverNative}) {
    RECT r{5, 6, 5, 6};
    int height = font.DrawTextInRect(&b, "Sustain", -1, &r, DT_SINGLELINE | DT_CALCRECT | way);
    EXPECT_EQ(r.left, 5);
    EXPECT_GT(r.right - r.left, 25) << way;
    EXPECT_LT(r.right - r.left, 55) << way;
    EXPECT_EQ(r.bottom - r.top, height) << way;
    EXPECT_GE(height, 9) << way;
    EXPECT_LE(height, 12) << way;
  }
  EXPECT_EQ(InkOf(b, 0x11223344).count, 0);
  RECT empty{3, 3, 3, 3};
  EXPECT_EQ(font.DrawTextInRect(nullptr, "", -1, &empty, DT_CALCRECT | kTextNeverNative), 0);
  EXPECT_EQ(empty.right, 3);
}

// The last text needs UTF-8 in both ways and no prefix processing in the native one.
TEST_F(Text, NativeAndCachedPlaceTheSameText) {
  for (const char* text : {"Sustain 7.5", "Gain -3.0 dB", "\xC3\x84pfel & Mix 100%"}) {
    LICE_SysBitmap native(120, 30), cached(120, 30);
    Ink a = Draw(native, text, kLabelFormat);
    Ink b = Draw(cached, text, kLabelFormat | kTextNeverNative);
    ASSERT_GT(a.count, 20) << text;
    EXPECT_NEAR(a.left, b.left, 1) << text;
    EXPECT_NEAR(a.right, b.right, 1) << text;
    EXPECT_NEAR(a.top, b.top, 1) << text;
    EXPECT_NEAR(a.bottom, b.bottom, 1) << text;
    EXPECT_NEAR(a.count, b.count, a.count / 10) << text;
  }
}

// A bitmap without a device context takes the native way through the scratch bitmap.
TEST_F(Text, NativeWayWithoutContextMatchesTheContextDrawing) {
  LICE_SysBitmap withContext(120, 30);
  LICE_MemBitmap withoutContext(120, 30);
  Ink a = Draw(withContext, "Tone", kLabelFormat);
  Ink b = Draw(withoutContext, "Tone", kLabelFormat);
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.right, b.right);
  EXPECT_EQ(a.top, b.top);
  EXPECT_EQ(a.count, b.count);
}

// Lines after the first keep their alignment without a device context, and a copy back below full opacity
// leaves every pixel the text did not touch exactly as it was.
TEST_F(Text, NativeWayWithoutContextAlignsEveryLineAndLeavesTheRestAlone) {
  for (UINT align : {UINT{DT_CENTER}, UINT{DT_RIGHT}, UINT{DT_LEFT}}) {
    SCOPED_TRACE(align);
    LICE_SysBitmap withContext(120, 40);
    LICE_MemBitmap withoutContext(120, 40);
    const UINT format = align | DT_NOCLIP;
    RECT rect{0, 0, 120, 40};
    Ink a = Draw(withContext, "Sustain\nA", format, rect);
    Ink b = Draw(withoutContext, "Sustain\nA", format, rect);
    ASSERT_GT(a.count, 20);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.bottom, b.bottom);
    EXPECT_EQ(a.count, b.count);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x)
        ASSERT_EQ(withContext.Pixels()[y * withContext.RowStride() + x],
                  withoutContext.Pixels()[y * withoutContext.RowStride() + x])
            << x << "," << y;

    // The same drawing at opacity 0.5 over an opaque background: only the pixels inked above may change.
    LICE_MemBitmap half(120, 40);
    Fill(half, 0xFF000000);
    font.SetBlend(Copy, 0.5f);
    font.DrawTextInRect(&half, "Sustain\nA", -1, &rect, format);
    font.SetBlend(Copy, 1.0f);
    int changed = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 120; ++x) {
        const PackedPixel full = withoutContext.Pixels()[y * withoutContext.RowStride() + x];
        const PackedPixel blended = half.Pixels()[y * half.RowStride() + x];
        if (full == 0xFF000000) {
          ASSERT_EQ(blended, 0xFF000000u) << x << "," << y;
        } else {
          changed += blended != 0xFF000000;
        }
      }
    }
    EXPECT_GT(changed, a.count / 2);
  }
}

struct WayCase {
  const char* name;
  int fontFlags;
  int height;
  UINT format;
  bool native;
};

const WayCase kWayCases[] = {
    {"PreferredNative", kFontOwnsHandle | kFontPreferNative, 12, 0, true},
    {"NeverNative", kFontOwnsHandle | kFontPreferNative, 12, kTextNeverNative, false},
    {"InkAlphaCounts", kFontOwnsHandle | kFontPreferNative, 12, kTextInkAlpha, false},
    {"NotPreferred", kFontOwnsHandle, 12, 0, false},
    {"EffectFlag", kFontOwnsHandle | kFontPreferNative | kFontShadow, 12, 0, false},
    {"AllGlyphsAtAttach", kFontOwnsHandle | kFontPreferNative | kFontAllGlyphsAtAttach, 12, 0, false},
    {"RowsOf256AreAlwaysNative", kFontOwnsHandle, 300, kTextNeverNative, true},
};

// Only the cached way honours the blend opacity; that shows which way drew. Under Wine only rows of 256
// and more are drawn natively.
TEST_F(Text, TheWayFollowsTheFontFlagsAndTheFormat) {
  const bool underWine = font_shared::WineState() == 1;
  for (const WayCase& c : kWayCases) {
    font.AttachNativeFont(MakeFont(c.height, 700), c.fontFlags);
    font.SetBlend(Copy, 0.5f);
    LICE_SysBitmap b(120, 30);
    int maxRed = Draw(b, "HH", kLabelFormat | c.format).maxRed;
    EXPECT_EQ(maxRed == 255, c.native && (!underWine || c.height >= 256)) << c.name << " " << maxRed;
  }
}

TEST_F(Text, InkAlphaScalesTheOpacity) {
  LICE_SysBitmap b(120, 30);
  Fill(b, 0xFF000000);
  font.SetInkColor(0x80FFFFFF);
  RECT r{0, 0, 120, 30};
  font.DrawTextInRect(&b, "HH", -1, &r, kLabelFormat | kTextInkAlpha);
  Ink half = InkOf(b, 0xFF000000);
  EXPECT_GT(half.maxRed, 100);
  EXPECT_LE(half.maxRed, 129);
}

// Full coverage blends to one exact word per opacity (div 256 truncating toward zero). Ink 0xFF2050A0 over
// transparent black: colour ink + ((0 - ink) x k) div 256, alpha the byte of (-255 x k) div 256 - 1, with
// k = 0 at ia 256, 256 - 127 at ia 128, 256 - 63 at ia 64, and 0 at ia 384 (384 x 255 passes 65792).
struct CoverageCase {
  float opacity;
  PackedPixel fullCoverage;
};

const CoverageCase kCoverageCases[] = {
    {1.0f, 0xFF2050A0}, {0.5f, 0x7F102850}, {0.25f, 0x3F081428}, {1.5f, 0xFF2050A0}};

TEST_F(Text, FullCoverageGivesAnExactWordAndZeroCoverageNothing) {
  font.AttachNativeFont(MakeFont(48, 700), kFontOwnsHandle | kFontPreferNative);
  font.SetInkColor(0xFF2050A0);
  int exactAtFullOpacity = 0;
  for (const CoverageCase& c : kCoverageCases) {
    LICE_MemBitmap b(100, 60);
    Fill(b, 0);
    font.SetBlend(Copy, c.opacity);
    RECT r{10, 5, 100, 60};
    font.DrawTextInRect(&b, "IO", -1, &r, DT_SINGLELINE | kTextNeverNative);
    int exact = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 100; ++x) exact += b.Pixels()[y * b.RowStride() + x] == c.fullCoverage;
    EXPECT_GT(exact, 100) << c.opacity;  // the stem of a 48-pixel bold I alone has more
    // The rows above the letters and the I's side bearing lie in the glyph boxes with coverage 0: untouched.
    Ink ink = InkOf(b, 0);
    EXPECT_GT(ink.top, r.top) << c.opacity;
    EXPECT_GT(ink.left, r.left) << c.opacity;
    EXPECT_LT(ink.right, r.left + 60) << c.opacity;
    if (c.opacity == 1.0f) exactAtFullOpacity = exact;
    // Above full opacity, the O's partial coverage reaches the ink as well.
    if (c.opacity > 1.0f) {
      EXPECT_GT(exact, exactAtFullOpacity);
    }
  }
}

TEST_F(Text, LineFeedIsASpaceInSingleLineTextAndANewLineOtherwise) {
  RECT spaced = Measure("A B", DT_SINGLELINE | kTextNeverNative);
  RECT single = Measure("A\nB", DT_SINGLELINE | kTextNeverNative);
  RECT multi = Measure("A\r\nB", kTextNeverNative);
  EXPECT_EQ(single.right - single.left, spaced.right - spaced.left);
  EXPECT_EQ(single.bottom - single.top, spaced.bottom - spaced.top);
  EXPECT_EQ(multi.bottom - multi.top, font.RowHeight() + (single.bottom - single.top));
  EXPECT_LT(multi.right - multi.left, single.right - single.left);
  // Drawing walks the text by the same rules: a space, or back to the left edge one row lower.
  LICE_SysBitmap b(120, 40);
  Ink spacedInk = Draw(b, "A B", DT_SINGLELINE | kTextNeverNative);
  Ink joinedInk = Draw(b, "AB", DT_SINGLELINE | kTextNeverNative);
  Ink singleInk = Draw(b, "A\nB", DT_SINGLELINE | kTextNeverNative);
  EXPECT_EQ(singleInk.right, spacedInk.right);
  EXPECT_EQ(singleInk.count, spacedInk.count);
  Ink multiInk = Draw(b, "A\r\nB", kTextNeverNative, RECT{0, 0, 120, 40});
  EXPECT_GE(multiInk.bottom - multiInk.top, font.RowHeight());
  EXPECT_LT(multiInk.right, joinedInk.right);
}

TEST_F(Text, FourByteCharacterDrawsAsASpaceInTheCachedWay) {
  LICE_SysBitmap withEmoji(120, 30), withSpace(120, 30);
  Ink a = Draw(withEmoji,
               "A\xF0\x9F\x8E\xB8"
               "B",
               DT_SINGLELINE | kTextNeverNative);
  Ink b = Draw(withSpace, "A B", DT_SINGLELINE | kTextNeverNative);
  EXPECT_EQ(a.right, b.right);
  EXPECT_EQ(a.count, b.count);
}

TEST_F(Text, TwoByteCharactersMeasureAlikeBothWays) {
  RECT native = Measure("\xC3\x84pfel", DT_SINGLELINE);
  RECT cached = Measure("\xC3\x84pfel", DT_SINGLELINE | kTextNeverNative);
  EXPECT_EQ(native.right, cached.right);
  // Ill-formed UTF-8 does not convert and is drawn byte for byte.
  RECT bytes = Measure("\xC3(pfel", DT_SINGLELINE);
  EXPECT_GT(bytes.right - bytes.left, 10);
}

}  // namespace
