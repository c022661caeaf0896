// Feeds arbitrary bytes to the PNG decoder, alone and into an existing target bitmap. A decoded image must
// have the size its header (read here straight from the bytes) gives, within the pixel limit, and every
// pixel must be readable; decoding the same bytes into a target must succeed exactly when the first decode
// did and give the same size and pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "raster/png_image.h"

namespace {

uint32_t BigEndian(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

bool SamePixels(LICE_IBitmap& a, LICE_IBitmap& b) {
  for (int y = 0; y < a.Height(); ++y) {
    const PackedPixel* rowA = a.Pixels() + static_cast<size_t>(y) * a.RowStride();
    const PackedPixel* rowB = b.Pixels() + static_cast<size_t>(y) * b.RowStride();
    if (std::memcmp(rowA, rowB, static_cast<size_t>(a.Width()) * sizeof(PackedPixel)) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<LICE_IBitmap> image(DecodePng(data, size, nullptr));
  LICE_MemBitmap target(3, 3, 4);
  LICE_IBitmap* intoTarget = DecodePng(data, size, &target);
  if ((image != nullptr) != (intoTarget != nullptr)) std::abort();
  if (!image) return 0;
  if (intoTarget != &target) std::abort();

  // A PNG starts with its 8-byte signature and the IHDR chunk: length, type, width, height.
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 24 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
    std::abort();
  const uint32_t width = BigEndian(data + 16), height = BigEndian(data + 20);
  if (static_cast<uint32_t>(image->Width()) != width || static_cast<uint32_t>(image->Height()) != height)
    std::abort();
  if (uint64_t{width} * height > kPngMaxPixels || image->RowStride() < image->Width()) std::abort();
  if (target.Width() != image->Width() || target.Height() != image->Height()) std::abort();

  // Comparing reads every pixel of both bitmaps, so an unreadable one shows under the sanitizer.
  if (!SamePixels(*image, target)) std::abort();
  return 0;
}
