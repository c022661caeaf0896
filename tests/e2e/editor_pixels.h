// Reading the pedal editor off a presented picture (410 x 460, 0x00RRGGBB): the lamp's brightness and the
// Level knob's frame, worked out against the committed pictures.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "raster/png_image.h"

namespace editor_pixels {

constexpr int kWidth = 410;

inline std::unique_ptr<LICE_IBitmap> LoadImage(const char* file) {
  const char* root = std::getenv("ORVO_SOURCE_DIR");
  std::ifstream in(std::filesystem::path(root ? root : ".") / "resources" / "img" / file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::unique_ptr<LICE_IBitmap>(DecodePng(bytes.data(), bytes.size(), nullptr));
}

inline int Luma(uint32_t p) { return (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10; }

// Mean brightness of the lamp's middle.
inline int LampBrightness(const std::vector<uint32_t>& pixels) {
  int sum = 0;
  for (int y = 36; y < 42; ++y)
    for (int x = 156; x < 162; ++x) sum += Luma(pixels[static_cast<size_t>(y) * kWidth + x]);
  return sum / 36;
}

// The frame of the large knob strip that, blended over the background, best matches what the picture
// shows in the Level knob's rectangle (15, 19 .. 115, 119).
inline int LevelFrame(const std::vector<uint32_t>& pixels) {
  static const auto background = LoadImage("bkg.png");
  static const auto knob = LoadImage("knob.png");
  int best = -1;
  long bestError = 0;
  for (int f = 0; f < 100; ++f) {
    long error = 0;
    for (int y = 0; y < 100; y += 2) {
      for (int x = 0; x < 100; x += 2) {
        const PackedPixel k = knob->Pixels()[(f * 100 + y) * knob->RowStride() + x];
        const PackedPixel b = background->Pixels()[(19 + y) * background->RowStride() + 15 + x];
        const uint32_t shown = pixels[static_cast<size_t>(19 + y) * kWidth + 15 + x];
        const int a = PixelAlpha(k);
        for (int shift : {0, 8, 16}) {
          const int expected = (((k >> shift) & 0xFF) * a + ((b >> shift) & 0xFF) * (255 - a)) / 255;
          error += std::abs(expected - static_cast<int>((shown >> shift) & 0xFF));
        }
      }
    }
    if (best < 0 || error < bestError) {
      best = f;
      bestError = error;
    }
  }
  return best;
}

}  // namespace editor_pixels
