/*
 * Gives a bitmap whose size is read from the PNG header at once while its pixels are decoded only
 * on first use. FromBytes checks the header and builds the object. Decoded runs the decoder once
 * under the once_flag; a failure or a size mismatch is replaced by a zeroed memory bitmap, so the
 * size always matches the header. SetSize forwards to the decoded bitmap and then copies its size
 * back.
 */
#include "raster/deferred_png.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "raster/png_image.h"

namespace {

uint32_t BigEndian(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

std::unique_ptr<DeferredPngBitmap> DeferredPngBitmap::FromBytes(const void* bytes, size_t size) {
  // The signature, then the header chunk: length 13, "IHDR", width and height.
  static const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  const auto* b = static_cast<const unsigned char*>(bytes);
  // The 24 bytes checked are 8 of signature, then 4 each of chunk length, chunk type, width and
  // height.
  if (b == nullptr || size < 24 || std::memcmp(b, kSignature, 8) != 0 || BigEndian(b + 8) != 13 ||
      std::memcmp(b + 12, "IHDR", 4) != 0)
    return nullptr;
  const uint32_t width = BigEndian(b + 16);
  const uint32_t height = BigEndian(b + 20);
  // The product is taken in 64 bits so that two large 32-bit sizes cannot wrap before the
  // comparison.
  if (width == 0 || height == 0 || uint64_t{width} * height > kPngMaxPixels) return nullptr;
  return std::unique_ptr<DeferredPngBitmap>(
      new DeferredPngBitmap(bytes, size, static_cast<int>(width), static_cast<int>(height)));
}

LICE_IBitmap& DeferredPngBitmap::Decoded() const {
  std::call_once(once, [this] {
    pixels.reset(DecodePng(bytes, size, nullptr));
    // A decoded size that differs from the header counts as a failure, because Width and Height
    // report the header's values.
    if (pixels == nullptr || pixels->Width() != width || pixels->Height() != height) {
      std::fprintf(stderr, "TarvikOrvo: a %dx%d picture could not be decoded; it is drawn as nothing\n",
                   width, height);
      auto blank = std::make_unique<LICE_MemBitmap>(width, height);
      // The clear covers RowStride x height pixels, row padding included, and is skipped when the
      // blank bitmap got no storage.
      if (blank->Pixels() != nullptr)
        std::memset(blank->Pixels(), 0,
                    static_cast<size_t>(blank->RowStride()) * height * sizeof(PackedPixel));
      pixels = std::move(blank);
    }
  });
  return *pixels;
}

bool DeferredPngBitmap::SetSize(int newWidth, int newHeight) {
  const bool changed = Decoded().SetSize(newWidth, newHeight);
  // The cached size follows the decoded bitmap even when SetSize reports no change.
  width = pixels->Width();
  height = pixels->Height();
  return changed;
}
