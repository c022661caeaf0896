#include "platform/win32.h"
#include "raster/png_image.h"

LICE_IBitmap* LoadPngResource(HINSTANCE module, unsigned id, LICE_IBitmap* target) {
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id & 0xFFFF), "PNG");
  if (!resource) return nullptr;
  DWORD size = SizeofResource(module, resource);
  if (size <= 7) return nullptr;
  HGLOBAL loaded = LoadResource(module, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return nullptr;
  return DecodePng(bytes, size, target);
}
