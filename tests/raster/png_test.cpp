// PNG decoding of every colour type the decoder transforms, into new and given bitmaps, and its failures.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <zlib.h>

#include "platform/win32.h"
#include "raster/deferred_png.h"
#include "raster/png_image.h"
#include "tests/raster/png_fixture.h"

namespace {

std::vector<PackedPixel> PixelsOf(LICE_IBitmap* b) {
  std::vector<PackedPixel> out;
  for (int y = 0; y < b->Height(); ++y)
    for (int x = 0; x < b->Width(); ++x) out.push_back(b->Pixels()[y * b->RowStride() + x]);
  return out;
}

struct DecodeCase {
  const char* name;
  PngLayout layout;
  std::vector<PackedPixel> expected;  // row after row
};

PngLayout Image(int w, int h, int type, int depth, std::vector<uint8_t> samples) {
  PngLayout s;
  s.width = w;
  s.height = h;
  s.colourType = type;
  s.bitDepth = depth;
  s.samples = std::move(samples);
  return s;
}

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> cases;
  cases.push_back({"Rgba",
                   Image(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {10, 20, 30, 40, 250, 0, 5, 255}),
                   {0x280A141E, 0xFFFA0005}});
  cases.push_back({"RgbGetsOpaqueAlpha",
                   Image(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 200, 100, 50}),
                   {0xFF010203, 0xFFC86432}});
  PngLayout palette = Image(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2});
  palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  cases.push_back({"PaletteOpaque", palette, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}});
  palette.paletteAlpha = {0, 128};  // the third entry stays opaque
  cases.push_back({"PaletteWithTransparency", palette, {0x00FF0000, 0x8000FF00, 0xFF0000FF}});
  cases.push_back(
      {"Grey1Bit", Image(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}), {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}});
  PngLayout key = Image(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 9});
  key.greyKey = true;
  key.keyGrey = 7;
  cases.push_back({"GreyKeyBecomesAlpha", key, {0x00070707, 0xFF090909}});
  cases.push_back({"Rgb16Stripped",
                   Image(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0xFF, 0xAB, 0x00, 0x01, 0x80}),
                   {0xFF12AB01}});
  cases.push_back(
      {"GreyAlpha16", Image(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x40, 0x01, 0x7F, 0xFF}), {0x7F404040}});
  std::vector<uint8_t> rgb;
  std::vector<PackedPixel> words;
  for (int i = 0; i < 9 * 7; ++i) {
    rgb.insert(rgb.end(), {uint8_t(i), uint8_t(i * 3), uint8_t(255 - i)});
    words.push_back(0xFF000000u | i << 16 | uint8_t(i * 3) << 8 | uint8_t(255 - i));
  }
  PngLayout interlaced = Image(9, 7, PNG_COLOR_TYPE_RGB, 8, rgb);
  interlaced.interlaced = true;
  cases.push_back({"Interlaced", interlaced, words});
  return cases;
}

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, GivesPackedPixels) {
  std::vector<uint8_t> file = WritePng(GetParam().layout);
  ASSERT_FALSE(file.empty());
  LICE_IBitmap* image = DecodePng(file.data(), file.size(), nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Width(), GetParam().layout.width);
  EXPECT_EQ(image->Height(), GetParam().layout.height);
  EXPECT_EQ(PixelsOf(image), GetParam().expected);
  // Memory order is blue, green, red, alpha.
  const auto* bytes = reinterpret_cast<const uint8_t*>(image->Pixels());
  PackedPixel first = GetParam().expected[0];
  EXPECT_EQ(bytes[0], first & 0xFF);
  EXPECT_EQ(bytes[3], first >> 24);
  delete image;
}

INSTANTIATE_TEST_SUITE_P(Png, DecodeTable, ::testing::ValuesIn(DecodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Png, DecodesIntoTheGivenTargetLeavingRowPaddingAlone) {
  std::vector<uint8_t> rgba(410 * 460 * 4, 0x55);
  std::vector<uint8_t> file = WritePng(Image(410, 460, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba));
  LICE_MemBitmap target(410, 460, 4);
  ASSERT_EQ(target.RowStride(), 412);
  for (int y = 0; y < 460; ++y) target.Pixels()[y * 412 + 410] = target.Pixels()[y * 412 + 411] = 0xDEADBEEF;
  EXPECT_EQ(DecodePng(file.data(), file.size(), &target), &target);
  EXPECT_EQ(target.Pixels()[459 * 412 + 409], 0x55555555u);
  EXPECT_EQ(target.Pixels()[459 * 412 + 410], 0xDEADBEEFu);
  EXPECT_EQ(target.Pixels()[0 * 412 + 411], 0xDEADBEEFu);
}

// Each damaged file gives none, with or without a target, and leaks nothing (checked under ASan).
TEST(Png, DamagedDataGivesNone) {
  std::vector<uint8_t> good =
      WritePng(Image(8, 8, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(8 * 8 * 3, 9)));
  ASSERT_GT(good.size(), 60u);
  std::vector<uint8_t> badSignature = good;
  badSignature[1] = 'Q';
  std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
  std::vector<uint8_t> badCrc = good;
  badCrc[29] ^= 0x01;  // the last byte of the header chunk's CRC
  std::vector<uint8_t> idatCrc = good;
  idatCrc[idatCrc.size() - 13] ^= 0x40;  // the last byte of the image data chunk's CRC
  for (const auto* data : {&badSignature, &truncated, &badCrc, &idatCrc}) {
    EXPECT_EQ(DecodePng(data->data(), data->size(), nullptr), nullptr);
    LICE_MemBitmap target(1, 1);
    EXPECT_EQ(DecodePng(data->data(), data->size(), &target), nullptr);
  }
  EXPECT_EQ(DecodePng(good.data(), 7, nullptr), nullptr);
}

TEST(Png, HugeDeclaredSizeGivesNone) {
  PngLayout wide = Image(1, 1, PNG_COLOR_TYPE_GRAY, 8, {0});
  std::vector<uint8_t> file = WritePng(wide);
  // Rewrite the header to claim 60000 x 60000 (its CRC recomputed): refused before any allocation.
  file[16] = 0, file[17] = 0, file[18] = 0xEA, file[19] = 0x60;
  file[20] = 0, file[21] = 0, file[22] = 0xEA, file[23] = 0x60;
  uint32_t crc = static_cast<uint32_t>(crc32(0, file.data() + 12, 17));
  for (int i = 0; i < 4; ++i) file[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  EXPECT_EQ(DecodePng(file.data(), file.size(), nullptr), nullptr);
}

TEST(Png, LoadsFromModuleResources) {
  auto module = reinterpret_cast<HMODULE>(uintptr_t{0x5100});
  std::vector<uint8_t> file = WritePng(Image(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}));
  const uint8_t shortData[7] = {0x89, 'P', 'N', 'G', 13, 10, 26};
  OrvoRegisterResource(module, 100, "PNG", file.data(), static_cast<DWORD>(file.size()));
  OrvoRegisterResource(module, 101, "PNG", shortData, sizeof shortData);
  LICE_IBitmap* image = LoadPngResource(module, 0x10064, nullptr);  // only the low 16 bits name the id
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Pixels()[0], 0xFF010203u);
  delete image;
  EXPECT_EQ(LoadPngResource(module, 101, nullptr), nullptr);
  EXPECT_EQ(LoadPngResource(module, 102, nullptr), nullptr);
  EXPECT_EQ(LoadPngResource(nullptr, 100, nullptr), nullptr);
  OrvoUnregisterResources(module);
  EXPECT_EQ(LoadPngResource(module, 100, nullptr), nullptr);
}

// A deferred picture knows its size from the header alone (its image data may even be damaged), decodes
// to the same pixels as the decoder on first use, and turns damaged data into a transparent picture of
// the header's size; headers that are not a PNG's, or that claim too much, give none.
TEST(DeferredPng, SizeFromTheHeaderPixelsOnFirstUse) {
  std::vector<uint8_t> good = WritePng(
      Image(3, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
  auto deferred = DeferredPngBitmap::FromBytes(good.data(), good.size());
  ASSERT_NE(deferred, nullptr);
  EXPECT_EQ(deferred->Width(), 3);
  EXPECT_EQ(deferred->Height(), 2);
  std::unique_ptr<LICE_IBitmap> direct(DecodePng(good.data(), good.size(), nullptr));
  EXPECT_EQ(PixelsOf(deferred.get()), PixelsOf(direct.get()));

  std::vector<uint8_t> damaged = good;
  damaged[damaged.size() - 13] ^= 0x40;  // the image data chunk's CRC
  auto blank = DeferredPngBitmap::FromBytes(damaged.data(), damaged.size());
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->Width(), 3);
  EXPECT_EQ(PixelsOf(blank.get()), std::vector<PackedPixel>(6, 0u));

  std::vector<uint8_t> notPng = good;
  notPng[1] = 'Q';
  std::vector<uint8_t> huge = good;
  huge[16] = 0x10;  // 268 million pixels wide
  for (const auto* data : {&notPng, &huge})
    EXPECT_EQ(DeferredPngBitmap::FromBytes(data->data(), data->size()), nullptr);
  EXPECT_EQ(DeferredPngBitmap::FromBytes(good.data(), 23), nullptr);
}

}  // namespace
