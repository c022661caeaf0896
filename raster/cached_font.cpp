// LICE_CachedFont: lifecycle, settings, the choice between the two ways, and the native way.
#include "raster/cached_font.h"

#include <cstdlib>
#include <cstring>

#include "raster/blit.h"
#include "raster/font_shared.h"

namespace {

constexpr UINT kAlignBits = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM;

COLORREF ToColorRef(PackedPixel p) { return RGB(PixelRed(p), PixelGreen(p), PixelBlue(p)); }

bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// True when the text holds a well-formed multi-byte lead with its continuation bytes.
bool HasMultiByte(const char* text, int length) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (int i = 0; length < 0 ? p[i] != 0 : i < length; ++i) {
    int left = length < 0 ? 3 : length - i - 1;
    if (p[i] >= 0xC2 && p[i] <= 0xDF && left >= 1 && IsContinuation(p[i + 1])) return true;
    if (p[i] >= 0xE0 && p[i] <= 0xF4 && left >= 2 && IsContinuation(p[i + 1]) && IsContinuation(p[i + 2])) {
      return true;
    }
  }
  return false;
}

// Copies the scratch's first box-sized area back onto box of the bitmap, run by run, skipping the pixels
// the text left as they were: a blend below full opacity would otherwise round untouched pixels (alpha
// 255 becomes 254 at opacity 0.5).
void CopyBackChanged(LICE_IBitmap* bitmap, LICE_SysBitmap* scratch, const RECT& box, float opacity) {
  const int bw = box.right - box.left, bh = box.bottom - box.top;
  for (int y = 0; y < bh; ++y) {
    const PackedPixel* drawn = scratch->Pixels() + static_cast<long>(y) * scratch->RowStride();
    const int row = bitmap->IsBottomUp() ? bitmap->Height() - 1 - (box.top + y) : box.top + y;
    const PackedPixel* before = bitmap->Pixels() + static_cast<long>(row) * bitmap->RowStride() + box.left;
    for (int x = 0; x < bw;) {
      if (drawn[x] == before[x]) {
        ++x;
        continue;
      }
      int end = x + 1;
      while (end < bw && drawn[end] != before[end]) ++end;
      RECT run{x, y, end, y + 1};
      BlitRect(bitmap, scratch, box.left + x, box.top + y, &run, opacity, Copy);
      x = end;
    }
  }
}

}  // namespace

LICE_CachedFont::LICE_CachedFont() { font_shared::FontCreated(); }

LICE_CachedFont::~LICE_CachedFont() {
  if ((fontFlags & kFontOwnsHandle) && nativeFont) DeleteObject(nativeFont);
  font_shared::FontDestroyed();
}

void LICE_CachedFont::AttachNativeFont(HFONT handle, int flags) {
  if ((fontFlags & kFontOwnsHandle) && nativeFont && nativeFont != handle) DeleteObject(nativeFont);
  fontFlags = flags;
  nativeFont = handle;
  if (handle) {
    LICE_SysBitmap* raster = font_shared::GlyphRaster(256);
    HDC dc = raster->DeviceContext();
    HGDIOBJ old = SelectObject(dc, handle);
    TEXTMETRICA metrics{};
    if (GetTextMetricsA(dc, &metrics)) rowHeight = metrics.tmHeight;
    SelectObject(dc, old);
  }
  ResetCache();
  if (flags & kFontAllGlyphsAtAttach) {
    for (int code = 0; code < 128; ++code) RasteriseGlyph(code);
  }
}

void LICE_CachedFont::ResetCache() {
  std::memset(glyphTable, 0, sizeof(glyphTable));
  std::vector<GlyphRecord>().swap(extraGlyphs);
  std::vector<unsigned char>().swap(coverage);
}

PackedPixel LICE_CachedFont::SetInkColor(PackedPixel colour) {
  PackedPixel old = inkColor;
  inkColor = colour;
  return old;
}

PackedPixel LICE_CachedFont::SetBackColor(PackedPixel colour) {
  PackedPixel old = backColor;
  backColor = colour;
  return old;
}

PackedPixel LICE_CachedFont::SetEffectInk(PackedPixel colour) {
  PackedPixel old = effectInk;
  effectInk = colour;
  return old;
}

int LICE_CachedFont::SetBackgroundMode(int mode) {
  int old = backgroundMode;
  backgroundMode = mode;
  return old;
}

void LICE_CachedFont::SetBlend(int mode, float opacity) {
  blendMode = mode;
  blendOpacity = opacity;
  paintOpacity = opacity;
}

bool LICE_CachedFont::UseNativeWay(UINT format, bool forbidden) const {
  if (rowHeight >= 256) return true;
  if (!(fontFlags & kFontPreferNative) || !nativeFont || forbidden) return false;
  if (font_shared::WineState() == 1) return false;
  return !(format & kTextInkAlpha) && !(fontFlags & kFontEffectFlags) &&
         (lineSpacing == 0 || (format & DT_SINGLELINE));
}

int LICE_CachedFont::DrawTextInRect(LICE_IBitmap* bitmap, const char* text, int length, RECT* rect,
                                    UINT format) {
  // Without a rect there is nowhere to draw or measure; a missing text is an empty one.
  if (!rect || (!bitmap && !(format & DT_CALCRECT))) return 0;
  if (!text) text = "";
  bool forbidden = (format & kTextNeverNative) != 0;
  format &= ~kTextNeverNative;
  if (UseNativeWay(format, forbidden)) return DrawNative(bitmap, text, length, rect, format);
  return DrawCached(bitmap, text, length, rect, format);
}

// Multi-byte UTF-8 goes to the wide call; a text that does not convert is drawn byte for byte.
int LICE_CachedFont::DrawNativeText(HDC dc, const char* text, int length, RECT* rect, UINT format) {
  if (HasMultiByte(text, length)) {
    int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, length, nullptr, 0);
    if (needed > 0) {
      WCHAR local[1024];
      WCHAR* wide = needed > 999 ? static_cast<WCHAR*>(std::malloc(sizeof(WCHAR) * (needed + 32))) : local;
      int converted =
          wide ? MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, length, wide, needed + 32) : 0;
      int result = 0;
      // A length of -1 converted the terminating zero too.
      if (converted > 0) result = DrawTextW(dc, wide, length < 0 ? -1 : converted, rect, format);
      if (wide != local) std::free(wide);
      if (converted > 0) return result;
    }
  }
  return DrawTextA(dc, text, length, rect, format);
}

int LICE_CachedFont::DrawNative(LICE_IBitmap* bitmap, const char* text, int length, RECT* rect, UINT format) {
  if (!nativeFont) return 0;
  auto prepare = [this](HDC dc) {
    SetTextColor(dc, ToColorRef(inkColor));
    SetBkMode(dc, backgroundMode);
    if (backgroundMode == OPAQUE) SetBkColor(dc, ToColorRef(backColor));
  };
  if (bitmap && bitmap->DeviceContext()) {
    HDC dc = bitmap->DeviceContext();
    HGDIOBJ old = SelectObject(dc, nativeFont);
    prepare(dc);
    int result = DrawNativeText(dc, text, length, rect, format | DT_NOPREFIX);
    SelectObject(dc, old);
    return result;
  }
  // No context: measure in the scratch bitmap, draw the text there over a copy of the bitmap's box, copy
  // back.
  LICE_SysBitmap* scratch = font_shared::TextScratch(4, 4);
  HDC sdc = scratch->DeviceContext();
  if (!sdc) return 0;
  HGDIOBJ old = SelectObject(sdc, nativeFont);
  RECT measured{0, 0, 0, 0};
  DrawNativeText(sdc, text, length, &measured, (format & ~kAlignBits) | DT_CALCRECT | DT_NOPREFIX);
  int w = measured.right - measured.left, h = measured.bottom - measured.top;
  if (format & DT_CALCRECT) {
    SelectObject(sdc, old);
    rect->right = rect->left + w;
    rect->bottom = rect->top + h;
    return h;
  }
  int x = rect->left, y = rect->top;
  if (format & DT_RIGHT) {
    x = rect->right - w;
  } else if (format & DT_CENTER) {
    x = (rect->left + rect->right - w) / 2;
  }
  if (format & DT_BOTTOM) {
    y = rect->bottom - h;
  } else if (format & DT_VCENTER) {
    y = (rect->top + rect->bottom - h) / 2;
  }
  RECT box{x, y, x + w, y + h};
  RECT limit{0, 0, bitmap->Width(), bitmap->Height()};
  if (!(format & DT_NOCLIP)) {
    limit = RECT{rect->left > 0 ? rect->left : 0, rect->top > 0 ? rect->top : 0,
                 rect->right < limit.right ? rect->right : limit.right,
                 rect->bottom < limit.bottom ? rect->bottom : limit.bottom};
  }
  box = RECT{box.left > limit.left ? box.left : limit.left, box.top > limit.top ? box.top : limit.top,
             box.right < limit.right ? box.right : limit.right,
             box.bottom < limit.bottom ? box.bottom : limit.bottom};
  // Room for glyph ink left of the pen.
  int margin = GlyphMargin();
  box.left -= box.left < margin ? box.left : margin;
  if (box.right <= box.left || box.bottom <= box.top) {
    SelectObject(sdc, old);
    return h;
  }
  int bw = box.right - box.left, bh = box.bottom - box.top;
  scratch = font_shared::TextScratch(bw, bh);
  BlitRect(scratch, bitmap, 0, 0, &box, 1.0f, Copy);
  prepare(sdc);
  // The text's box is exactly as wide as its widest line, so the horizontal alignment, kept for the scratch
  // draw, places every line within it as it would on a device context.
  RECT at{x - box.left, y - box.top, x - box.left + w, y - box.top + h};
  const UINT lineAlign = format & (DT_CENTER | DT_RIGHT);
  int result =
      DrawNativeText(sdc, text, length, &at, (format & ~kAlignBits) | lineAlign | DT_NOPREFIX | DT_NOCLIP);
  SelectObject(sdc, old);
  CopyBackChanged(bitmap, scratch, box, blendOpacity);
  return result;
}
