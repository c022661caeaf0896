// A PNG picture whose pixels are decoded the first time they are needed. Its size comes from the file's
// header, so a layout can be built from it without paying for the decoding: a plug-in instance that
// builds its editor but only ever processes audio never decodes a picture.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

#include "raster/bitmap.h"

class DeferredPngBitmap final : public LICE_IBitmap {
 public:
  // Null unless the bytes start with a PNG signature and header giving a size the decoder accepts. The
  // bytes must outlive the bitmap (module resources do).
  static std::unique_ptr<DeferredPngBitmap> FromBytes(const void* bytes, size_t size);

  PackedPixel* Pixels() override { return Decoded().Pixels(); }
  int Width() const override { return width; }
  int Height() const override { return height; }
  int RowStride() const override { return Decoded().RowStride(); }
  bool IsBottomUp() const override { return false; }
  bool SetSize(int newWidth, int newHeight) override;
  HDC DeviceContext() override { return Decoded().DeviceContext(); }
  INT_PTR Extension(int code, void* data) override { return Decoded().Extension(code, data); }

 private:
  DeferredPngBitmap(const void* bytes, size_t size, int width, int height)
      : bytes(bytes), size(size), width(width), height(height) {}
  // Decodes once, whichever thread asks first. Data that turns out to be damaged gives a transparent
  // picture of the header's size (drawn as nothing) and one line on stderr.
  LICE_IBitmap& Decoded() const;

  const void* bytes;
  size_t size;
  int width;
  int height;
  mutable std::once_flag once;
  mutable std::unique_ptr<LICE_IBitmap> pixels;
};
