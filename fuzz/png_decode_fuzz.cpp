// Feeds arbitrary bytes to the PNG decoder, alone and into an existing target bitmap; a decoded image must
// have the size its bitmap reports and every pixel of it must be readable.
#include <cstddef>
#include <cstdint>

#include "raster/png_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LICE_IBitmap* image = DecodePng(data, size, nullptr);
  if (image) {
    uint32_t sum = 0;
    for (int y = 0; y < image->Height(); ++y) {
      const PackedPixel* row = image->Pixels() + static_cast<size_t>(y) * image->RowStride();
      for (int x = 0; x < image->Width(); ++x) sum += row[x];
    }
    delete image;
    if (sum == 0xFFFFFFFFu) return 0;  // keeps the reads from being optimised away
  }
  LICE_MemBitmap target(3, 3, 4);
  DecodePng(data, size, &target);
  return 0;
}
