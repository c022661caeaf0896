// Internal shapes of the GDI objects behind the opaque handles, shared by the gdi32 sources and by the
// window side (a window's device context draws into the window's pixels through the same Surface).
// Every entry point validates handles against the set of live objects under the one GDI lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/win32_gdi.h"

namespace orvo_gdi {

class FontFace;

// 32-bit pixels, row y at row0 + y x pitch bytes (pitch negative for bottom-up storage).
struct Surface {
  unsigned char* row0 = nullptr;
  ptrdiff_t pitch = 0;
  int width = 0;
  int height = 0;
  uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(row0 + y * pitch); }
};

enum class Kind { Bitmap, Font, Context };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
  int selections = 0;  // device contexts that have it selected; a selected object cannot be deleted
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  ~Bitmap() override;
  Surface surface;
  unsigned char* storage = nullptr;
};

struct Font : Object {
  Font() : Object(Kind::Font) {}
  ~Font() override;
  FontFace* face = nullptr;
};

struct Context : Object {
  Context() : Object(Kind::Context) {}
  Bitmap* bitmap = nullptr;  // memory contexts
  Surface external;          // contexts over pixels owned elsewhere (windows)
  bool usesExternal = false;
  // Window contexts from BeginPaint: blits into the context land only inside this rect (the paint area).
  bool clipped = false;
  RECT clip{0, 0, 0, 0};
  Font* font = nullptr;
  COLORREF textColour = 0;         // black
  COLORREF backColour = 0xFFFFFF;  // white
  int backMode = OPAQUE;
  const Surface* Target() const { return usesExternal ? &external : (bitmap ? &bitmap->surface : nullptr); }
};

// The lock every GDI entry point holds while it touches objects.
std::recursive_mutex& Lock();
// The live object behind a handle when it has the kind, else null.
Object* Find(const void* handle, Kind kind);
// Makes an object live (its address becomes its handle) or retires it.
void Register(Object* object);
void Unregister(Object* object);
// The stock font selected into new contexts (lock held). Its face is opened when text is first drawn or
// measured with it; without one, that text is not drawn.
Font* DefaultFont();
// Deletes the stock font (lock held); the next DefaultFont loads it again.
void ReleaseDefaultFont();
// The unload step: frees the set of live objects, the stock objects and the font libraries when nothing
// else is live; FALSE, with everything kept, while a context, bitmap or font made by a caller is.
BOOL ReleaseGdiTables();

}  // namespace orvo_gdi

// A device context that draws into pixels owned by the caller (a window's buffer); DeleteDC releases it.
HDC OrvoCreateSurfaceDC(uint32_t* pixels, int width, int height, int strideInPixels);
// Limits what BitBlt writes into a context to rect (null: no limit). FALSE for a handle that is no context.
BOOL OrvoSetClipRect(HDC dc, const RECT* rect);
