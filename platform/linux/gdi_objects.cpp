// Memory device contexts, DIB sections, selection, deletion and SRCCOPY blits.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/linux/font_face.h"
#include "platform/linux/gdi_objects.h"

namespace orvo_gdi {

namespace {

// Recursive because a holder may reach code that takes it again: ReleaseGdiTables holds it while
// ReleaseFontLibraries calls ReleaseConfig, which locks it too.
constinit std::recursive_mutex gdiLock;

// The set of live objects and the stock bitmap exist from their first use until the module's unload step
// frees them (GDI lock held). They are never static objects: at process exit the runtime destroys those
// before the unload step runs, while objects of a module that was kept loaded may still be in use.
std::unordered_set<Object*>* live = nullptr;
Bitmap* defaultBitmap = nullptr;

// Created on first call, so Find, Register and Unregister work before any setup and again after an
// unload step has deleted the set.
std::unordered_set<Object*>& Live() {
  if (!live) live = new std::unordered_set<Object*>();
  return *live;
}

// Memory contexts start with a 1 x 1 stock bitmap selected, as on the platform.
Bitmap* DefaultBitmap() {
  // Marked stock so DeleteObject keeps it and many contexts may hold it at once; its 4 zeroed
  // bytes make one pixel with a 4-byte pitch.
  if (!defaultBitmap) {
    defaultBitmap = new Bitmap();
    defaultBitmap->stock = true;
    defaultBitmap->storage = static_cast<unsigned char*>(std::calloc(1, 4));
    defaultBitmap->surface = Surface{defaultBitmap->storage, 4, 1, 1};
    Register(defaultBitmap);
  }
  return defaultBitmap;
}

// Drops one selection, never below zero; a null object is ignored.
void Release(Object* object) {
  if (object && object->selections > 0) --object->selections;
}

}  // namespace

Bitmap::~Bitmap() { std::free(storage); }

// Membership in the live set is checked before kind is read, so a deleted, foreign or null handle
// gives nullptr without being dereferenced, as does a live object of another kind.
Object* Find(const void* handle, Kind kind) {
  auto* object = static_cast<Object*>(const_cast<void*>(handle));
  if (!handle || !Live().count(object) || object->kind != kind) return nullptr;
  return object;
}

void Register(Object* object) { Live().insert(object); }
void Unregister(Object* object) { Live().erase(object); }

std::recursive_mutex& Lock() { return gdiLock; }

// Returns FALSE, freeing nothing, while any non-stock object is live; otherwise frees the stock
// font, the stock bitmap and the set before the font libraries.
BOOL ReleaseGdiTables() {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  if (live) {
    for (Object* object : *live) {
      if (!object->stock) return FALSE;
    }
  }
  ReleaseDefaultFont();
  if (defaultBitmap) Unregister(defaultBitmap);
  delete defaultBitmap;
  defaultBitmap = nullptr;
  delete live;
  live = nullptr;
  // The stock font held the last face.
  ReleaseFontLibraries();
  return TRUE;
}

}  // namespace orvo_gdi

using namespace orvo_gdi;

// The argument is ignored. Each new context takes a selection on the shared stock bitmap and, if
// there is one, the default font; DeleteDC gives them back.
HDC CreateCompatibleDC(HDC) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* dc = new Context();
  dc->bitmap = DefaultBitmap();
  dc->font = DefaultFont();
  ++dc->bitmap->selections;
  if (dc->font) ++dc->font->selections;
  Register(dc);
  return reinterpret_cast<HDC>(static_cast<Object*>(dc));
}

// Wraps pixels the caller keeps owning; the stride is given in pixels and stored in bytes, so
// stride 128 gives a 512-byte pitch. No bitmap is selected, and SelectObject refuses bitmaps here.
HDC OrvoCreateSurfaceDC(uint32_t* pixels, int width, int height, int strideInPixels) {
  if (!pixels || width <= 0 || height <= 0 || strideInPixels < width) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* dc = new Context();
  dc->usesExternal = true;
  dc->external = Surface{reinterpret_cast<unsigned char*>(pixels), static_cast<ptrdiff_t>(strideInPixels) * 4,
                         width, height};
  dc->font = DefaultFont();
  if (dc->font) ++dc->font->selections;
  Register(dc);
  return reinterpret_cast<HDC>(static_cast<Object*>(dc));
}

// A null rect removes the clip; BitBlt applies it only when this context is the destination.
BOOL OrvoSetClipRect(HDC handle, const RECT* rect) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* dc = static_cast<Context*>(Find(handle, Kind::Context));
  if (!dc) return FALSE;
  dc->clipped = rect != nullptr;
  if (rect) dc->clip = *rect;
  return TRUE;
}

BOOL DeleteDC(HDC handle) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* dc = static_cast<Context*>(Find(handle, Kind::Context));
  if (!dc) return FALSE;
  Release(dc->bitmap);
  Release(dc->font);
  Unregister(dc);
  delete dc;
  return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared first so every failed request leaves the caller's pointer null.
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biPlanes != 1 || h.biWidth <= 0 ||
      h.biHeight == 0) {
    return nullptr;
  }
  int width = h.biWidth;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  // The division catches a wrapped product and the cap bounds the buffer; 256 by -128, for
  // example, asks 131072 bytes stored top-down.
  if (bytes / 4 / static_cast<size_t>(height) != static_cast<size_t>(width) || bytes > (size_t{1} << 31)) {
    return nullptr;
  }
  auto* storage = static_cast<unsigned char*>(std::calloc(bytes, 1));
  if (!storage) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* bitmap = new Bitmap();
  bitmap->storage = storage;
  ptrdiff_t pitch = static_cast<ptrdiff_t>(width) * 4;
  // A positive height stores the bottom row first.
  bitmap->surface = h.biHeight < 0 ? Surface{storage, pitch, width, height}
                                   : Surface{storage + (height - 1) * pitch, -pitch, width, height};
  Register(bitmap);
  // For a positive height this start of storage is the bottom row.
  if (bits) *bits = storage;
  return reinterpret_cast<HBITMAP>(static_cast<Object*>(bitmap));
}

// Returns the object replaced, or nullptr on failure or an unknown handle; reselecting the current
// bitmap changes no count.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* dc = static_cast<Context*>(Find(handle, Kind::Context));
  if (!dc) return nullptr;
  if (auto* bitmap = static_cast<Bitmap*>(Find(object, Kind::Bitmap))) {
    // A bitmap lives in one memory context at a time; window contexts take none.
    if (dc->usesExternal || (bitmap->selections > 0 && bitmap != dc->bitmap && !bitmap->stock))
      return nullptr;
    Bitmap* old = dc->bitmap;
    if (old == bitmap) return old;
    Release(old);
    ++bitmap->selections;
    dc->bitmap = bitmap;
    return static_cast<Object*>(old);
  }
  // Fonts are not exclusive: reselecting the current font releases and re-takes it, leaving its
  // count unchanged.
  if (auto* font = static_cast<Font*>(Find(object, Kind::Font))) {
    Font* old = dc->font;
    Release(old);
    ++font->selections;
    dc->font = font;
    return static_cast<Object*>(old);
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ handle) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  Object* object = Find(handle, Kind::Bitmap);
  if (!object) object = Find(handle, Kind::Font);
  if (!object) return FALSE;
  // Stock objects report success but stay registered for ReleaseGdiTables to free.
  if (object->stock) return TRUE;
  // Deleting what a context still uses would leave the context drawing into freed memory.
  if (object->selections > 0) return FALSE;
  Unregister(object);
  delete object;
  return TRUE;
}

BOOL BitBlt(HDC destHandle, int x, int y, int width, int height, HDC srcHandle, int srcX, int srcY,
            DWORD rop) {
  if (rop != SRCCOPY) return FALSE;
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* destDc = static_cast<Context*>(Find(destHandle, Kind::Context));
  auto* srcDc = static_cast<Context*>(Find(srcHandle, Kind::Context));
  if (!destDc || !srcDc || !destDc->Target() || !srcDc->Target()) return FALSE;
  const Surface& d = *destDc->Target();
  const Surface& s = *srcDc->Target();
  // Clip the copy to both surfaces (and the destination's clip rect), moving both origins together.
  int destLeft = 0, destTop = 0, destRight = d.width, destBottom = d.height;
  if (destDc->clipped) {
    destLeft = std::max(destLeft, static_cast<int>(destDc->clip.left));
    destTop = std::max(destTop, static_cast<int>(destDc->clip.top));
    destRight = std::min(destRight, static_cast<int>(destDc->clip.right));
    destBottom = std::min(destBottom, static_cast<int>(destDc->clip.bottom));
  }
  // Example: clip left 10, x 4, width 50, srcX 0 gives x 10, width 44, srcX 6; negative source
  // origins are handled the same way, then both right and bottom edges trim the size.
  if (x < destLeft) {
    width -= destLeft - x;
    srcX += destLeft - x;
    x = destLeft;
  }
  if (y < destTop) {
    height -= destTop - y;
    srcY += destTop - y;
    y = destTop;
  }
  if (srcX < 0) {
    width += srcX;
    x -= srcX;
    srcX = 0;
  }
  if (srcY < 0) {
    height += srcY;
    y -= srcY;
    srcY = 0;
  }
  if (width > destRight - x) width = destRight - x;
  if (width > s.width - srcX) width = s.width - srcX;
  if (height > destBottom - y) height = destBottom - y;
  if (height > s.height - srcY) height = s.height - srcY;
  // A width or height trimmed to zero or below copies nothing; memmove lets source and destination
  // share one context with overlapping rows.
  for (int row = 0; row < height && width > 0; ++row) {
    std::memmove(d.Row(y + row) + x, s.Row(srcY + row) + srcX, static_cast<size_t>(width) * 4);
  }
  return TRUE;
}
