// Fonts and DrawText: lines laid out by the glyphs' advances, placed by the format's alignment bits, clipped
// to the rect (unless DT_NOCLIP) and to the surface, and blended into the 32-bit pixels with the text colour.
#include <string>
#include <vector>

#include "platform/linux/font_face.h"
#include "platform/linux/gdi_objects.h"

namespace orvo_gdi {

Font::~Font() { delete face; }

namespace {
// Guarded by the GDI lock; a face that cannot be loaded is not asked for again before the unload step.
Font* defaultFont = nullptr;
bool defaultFaceTried = false;

// The stock font's face is resolved when text is first drawn or measured with it: a context made only to
// hold pixels (each effect instance makes one for its editor's back buffer, also in a command-line render)
// must not start the font libraries, which read and may try to write their caches.
FontFace* FaceOf(Font* font) {
  if (font == defaultFont && font && !font->face && !defaultFaceTried) {
    defaultFaceTried = true;
    FontRequest request;
    request.height = 16;
    request.face = "sans-serif";
    font->face = FontFace::Open(request);
  }
  return font ? font->face : nullptr;
}
}  // namespace

Font* DefaultFont() {
  if (!defaultFont) {
    defaultFont = new Font();
    defaultFont->stock = true;
    Register(defaultFont);
  }
  return defaultFont;
}

void ReleaseDefaultFont() {
  if (defaultFont) Unregister(defaultFont);
  delete defaultFont;
  defaultFont = nullptr;
  defaultFaceTried = false;
}

namespace {

struct Line {
  size_t begin;
  size_t end;
  int width;
};

// Prefix processing: "&x" shows x, "&&" shows "&" (the underline under x is not drawn).
std::u32string StripPrefixes(const std::u32string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// Control characters take no room and draw nothing.
int LineWidth(FontFace* face, const std::u32string& text, size_t begin, size_t end) {
  int width = 0;
  for (size_t i = begin; i < end; ++i) {
    if (text[i] >= 0x20) width += face->Glyph(text[i]).advanceX;
  }
  return width;
}

std::vector<Line> SplitLines(FontFace* face, const std::u32string& text, UINT format) {
  std::vector<Line> lines;
  size_t begin = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    bool lineEnd = i == text.size() || (!(format & DT_SINGLELINE) && text[i] == U'\n');
    if (!lineEnd) continue;
    lines.push_back(Line{begin, i, LineWidth(face, text, begin, i)});
    begin = i + 1;
  }
  return lines;
}

inline uint32_t Mix(uint32_t d, COLORREF ink, int c) {
  int r = GetRValue(ink), g = GetGValue(ink), b = GetBValue(ink);
  int dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
  dr = (dr * (255 - c) + r * c + 127) / 255;
  dg = (dg * (255 - c) + g * c + 127) / 255;
  db = (db * (255 - c) + b * c + 127) / 255;
  return 0xFF000000u | static_cast<uint32_t>(dr) << 16 | static_cast<uint32_t>(dg) << 8 |
         static_cast<uint32_t>(db);
}

struct Clip {
  int left, top, right, bottom;
};

void FillBox(const Surface& s, Clip clip, int left, int top, int right, int bottom, COLORREF colour) {
  if (left < clip.left) left = clip.left;
  if (top < clip.top) top = clip.top;
  if (right > clip.right) right = clip.right;
  if (bottom > clip.bottom) bottom = clip.bottom;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) s.Row(y)[x] = Mix(0, colour, 255);
  }
}

void PaintGlyphImage(const Surface& s, Clip clip, const GlyphImage& g, int penX, int baseline, COLORREF ink) {
  for (int gy = 0; gy < g.height; ++gy) {
    int y = baseline - g.top + gy;
    if (y < clip.top || y >= clip.bottom) continue;
    uint32_t* row = s.Row(y);
    for (int gx = 0; gx < g.width; ++gx) {
      int x = penX + g.left + gx;
      int c = g.coverage[static_cast<size_t>(gy) * g.width + gx];
      if (c == 0 || x < clip.left || x >= clip.right) continue;
      row[x] = Mix(row[x], ink, c);
    }
  }
}

int DrawCodePoints(HDC handle, std::u32string text, LPRECT rect, UINT format) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* dc = static_cast<Context*>(Find(handle, Kind::Context));
  FontFace* face = dc && rect ? FaceOf(dc->font) : nullptr;
  if (!face) return 0;
  if (!(format & DT_NOPREFIX)) text = StripPrefixes(text);
  std::vector<Line> lines = SplitLines(face, text, format);
  const int lineHeight = face->Metrics().height;
  const int ascent = face->Metrics().ascent;
  int textWidth = 0;
  for (const Line& l : lines) textWidth = l.width > textWidth ? l.width : textWidth;
  const int textHeight = text.empty() ? 0 : static_cast<int>(lines.size()) * lineHeight;
  if (format & DT_CALCRECT) {
    rect->right = rect->left + textWidth;
    rect->bottom = rect->top + textHeight;
    return textHeight;
  }
  const Surface* target = dc->Target();
  if (!target || text.empty()) return textHeight;
  // Vertical placement applies to single-line text only, as on the platform.
  int top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_BOTTOM) {
      top = rect->bottom - lineHeight;
    } else if (format & DT_VCENTER) {
      top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    }
  }
  Clip clip{0, 0, target->width, target->height};
  if (!(format & DT_NOCLIP)) {
    clip = Clip{rect->left > 0 ? static_cast<int>(rect->left) : 0,
                rect->top > 0 ? static_cast<int>(rect->top) : 0,
                rect->right < target->width ? static_cast<int>(rect->right) : target->width,
                rect->bottom < target->height ? static_cast<int>(rect->bottom) : target->height};
  }
  for (size_t n = 0; n < lines.size(); ++n) {
    const Line& line = lines[n];
    int x = rect->left;
    if (format & DT_RIGHT) {
      x = rect->right - line.width;
    } else if (format & DT_CENTER) {
      x = rect->left + (rect->right - rect->left - line.width) / 2;
    }
    int y = top + static_cast<int>(n) * lineHeight;
    if (dc->backMode == OPAQUE) FillBox(*target, clip, x, y, x + line.width, y + lineHeight, dc->backColour);
    int baseline = y + ascent;
    for (size_t i = line.begin; i < line.end; ++i) {
      if (text[i] < 0x20) continue;
      const GlyphImage& g = face->Glyph(text[i]);
      PaintGlyphImage(*target, clip, g, x, baseline, dc->textColour);
      x += g.advanceX;
      baseline += g.advanceY;
    }
  }
  if (format & DT_SINGLELINE && format & (DT_BOTTOM | DT_VCENTER)) return top + lineHeight - rect->top;
  return textHeight;
}

// Bytes 0x80..0x9F of the Western code page; every other byte is its own code point.
char32_t FromCodePage(unsigned char byte) {
  static const char16_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

}  // namespace
}  // namespace orvo_gdi

using namespace orvo_gdi;

HFONT CreateFontA(int height, int, int escapement, int, int weight, DWORD italic, DWORD, DWORD, DWORD, DWORD,
                  DWORD, DWORD quality, DWORD, LPCSTR face) {
  FontRequest request;
  request.height = height;
  request.escapement = escapement;
  request.weight = weight;
  request.italic = italic != 0;
  request.antialiased = quality != NONANTIALIASED_QUALITY;
  request.face = face ? face : "";
  std::lock_guard<std::recursive_mutex> hold(Lock());
  FontFace* fontFace = FontFace::Open(request);
  if (!fontFace) return nullptr;
  auto* font = new Font();
  font->face = fontFace;
  Register(font);
  return reinterpret_cast<HFONT>(static_cast<Object*>(font));
}

BOOL GetTextMetricsA(HDC handle, TEXTMETRICA* out) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* dc = static_cast<Context*>(Find(handle, Kind::Context));
  FontFace* face = dc && out ? FaceOf(dc->font) : nullptr;
  if (!face) return FALSE;
  const FontMetrics& m = face->Metrics();
  *out = TEXTMETRICA{};
  out->tmHeight = m.height;
  out->tmAscent = m.ascent;
  out->tmDescent = m.descent;
  out->tmInternalLeading = m.internalLeading;
  out->tmAveCharWidth = m.aveCharWidth;
  out->tmMaxCharWidth = m.maxCharWidth;
  out->tmWeight = m.weight;
  out->tmDigitizedAspectX = out->tmDigitizedAspectY = 96;
  out->tmFirstChar = 0x20;
  out->tmLastChar = 0xFF;
  out->tmDefaultChar = '?';
  out->tmBreakChar = ' ';
  out->tmItalic = m.italic ? 1 : 0;
  return TRUE;
}

namespace {

// Stores a context setting and returns the one it replaces, or failure for a handle that is no context.
template <typename T>
T ExchangeSetting(HDC handle, T Context::*field, T value, T failure) {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  auto* dc = static_cast<Context*>(Find(handle, Kind::Context));
  if (!dc) return failure;
  T old = dc->*field;
  dc->*field = value;
  return old;
}

}  // namespace

COLORREF SetTextColor(HDC handle, COLORREF colour) {
  return ExchangeSetting(handle, &Context::textColour, colour & 0xFFFFFF, static_cast<COLORREF>(CLR_INVALID));
}

int SetBkMode(HDC handle, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return ExchangeSetting(handle, &Context::backMode, mode, 0);
}

COLORREF SetBkColor(HDC handle, COLORREF colour) {
  return ExchangeSetting(handle, &Context::backColour, colour & 0xFFFFFF, static_cast<COLORREF>(CLR_INVALID));
}

int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  if (!text) return 0;
  std::u32string codes;
  for (int i = 0; count < 0 ? text[i] != 0 : i < count; ++i)
    codes += FromCodePage(static_cast<unsigned char>(text[i]));
  return DrawCodePoints(dc, std::move(codes), rect, format);
}

// Surrogate pairs combine; a lone surrogate is shown as U+FFFD.
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  if (!text) return 0;
  std::u32string codes;
  int length = 0;
  while (count < 0 ? text[length] != 0 : length < count) ++length;
  for (int i = 0; i < length; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    codes += c;
  }
  return DrawCodePoints(dc, std::move(codes), rect, format);
}
