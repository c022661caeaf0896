// PNG decoding through libpng's sequential reader. The function that arms the long-jump error exit keeps only
// trivially destructible locals, so a jump out of libpng skips no destructor; what it allocates is released
// on both exits.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "raster/png_image.h"

namespace {

// Likewise for the buffer of one ancillary chunk (text, colour profile): larger ones are skipped.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{4} << 20;
// No single allocation of libpng may exceed this: a chunk header claiming a gigabyte would otherwise have its
// buffer allocated before the data runs out. The widest allowed row of 16-bit samples needs 32 MiB.
constexpr png_alloc_size_t kMaxAllocation = png_alloc_size_t{64} << 20;

png_voidp LimitedMalloc(png_structp, png_alloc_size_t size) {
  return size <= kMaxAllocation ? std::malloc(size) : nullptr;
}

void LimitedFree(png_structp, png_voidp block) { std::free(block); }

struct ReadCursor {
  const unsigned char* next;
  size_t left;
};

// A request reaching past the end is filled up with zeros, so libpng fails on the chunk structure or its CRC.
// A request when nothing is left is an error at once: otherwise a chunk that claims two gigabytes would be
// skipped by reading two gigabytes of zeros.
void ReadFromCursor(png_structp png, png_bytep out, size_t count) {
  auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
  if (cursor->left == 0 && count > 0) png_error(png, "read past the end of the data");
  std::memset(out, 0, count);
  size_t n = count < cursor->left ? count : cursor->left;
  std::memcpy(out, cursor->next, n);
  cursor->next += n;
  cursor->left -= n;
}

void SetTransformations(png_structp png, png_infop info, int colourType, int bitDepth) {
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(png);
    colourType |= PNG_COLOR_MASK_ALPHA;
  }
  if (bitDepth == 16) png_set_strip_16(png);
  if (bitDepth < 8) png_set_packing(png);
  if ((colourType & ~PNG_COLOR_MASK_ALPHA) == 0) png_set_gray_to_rgb(png);
  if (colourType & PNG_COLOR_MASK_ALPHA) {
    png_set_swap_alpha(png);
  } else {
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
  }
}

// Decoded bytes are alpha, red, green, blue; the packed word puts them in that order from the top byte down.
void PackRows(LICE_IBitmap* bitmap, int width, int height) {
  for (int y = 0; y < height; ++y) {
    unsigned char* row =
        reinterpret_cast<unsigned char*>(bitmap->Pixels() + static_cast<size_t>(y) * bitmap->RowStride());
    PackedPixel* out = reinterpret_cast<PackedPixel*>(row);
    for (int x = 0; x < width; ++x) {
      const unsigned char* b = row + 4 * x;
      out[x] = static_cast<PackedPixel>(b[0]) << 24 | static_cast<PackedPixel>(b[1]) << 16 |
               static_cast<PackedPixel>(b[2]) << 8 | b[3];
    }
  }
}

}  // namespace

LICE_IBitmap* DecodePng(const void* data, size_t length, LICE_IBitmap* target) {
  if (!data || length < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) return nullptr;
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, nullptr,
                                             LimitedMalloc, LimitedFree);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  // Written after setjmp and read after a jump back, hence volatile.
  LICE_IBitmap* volatile created = nullptr;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    std::free(rows);
    delete created;
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  ReadCursor cursor{static_cast<const unsigned char*>(data), length};
  png_set_read_fn(png, &cursor, ReadFromCursor);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
  if (static_cast<uint64_t>(width) * height > kPngMaxPixels) png_error(png, "image too large");
  SetTransformations(png, info, colourType, bitDepth);

  LICE_IBitmap* bitmap = target;
  if (bitmap) {
    bitmap->SetSize(static_cast<int>(width), static_cast<int>(height));
  } else {
    created = new LICE_MemBitmap(static_cast<int>(width), static_cast<int>(height), 4);
    bitmap = created;
  }
  if (bitmap->Width() != static_cast<int>(width) || bitmap->Height() != static_cast<int>(height) ||
      !bitmap->Pixels()) {
    png_error(png, "no bitmap of the image's size");
  }
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!rows) png_error(png, "out of memory");
  for (png_uint_32 y = 0; y < height; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(bitmap->Pixels() + static_cast<size_t>(y) * bitmap->RowStride());
  }
  png_read_image(png, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(rows);
  PackRows(bitmap, static_cast<int>(width), static_cast<int>(height));
  return bitmap;
}
