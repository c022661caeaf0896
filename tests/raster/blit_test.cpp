// Bitmap sizes and strides, the blend arithmetic, clipping, and the fast paths against the general path.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "raster/bitmap.h"
#include "raster/blit.h"

namespace {

PackedPixel& At(LICE_IBitmap& b, int x, int y) { return b.Pixels()[y * b.RowStride() + x]; }

void Fill(LICE_IBitmap& b, PackedPixel p) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) At(b, x, y) = p;
}

struct BlendCase {
  const char* name;
  int mode;
  float opacity;
  PackedPixel src;
  PackedPixel dst;
  PackedPixel expected;
};

// Expected words worked out by hand from the channel rules (div 256 truncating toward zero).
const BlendCase kBlendCases[] = {
    // sa 128, red 200 over red 100, alpha 0: 200 + (-100 x 127) div 256 = 151; alpha 0 + 128.
    {"OverFullHalfAlpha", AlphaOver, 1.0f, 0x80C80000, 0x00640000, 0x80970000},
    // sa 255 at 0.25: a = 64; red 0 -> 255 moves 64/256: 255 + (0-255) x 192 div 256 = 64; alpha 10 + 64.
    {"OverQuarter", AlphaOver, 0.25f, 0xFFFF0000, 0x0A00FF00, 0x4A40BF00},
    {"OverOpaqueCopies", AlphaOver, 1.0f, 0xFF123456, 0x00ABCDEF, 0xFF123456},
    {"OverAlphaZeroUntouched", AlphaOver, 1.0f, 0x00FFFFFF, 0x11223344, 0x11223344},
    {"OverAlphaZeroUntouchedPartial", AlphaOver, 0.6f, 0x00FFFFFF, 0x11223344, 0x11223344},
    {"CopyHalfWhiteOverBlack", Copy, 0.5f, 0xFFFFFFFF, 0x00000000, 0x7F7F7F7F},
    // ia 64 (0.25): 0 + (255 - 0) x 192 div 256 = 191 for every byte.
    {"CopyQuarter", Copy, 0.25f, 0x00000000, 0xFFFFFFFF, 0xBFBFBFBF},
    {"CopyFull", Copy, 1.0f, 0x01020304, 0xFFFFFFFF, 0x01020304},
    // a = 256: 200 + 200 = 400 clamps to 255; alpha 255 + 255 clamps.
    {"AddClamps", AlphaAdd, 1.0f, 0xFFC8C8C8, 0xFFC8C8C8, 0xFFFFFFFF},
    {"AddAlphaZeroUntouched", AlphaAdd, 1.0f, 0x00FFFFFF, 0x10101010, 0x10101010},
    // s = 255 at a = 256: k = 1, so d x 256 clamps to 255 unless d is 0.
    {"DodgeClamps", AlphaDodge, 1.0f, 0xFFFFFFFF, 0x01010100, 0xFFFFFF00},
    // s = 128, a = 256: k = 128, 100 x 256 div 128 = 200; alpha d 0 stays 0.
    {"DodgeDoubles", AlphaDodge, 1.0f, 0xFF808080, 0x00646464, 0x00C8C8C8},
    // Partly transparent sources below full opacity, where the source alpha and ia combine:
    // sa 128 at 0.5 (ia 128): a = (129 x 128) div 256 = 64; red 200 + (-100 x 192) div 256 = 125; alpha 64.
    {"OverHalfAlphaHalfOpacity", AlphaOver, 0.5f, 0x80C80000, 0x00640000, 0x407D0000},
    // sa 64 at 0.25 (ia 64): a = (65 x 64) div 256 = 16; 255 + (-255 x 240) div 256 = 16; alpha clamps.
    {"OverQuarterAlphaQuarterOpacity", AlphaOver, 0.25f, 0x40FFFFFF, 0xFF000000, 0xFF101010},
    // a = 64: 16 + 200 x 64 div 256 = 66, 16 + 25 = 41, 16 + 12 = 28; alpha 16 + 128 x 64 div 256 = 48.
    {"AddHalfAlphaHalfOpacity", AlphaAdd, 0.5f, 0x80C86432, 0x10101010, 0x3042291C},
    // a = 64: k = 256 - 128 x 64 div 256 = 224; 100 x 256 div 224 = 114; alpha 64 x 256 div 224 = 73.
    {"DodgeHalfAlphaHalfOpacity", AlphaDodge, 0.5f, 0x80808080, 0x40646464, 0x49727272},
};

class BlendTable : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendTable, GivesTheExactWord) {
  for (bool fast : {true, false}) {
    SetBlitFastPaths(fast);
    LICE_MemBitmap src(1, 1), dst(1, 1);
    At(src, 0, 0) = GetParam().src;
    At(dst, 0, 0) = GetParam().dst;
    BlitBitmap(&dst, &src, 0, 0, 0, 0, 1, 1, GetParam().opacity, GetParam().mode);
    EXPECT_EQ(At(dst, 0, 0), GetParam().expected) << std::hex << "fast paths " << fast;
  }
  SetBlitFastPaths(true);
}

INSTANTIATE_TEST_SUITE_P(Blit, BlendTable, ::testing::ValuesIn(kBlendCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Blit, StorePixelClampedClampsEachChannel) {
  PackedPixel p = 0;
  StorePixelClamped(&p, -5, 300, 128, 255);
  EXPECT_EQ(p, 0xFF00FF80u);
}

// The fast paths must give what the general path gives, pixel for pixel, for every mode and opacity.
TEST(Blit, FastPathsMatchTheGeneralPath) {
  std::mt19937 random(7);
  LICE_MemBitmap src(37, 11), base(37, 11);
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 37; ++x) {
      PackedPixel p = random();
      int pick = random() % 4;  // plenty of fully transparent and fully opaque pixels
      if (pick == 0) p &= 0x00FFFFFF;
      if (pick == 1) p |= 0xFF000000;
      At(src, x, y) = p;
      At(base, x, y) = random();
    }
  }
  for (int mode : {Copy, AlphaOver, AlphaAdd, AlphaDodge}) {
    for (float opacity : {1.0f, 0.5f, 0.3f, 0.999f}) {
      LICE_MemBitmap fast(37, 11), general(37, 11);
      BlitBitmap(&fast, &base, 0, 0, 0, 0, 37, 11, 1.0f, Copy);
      BlitBitmap(&general, &base, 0, 0, 0, 0, 37, 11, 1.0f, Copy);
      SetBlitFastPaths(true);
      BlitBitmap(&fast, &src, 0, 0, 0, 0, 37, 11, opacity, mode);
      SetBlitFastPaths(false);
      BlitBitmap(&general, &src, 0, 0, 0, 0, 37, 11, opacity, mode);
      SetBlitFastPaths(true);
      for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(At(fast, x, y), At(general, x, y)) << mode << " " << opacity;
    }
  }
}

// Each source pixel holds its own coordinates, so the destination shows which source pixel landed where.
struct ClipCase {
  const char* name;
  int dstX, dstY;
  RECT srcRect;
  int firstX, firstY;        // destination pixel of the first copied source pixel, -1: nothing copied
  int srcFirstX, srcFirstY;  // that source pixel
  int copiedColumns, copiedRows;
};

const ClipCase kClipCases[] = {
    {"NegativeDestinationSkipsColumns", -5, 0, {0, 0, 20, 10}, 0, 0, 5, 0, 15, 10},
    {"SourcePastRightEdgeIsCut", 0, 0, {15, 0, 40, 10}, 0, 0, 15, 0, 5, 10},
    {"NegativeSourceMovesDestination", 0, 0, {-3, -2, 20, 10}, 3, 2, 0, 0, 20, 10},
    {"CutAtDestinationEdge", 25, 15, {0, 0, 20, 10}, 25, 15, 0, 0, 5, 5},
    {"EntirelyOutside", 30, 0, {0, 0, 20, 10}, -1, -1, 0, 0, 0, 0},
    {"EntirelyOutsideNegative", -20, 0, {0, 0, 20, 10}, -1, -1, 0, 0, 0, 0},
    {"EmptySourceRect", 0, 0, {5, 5, 5, 9}, -1, -1, 0, 0, 0, 0},
};

class ClipTable : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTable, CopiesOnlyTheOverlap) {
  const ClipCase& c = GetParam();
  LICE_MemBitmap src(20, 10), dst(30, 20);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) At(src, x, y) = 0xFF000000u | (y << 8) | x;
  Fill(dst, 0x12345678);
  BlitRect(&dst, &src, c.dstX, c.dstY, &c.srcRect, 1.0f, Copy);
  int copied = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      if (At(dst, x, y) == 0x12345678u) continue;
      ++copied;
      EXPECT_EQ(At(dst, x, y),
                0xFF000000u | ((c.srcFirstY + y - c.firstY) << 8) | (c.srcFirstX + x - c.firstX));
    }
  }
  EXPECT_EQ(copied, c.copiedColumns * c.copiedRows);
}

INSTANTIATE_TEST_SUITE_P(Blit, ClipTable, ::testing::ValuesIn(kClipCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Blit, NothingHappensWithoutBitmapsOrOpacity) {
  LICE_MemBitmap src(2, 2), dst(2, 2), empty;
  Fill(src, 0xFFFFFFFF);
  Fill(dst, 0x01010101);
  BlitBitmap(&dst, &src, 0, 0, 0, 0, 2, 2, 0.0f, Copy);
  BlitBitmap(&dst, &empty, 0, 0, 0, 0, 2, 2, 1.0f, Copy);
  BlitBitmap(&dst, nullptr, 0, 0, 0, 0, 2, 2, 1.0f, Copy);
  BlitBitmap(&dst, &src, 0, 0, 0, 0, 2, 2, 1.0f, 0x777);  // names no mode
  EXPECT_EQ(At(dst, 1, 1), 0x01010101u);
}

TEST(Bitmaps, MemBitmapPadsRowsAndAlignsPixels) {
  LICE_MemBitmap b(5, 3, 4);
  EXPECT_EQ(b.RowStride(), 8);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Pixels()) % 64, 0u);
  EXPECT_EQ(LICE_MemBitmap(5, 3, 1).RowStride(), 5);
  EXPECT_FALSE(b.SetSize(5, 3));
  EXPECT_TRUE(b.SetSize(0, 3));
  EXPECT_EQ(b.Pixels(), nullptr);
  EXPECT_EQ(b.Width(), 0);
}

TEST(Bitmaps, MemBitmapTooLargeBecomesEmpty) {
  LICE_MemBitmap b(4, 4);
  EXPECT_TRUE(b.SetSize(70000, 70000));  // more bytes than an int32 can count
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Pixels(), nullptr);
}

TEST(Bitmaps, SysBitmapStrideFollowsItsDib) {
  LICE_SysBitmap b(410, 460);
  ASSERT_NE(b.Pixels(), nullptr);
  ASSERT_NE(b.DeviceContext(), nullptr);
  EXPECT_EQ(b.RowStride(), 412);
  PackedPixel* first = b.Pixels();
  EXPECT_TRUE(b.SetSize(300, 300));
  EXPECT_EQ(b.Pixels(), first);
  EXPECT_EQ(b.RowStride(), 412);
  EXPECT_EQ(b.Width(), 300);
  EXPECT_TRUE(b.SetSize(500, 500));
  EXPECT_EQ(b.RowStride(), 500);
  At(b, 499, 499) = 0xFFFFFFFF;  // the whole new DIB is addressable
  EXPECT_FALSE(b.SetSize(500, 500));
}

}  // namespace
