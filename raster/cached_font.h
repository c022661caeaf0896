// Text in bitmaps with a platform font, two ways.
//
// The native way hands the text to the platform's DrawText on the bitmap's device context (the editor's back
// buffer has one), or, for a bitmap without one, draws it in a shared scratch bitmap and copies it back. The
// cached way rasterises each character once into a one-byte-per-pixel coverage image and blends the glyphs
// itself with the ink colour and opacity. The cached way is taken when the ink's alpha is to count, when
// effect flags are set, or under Wine (probed once per process through the registry).
//
// Lifecycle: a font is created empty, receives its platform font through AttachNativeFont (which empties the
// glyph cache) and then draws and measures on the editor window's thread. The glyph raster and scratch
// bitmaps are shared by all fonts and deleted with the last one; they are not guarded.
#pragma once

#include <vector>

#include "platform/win32.h"
#include "raster/bitmap.h"

// fontFlags
constexpr int kFontVertical = 0x1;
constexpr int kFontBottomUp = 0x2;  // with kFontVertical
constexpr int kFontAllGlyphsAtAttach = 0x4;
constexpr int kFontBlur = 0x10;
constexpr int kFontInvert = 0x20;
constexpr int kFontMono = 0x40;
constexpr int kFontShadow = 0x80;
constexpr int kFontOutline = 0x100;
constexpr int kFontOwnsHandle = 0x200;
constexpr int kFontPreferNative = 0x400;
constexpr int kFontEffectFlags = 0x1F7;  // any of these rules out the native way

// DrawTextInRect formats beyond the platform's DT_ values.
constexpr UINT kTextInkAlpha = 0x40000000;  // the ink colour's alpha scales the opacity
constexpr UINT kTextNeverNative = 0x80000000;

class LICE_IFont {
 public:
  virtual ~LICE_IFont() = default;
  virtual void AttachNativeFont(HFONT handle, int flags) = 0;
  virtual PackedPixel SetInkColor(PackedPixel colour) = 0;
  virtual PackedPixel SetBackColor(PackedPixel colour) = 0;
  virtual PackedPixel SetEffectInk(PackedPixel colour) = 0;
  virtual int SetBackgroundMode(int mode) = 0;
  virtual void SetBlend(int mode, float opacity) = 0;
  // text is UTF-8, length -1 up to the terminating zero. Draws (or with DT_CALCRECT measures into rect) and
  // returns the height covered; 0 when nothing can be done.
  virtual int DrawTextInRect(LICE_IBitmap* bitmap, const char* text, int length, RECT* rect, UINT format) = 0;
  virtual PackedPixel InkColor() const = 0;
  virtual HFONT NativeFont() const = 0;
  virtual int RowHeight() const = 0;
};

class LICE_CachedFont : public LICE_IFont {
 public:
  LICE_CachedFont();
  ~LICE_CachedFont() override;
  LICE_CachedFont(const LICE_CachedFont&) = delete;
  LICE_CachedFont& operator=(const LICE_CachedFont&) = delete;

  void AttachNativeFont(HFONT handle, int flags) override;
  PackedPixel SetInkColor(PackedPixel colour) override;
  PackedPixel SetBackColor(PackedPixel colour) override;
  PackedPixel SetEffectInk(PackedPixel colour) override;
  int SetBackgroundMode(int mode) override;
  void SetBlend(int mode, float opacity) override;
  int DrawTextInRect(LICE_IBitmap* bitmap, const char* text, int length, RECT* rect, UINT format) override;
  PackedPixel InkColor() const override { return inkColor; }
  HFONT NativeFont() const override { return nativeFont; }
  int RowHeight() const override { return rowHeight; }
  // Blends one cached glyph with its top-left pen position at (x, y), inside clip.
  virtual bool PaintGlyph(LICE_IBitmap* bitmap, int code, int x, int y, const RECT& clip);

 private:
  struct GlyphRecord {
    int offset;  // 1-based start in coverage; 0 not rasterised yet, -1 no glyph
    int width;
    int height;
    int advance;
    int code;
    int leftOffset;  // how far the coverage starts left of the pen
  };

  bool UseNativeWay(UINT format, bool forbidden) const;
  int DrawNative(LICE_IBitmap* bitmap, const char* text, int length, RECT* rect, UINT format);
  int DrawNativeText(HDC dc, const char* text, int length, RECT* rect, UINT format);
  int DrawCached(LICE_IBitmap* bitmap, const char* text, int length, RECT* rect, UINT format);
  int MeasureCached(const char* text, int length, UINT format, int* width);
  const GlyphRecord* LookupGlyph(int code);
  GlyphRecord* FindRecord(int code);
  bool RasteriseGlyph(int code);
  void ResetCache();
  int GlyphMargin() const { return rowHeight < 16 ? 2 : rowHeight / 16 + 2; }

  PackedPixel inkColor = 0;
  PackedPixel backColor = 0xFFFFFFFF;
  PackedPixel effectInk = 0xFFFFFFFF;
  int backgroundMode = 1;
  int blendMode = Copy;
  float blendOpacity = 1.0f;
  int fontFlags = 0;
  int rowHeight = 0;
  int lineSpacing = 0;
  GlyphRecord glyphTable[128] = {};
  std::vector<GlyphRecord> extraGlyphs;  // codes 128 and up, sorted by code
  std::vector<unsigned char> coverage;
  HFONT nativeFont = nullptr;
  float paintOpacity = 1.0f;  // opacity of the drawing in progress, used by PaintGlyph
};
