// 32-bit images: the interface and its two kinds. LICE_MemBitmap keeps its pixels in ordinary memory (decoded
// and scratch images); LICE_SysBitmap keeps them in a DIB section selected into a memory device context, so
// the platform can draw text into it and present it (the editor's back buffer).
//
// Rows run top to bottom, RowStride() pixels apart. A failed allocation leaves an empty bitmap (0 x 0, no
// pixels) on which every pixel operation does nothing. Bitmaps are used from one thread at a time.
#pragma once

#include "platform/win32_types.h"
#include "raster/pixel.h"

class LICE_IBitmap {
 public:
  virtual ~LICE_IBitmap() = default;
  virtual PackedPixel* Pixels() = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual int RowStride() const = 0;
  virtual bool IsBottomUp() const = 0;
  // True when the size changed.
  virtual bool SetSize(int width, int height) = 0;
  virtual HDC DeviceContext() = 0;
  // Optional capabilities; neither bitmap kind has any.
  virtual INT_PTR Extension(int code, void* data) = 0;
};

class LICE_MemBitmap : public LICE_IBitmap {
 public:
  // alignment is a power of two up to 16; rows are padded to a multiple of it (in pixels).
  explicit LICE_MemBitmap(int width = 0, int height = 0, unsigned alignment = 4);
  ~LICE_MemBitmap() override;
  LICE_MemBitmap(const LICE_MemBitmap&) = delete;
  LICE_MemBitmap& operator=(const LICE_MemBitmap&) = delete;

  // The storage carries 63 bytes of slack so that the first pixel sits on a 64-byte boundary.
  PackedPixel* Pixels() override;
  int Width() const override { return width; }
  int Height() const override { return height; }
  int RowStride() const override { return (width + alignMask) & ~alignMask; }
  bool IsBottomUp() const override { return false; }
  // Grows the storage by a quarter more than needed, so repeated resizing rarely reallocates; pixel
  // contents are not cleared.
  bool SetSize(int width, int height) override;
  HDC DeviceContext() override { return nullptr; }
  INT_PTR Extension(int, void*) override { return 0; }

 private:
  unsigned char* storage = nullptr;
  int width = 0;
  int height = 0;
  int capacity = 0;  // bytes usable after alignment, not counting the slack
  int alignMask = 0;
};

class LICE_SysBitmap : public LICE_IBitmap {
 public:
  // Creates a memory device context compatible with the screen, then a DIB of the size.
  LICE_SysBitmap(int width = 0, int height = 0);
  ~LICE_SysBitmap() override;
  LICE_SysBitmap(const LICE_SysBitmap&) = delete;
  LICE_SysBitmap& operator=(const LICE_SysBitmap&) = delete;

  PackedPixel* Pixels() override { return bits; }
  int Width() const override { return width; }
  int Height() const override { return height; }
  int RowStride() const override { return allocWidth; }
  bool IsBottomUp() const override { return false; }
  // Keeps the DIB whenever the new size fits in it; a new DIB is width rounded up to 4 pixels.
  bool SetSize(int width, int height) override;
  HDC DeviceContext() override { return dc; }
  INT_PTR Extension(int, void*) override { return 0; }

 private:
  void ReleaseDib();

  int width = 0;
  int height = 0;
  HDC dc = nullptr;
  PackedPixel* bits = nullptr;
  int allocWidth = 0;
  int allocHeight = 0;
  HBITMAP dib = nullptr;
  HGDIOBJ previous = nullptr;
};
