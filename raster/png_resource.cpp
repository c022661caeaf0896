/*
 * Finds the module's "PNG" resources by id and hands their bytes either to DecodePng at once or to
 * DeferredPngBitmap, whose result the caller then owns. The bytes stay in the module's resource
 * memory and are never copied or freed here.
 */
#include <memory>

#include "platform/win32.h"
#include "raster/deferred_png.h"
#include "raster/png_image.h"

namespace {

// The bytes of resource (id & 0xFFFF, type "PNG") in module, or null.
const void* PngResourceBytes(HINSTANCE module, unsigned id, DWORD* size) {
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id & 0xFFFF), "PNG");
  if (!resource) return nullptr;
  *size = SizeofResource(module, resource);
  HGLOBAL loaded = LoadResource(module, resource);
  return loaded ? LockResource(loaded) : nullptr;
}

}  // namespace

LICE_IBitmap* LoadPngResource(HINSTANCE module, unsigned id, LICE_IBitmap* target) {
  DWORD size = 0;
  const void* bytes = PngResourceBytes(module, id, &size);
  // Fewer than 8 bytes cannot hold the PNG signature that DecodePng checks.
  if (!bytes || size <= 7) return nullptr;
  return DecodePng(bytes, size, target);
}

LICE_IBitmap* LoadPngResourceDeferred(HINSTANCE module, unsigned id) {
  DWORD size = 0;
  const void* bytes = PngResourceBytes(module, id, &size);
  return bytes ? DeferredPngBitmap::FromBytes(bytes, size).release() : nullptr;
}
