// A platform font: a face resolved by name with fontconfig, scaled and rendered with FreeType. Rendered
// glyphs are kept per face, since the editor draws the same few labels over and over. Used under the GDI
// lock.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvo_gdi {

struct FontRequest {
  int height = 0;      // > 0 cell height, < 0 em height, 0 default
  int escapement = 0;  // tenths of a degree, counter-clockwise
  int weight = 400;
  bool italic = false;
  bool antialiased = true;
  std::string face;
};

struct FontMetrics {
  int height = 0;
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  int weight = 400;
  bool italic = false;
};

// Coverage of one glyph, 0 (none) to 255 (full), placed relative to the pen on the baseline (y down).
struct GlyphImage {
  int left = 0;
  int top = 0;  // rows above the baseline
  int width = 0;
  int height = 0;
  int advanceX = 0;
  int advanceY = 0;  // screen direction (down positive); non-zero only for rotated text
  std::vector<unsigned char> coverage;
};

class FontFace {
 public:
  // Null when no face can be found or loaded.
  static FontFace* Open(const FontRequest& request);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const FontMetrics& Metrics() const { return metrics; }
  const FontRequest& Request() const { return request; }
  // The rendered glyph of a code point (the face's missing-glyph shape when it has none).
  const GlyphImage& Glyph(char32_t code);

 private:
  struct Handle;
  FontFace() = default;

  FontRequest request;
  FontMetrics metrics;
  std::unique_ptr<Handle> handle;
  bool embolden = false;
  bool slant = false;
  std::unordered_map<char32_t, GlyphImage> glyphs;
};

// The unload step (GDI lock held, no face left): closes FreeType and the font configuration; the next Open
// starts them again.
void ReleaseFontLibraries();

}  // namespace orvo_gdi
