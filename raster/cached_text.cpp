// LICE_CachedFont's cached way: glyphs rasterised once through the platform into coverage images, then
// blended into the bitmap with the ink colour.
#include <algorithm>

#include "raster/blit.h"
#include "raster/cached_font.h"
#include "raster/font_shared.h"

namespace {

bool IsTail(unsigned char b) { return b >= 0x80 && b <= 0xC0; }

// Reads one character of UTF-8 as this font understands it: two- and three-byte sequences give their code,
// a four-byte sequence stands for a space (no glyph of this cache reaches beyond 16 bits), anything
// malformed stands for its own byte.
int NextCode(const unsigned char*& p, int& left) {
  unsigned char b = p[0];
  int code = b, used = 1;
  if (b >= 0xC2 && b <= 0xDF && left >= 2 && IsTail(p[1])) {
    code = (b & 0x1F) << 6 | (p[1] & 0x3F), used = 2;
  } else if (b >= 0xE0 && b <= 0xEF && left >= 3 && IsTail(p[1]) && IsTail(p[2])) {
    code = (b & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F), used = 3;
  } else if (b >= 0xF0 && b <= 0xF4 && left >= 4 && IsTail(p[1]) && IsTail(p[2]) && IsTail(p[3])) {
    code = ' ', used = 4;
  }
  p += used;
  left -= used;
  return code;
}

enum class Step { kEnd, kGlyph, kNewLine };

// The walk ends at the byte count or the terminating zero; a count of -1 has no end but the zero. It
// applies the line rules shared by measuring and drawing: a carriage return takes no room, and a line
// feed starts a new line, or stands for a space on a single line.
struct TextWalk {
  const unsigned char* p;
  int left;
  bool singleLine;
  TextWalk(const char* text, int length, UINT format)
      : p(reinterpret_cast<const unsigned char*>(text)),
        left(length < 0 ? 0x7FFFFFFF : length),
        singleLine((format & DT_SINGLELINE) != 0) {}
  Step Next(int* code) {
    for (;;) {
      if (left <= 0 || *p == 0) return Step::kEnd;
      *code = NextCode(p, left);
      if (*code == 13) continue;
      if (*code != 10) return Step::kGlyph;
      if (!singleLine) return Step::kNewLine;
      *code = ' ';
      return Step::kGlyph;
    }
  }
};

}  // namespace

LICE_CachedFont::GlyphRecord* LICE_CachedFont::FindRecord(int code) {
  if (code >= 0 && code < 128) return &glyphTable[code];
  auto at = std::lower_bound(extraGlyphs.begin(), extraGlyphs.end(), code,
                             [](const GlyphRecord& r, int c) { return r.code < c; });
  return at != extraGlyphs.end() && at->code == code ? &*at : nullptr;
}

// The record of a code, rasterised on first use; null when the code has no glyph.
const LICE_CachedFont::GlyphRecord* LICE_CachedFont::LookupGlyph(int code) {
  GlyphRecord* record = FindRecord(code);
  if (!record || record->offset == 0) {
    if (!RasteriseGlyph(code)) return nullptr;
    record = FindRecord(code);
  }
  return record && record->offset > 0 ? record : nullptr;
}

bool LICE_CachedFont::RasteriseGlyph(int code) {
  // Without a platform font the raster's context would draw in whatever font it holds, and a code beyond
  // 16 bits would be cut to another character: neither gets a glyph.
  if (rowHeight > 1023 || !nativeFont || code < 0 || code > 0xFFFF) return false;
  GlyphRecord* record = FindRecord(code);
  if (!record && (fontFlags & kFontAllGlyphsAtAttach)) return false;
  // The raster comes first, so that a failure leaves no unsorted record behind in extraGlyphs.
  LICE_SysBitmap* raster = font_shared::GlyphRaster(2 * std::max(rowHeight, 1) + 8);
  HDC dc = raster->DeviceContext();
  PackedPixel* pixels = raster->Pixels();
  if (!dc || !pixels) return false;
  bool appended = false;
  if (!record) {
    extraGlyphs.push_back(GlyphRecord{0, 0, 0, 0, code, 0});
    record = &extraGlyphs.back();
    appended = true;
  }
  HGDIOBJ old = SelectObject(dc, nativeFont);
  const int pad = GlyphMargin();
  WCHAR ch[1] = {static_cast<WCHAR>(code)};
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, ch, 1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  int w = std::min(static_cast<int>(r.right - r.left), raster->Width());
  int h = std::min(static_cast<int>(r.bottom - r.top), raster->Height());
  int cleared = std::min(2 * pad + w, raster->Width());
  const int stride = raster->RowStride();
  for (int y = 0; y < h; ++y) std::fill(pixels + y * stride, pixels + y * stride + cleared, 0u);
  RECT at{pad, 0, pad + w, h};
  DrawTextW(dc, ch, 1, &at, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
  SelectObject(dc, old);

  if (w < 1 || h < 1) {
    *record = GlyphRecord{-1, 0, 0, 0, code, 0};
  } else {
    // Keep the columns from the pen's margin to the advance's margin, widened to wherever there is ink.
    int first = cleared, last = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < cleared; ++x) {
        if (PixelRed(pixels[y * stride + x]) != 0) first = std::min(first, x), last = std::max(last, x);
      }
    }
    int keepFrom = std::min(pad, first), keepTo = std::max(pad + w, last + 1);
    keepTo = std::min(keepTo, cleared);
    size_t start = coverage.size();
    for (int y = 0; y < h; ++y) {
      for (int x = keepFrom; x < keepTo; ++x)
        coverage.push_back(static_cast<unsigned char>(PixelRed(pixels[y * stride + x])));
    }
    *record = GlyphRecord{static_cast<int>(start) + 1, keepTo - keepFrom, h, w, code, pad - keepFrom};
  }
  if (appended) {
    std::sort(extraGlyphs.begin(), extraGlyphs.end(),
              [](const GlyphRecord& a, const GlyphRecord& b) { return a.code < b.code; });
  }
  return true;
}

bool LICE_CachedFont::PaintGlyph(LICE_IBitmap* bitmap, int code, int x, int y, const RECT& clip) {
  const GlyphRecord* g = bitmap && bitmap->Pixels() ? LookupGlyph(code) : nullptr;
  if (!g) return false;
  int left = x - g->leftOffset, top = y;
  // The clip comes from the caller; the bitmap's own bounds hold too, whatever clip is passed.
  RECT box{std::max({left, static_cast<int>(clip.left), 0}), std::max({top, static_cast<int>(clip.top), 0}),
           std::min({left + g->width, static_cast<int>(clip.right), bitmap->Width()}),
           std::min({top + g->height, static_cast<int>(clip.bottom), bitmap->Height()})};
  if (box.right <= box.left || box.bottom <= box.top) return false;
  if (backgroundMode == OPAQUE)
    FillRectBlend(bitmap, box, backColor, blendOpacity, blendMode & ~kBlitUsesAlpha);
  // ia = trunc(opacity x 256). An opacity above 1 keeps the general rule, which stays within the byte; from
  // 65792 on every coverage gives k = 0, so ia is held there out of reach of overflow. A negative or NaN
  // opacity draws nothing.
  double scaled = static_cast<double>(paintOpacity) * 256.0;
  int ia = !(paintOpacity > 0.0f) ? 0 : (scaled >= 65792.0 ? 65792 : static_cast<int>(scaled));
  if (ia == 0) return true;
  const int ink[3] = {PixelRed(inkColor), PixelGreen(inkColor), PixelBlue(inkColor)};
  const int stride = bitmap->RowStride();
  // Full coverage at full opacity gives exactly the ink colour with alpha 255:
  //   ia = 256:  k = 255 - c
  //   other ia:  k = 256 - (ia x c) div 256
  //   colour = ink + ((d - ink) x k) div 256;  alpha = byte of ((d.alpha - 255) x k) div 256 - 1
  for (int py = box.top; py < box.bottom; ++py) {
    const unsigned char* cov = &coverage[g->offset - 1 + (py - top) * g->width];
    PackedPixel* row = bitmap->Pixels() + static_cast<long>(py) * stride;
    for (int px = box.left; px < box.right; ++px) {
      int c = cov[px - left];
      if (c == 0) continue;
      int k = ia == 256 ? 255 - c : (ia * c < 65792 ? 256 - ia * c / 256 : 0);
      PackedPixel d = row[px];
      int r = ink[0] + (PixelRed(d) - ink[0]) * k / 256;
      int gr = ink[1] + (PixelGreen(d) - ink[1]) * k / 256;
      int b = ink[2] + (PixelBlue(d) - ink[2]) * k / 256;
      int a = (PixelAlpha(d) - 255) * k / 256 - 1;
      row[px] = MakePixel(r, gr, b, a);
    }
  }
  return true;
}

int LICE_CachedFont::MeasureCached(const char* text, int length, UINT format, int* width) {
  int x = 0, y = 0, w = 0, h = 0, code = 0;
  TextWalk walk(text, length, format);
  for (Step step; (step = walk.Next(&code)) != Step::kEnd;) {
    if (step == Step::kNewLine) {
      x = 0;
      y += rowHeight + lineSpacing;
      continue;
    }
    const GlyphRecord* g = LookupGlyph(code);
    if (!g) continue;
    w = std::max({w, x + g->advance, x - g->leftOffset + g->width});
    h = std::max(h, y + g->height);
    x += g->advance;
  }
  *width = w;
  return h;
}

int LICE_CachedFont::DrawCached(LICE_IBitmap* bitmap, const char* text, int length, RECT* rect, UINT format) {
  if (format & DT_CALCRECT) {
    int w = 0, h = MeasureCached(text, length, format, &w);
    rect->right = rect->left + w;
    rect->bottom = rect->top + h;
    return h;
  }
  float opacity = blendOpacity;
  if (format & kTextInkAlpha) opacity *= static_cast<float>(PixelAlpha(inkColor)) / 255.0f;
  if (opacity == 0.0f) return 0;
  int x = rect->left, y = rect->top;
  if (format & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM)) {
    int w = 0, h = MeasureCached(text, length, format, &w);
    if (format & DT_CENTER) x += (rect->right - w - rect->left) / 2;
    if (format & DT_RIGHT) x = rect->right - w;
    if (format & DT_VCENTER) y += (rect->bottom - h - rect->top) / 2;
    if (format & DT_BOTTOM) y = rect->bottom - h;
  }
  RECT clip{0, 0, bitmap->Width(), bitmap->Height()};
  if (!(format & DT_NOCLIP)) {
    clip = RECT{std::max<LONG>(rect->left, 0), std::max<LONG>(rect->top, 0),
                std::min(rect->right, clip.right), std::min(rect->bottom, clip.bottom)};
  }
  if (clip.right <= clip.left || clip.bottom <= clip.top) return 0;
  paintOpacity = opacity;
  const int startX = x, startY = y;
  int bottom = startY, code = 0;
  TextWalk walk(text, length, format);
  for (Step step; (step = walk.Next(&code)) != Step::kEnd;) {
    if (step == Step::kNewLine) {
      x = startX;
      y += rowHeight + lineSpacing;
      continue;
    }
    // PaintGlyph finds the record again: it is an overridable step that takes a code, not a record.
    const GlyphRecord* g = LookupGlyph(code);
    if (!g) continue;
    int advance = g->advance, height = g->height;
    if (PaintGlyph(bitmap, code, x, y, clip)) bottom = std::max(bottom, y + height);
    x += advance;
  }
  paintOpacity = blendOpacity;
  return bottom - startY;
}
