/*
 * Loads three fixed Liberation faces through a private fontconfig setup and FreeType, wraps them
 * as cairo font faces, and supplies the drawing helpers and pixel texture the artwork files build
 * on. The FreeType library and every opened FT_Face live in file-level state that LoadFonts fills
 * and ReleaseFonts empties, so the fonts must be loaded before any text is drawn and released only
 * after the last surface using them is finished.
 */
#include "tools/art/art_common.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace art {

namespace {

// The fontconfig file beside the program's sources names the only font directory searched.
constexpr const char* kFontConfig = ORVO_ART_FONTS_CONF;

// Created by the first LoadFonts and kept until ReleaseFonts; a later LoadFonts reuses it.
FT_Library freetype = nullptr;
// Each FT_Face under a cairo face is kept here, because the cairo wrapper does not close it;
// ReleaseFonts closes them after destroying the wrappers.
std::vector<FT_Face> openFaces;

// Returns a new cairo face or null with error set; only an opened face is recorded in openFaces.
cairo_font_face_t* OpenFace(FcConfig* config, const char* family, int weight, int slant, std::string& error) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcPatternAddInteger(pattern, FC_SLANT, slant);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  FcChar8* file = nullptr;
  FcChar8* found = nullptr;
  int foundWeight = -1;
  int foundSlant = -1;
  // fontconfig always returns its closest match, so family, weight and slant must equal the
  // request exactly; any substituted font counts as not found.
  bool ok = match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
            FcPatternGetInteger(match, FC_WEIGHT, 0, &foundWeight) == FcResultMatch &&
            FcPatternGetInteger(match, FC_SLANT, 0, &foundSlant) == FcResultMatch &&
            std::string(reinterpret_cast<char*>(found)) == family && foundWeight == weight &&
            foundSlant == slant;
  FT_Face face = nullptr;
  if (ok) ok = FT_New_Face(freetype, reinterpret_cast<char*>(file), 0, &face) == 0;
  if (match) FcPatternDestroy(match);
  if (!ok) {
    error = std::string("font \"") + family + "\" (weight " + std::to_string(weight) + ", slant " +
            std::to_string(slant) + ") not found through " + kFontConfig + "; install fonts-liberation";
    return nullptr;
  }
  openFaces.push_back(face);
  return cairo_ft_font_face_create_for_ft_face(face, 0);
}

}  // namespace

// Faces load in the order labels, logo, small, and loading stops at the first failure. Faces
// opened before it stay in fonts for ReleaseFonts. Success means small was set, which only happens
// after the other two were.
bool LoadFonts(Fonts& fonts, std::string& error) {
  if (!freetype && FT_Init_FreeType(&freetype) != 0) {
    error = "FreeType could not be initialised";
    return false;
  }
  FcConfig* config = FcConfigCreate();
  if (!config || !FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(kFontConfig), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    if (config) FcConfigDestroy(config);
    error = std::string("cannot read the font configuration ") + kFontConfig;
    return false;
  }
  fonts.labels = OpenFace(config, "Liberation Sans", FC_WEIGHT_BOLD, FC_SLANT_ROMAN, error);
  if (fonts.labels) fonts.logo = OpenFace(config, "Liberation Serif", FC_WEIGHT_BOLD, FC_SLANT_ITALIC, error);
  if (fonts.logo)
    fonts.small = OpenFace(config, "Liberation Sans Narrow", FC_WEIGHT_BOLD, FC_SLANT_ROMAN, error);
  // The faces were opened from file paths, so the configuration is no longer needed.
  FcConfigDestroy(config);
  return fonts.small != nullptr;
}

// The cairo wrappers go first, then the FreeType faces they draw from, then the library; fonts is
// reset to nulls.
void ReleaseFonts(Fonts& fonts) {
  for (cairo_font_face_t* face : {fonts.labels, fonts.logo, fonts.small}) {
    if (face) cairo_font_face_destroy(face);
  }
  fonts = Fonts{};
  for (FT_Face face : openFaces) FT_Done_Face(face);
  openFaces.clear();
  if (freetype) FT_Done_FreeType(freetype);
  freetype = nullptr;
}

// With hinting off, glyph shapes and advances follow the outlines unchanged at any size.
void UseFont(cairo_t* cr, cairo_font_face_t* face, double size) {
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

// Centres on the advance width, not the ink: an advance of 40 at cx 100 starts the pen at 80.
void TextCentred(cairo_t* cr, const char* text, double cx, double baseline) {
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  cairo_move_to(cr, cx - ext.x_advance / 2.0, baseline);
  cairo_show_text(cr, text);
}

// The shadow copy sits at baseline + 1, one unit lower on the surface, in translucent black;
// restore brings back the caller's source for the text on top.
void PrintedLabel(cairo_t* cr, const char* text, double cx, double baseline) {
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.45);
  TextCentred(cr, text, cx, baseline + 1.0);
  cairo_restore(cr);
  TextCentred(cr, text, cx, baseline);
}

// Four quarter arcs clockwise from the top-right corner; the shape holds only while r is at most
// half of w and h.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void HammerTexture(cairo_surface_t* surface, int x0, int y0, int x1, int y1, double amount, uint32_t seed) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // Blotches: random values on a coarse grid, interpolated smoothly between the grid points.
  constexpr int kCell = 7;
  // Two extra grid points per axis keep gx + 1 and gy + 1 in range: width 410 gives gw 60, and x
  // 409 reaches only gx 58.
  const int gw = width / kCell + 2;
  const int gh = height / kCell + 2;
  Random random(seed);
  std::vector<double> grid(static_cast<size_t>(gw) * gh);
  // The generator fills the grid first and then yields one grain value per pixel in row order, so
  // the same seed and rectangle give the same pixels.
  for (double& g : grid) g = random.Next() * 2.0 - 1.0;
  auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
      const int gx = x / kCell;
      const int gy = y / kCell;
      const double fx = smooth((x % kCell) / double(kCell));
      const double fy = smooth((y % kCell) / double(kCell));
      auto at = [&](int i, int j) { return grid[static_cast<size_t>(j) * gw + i]; };
      const double top = at(gx, gy) * (1 - fx) + at(gx + 1, gy) * fx;
      const double bottom = at(gx, gy + 1) * (1 - fx) + at(gx + 1, gy + 1) * fx;
      const double blotch = top * (1 - fy) + bottom * fy;
      const double grain = random.Next() * 2.0 - 1.0;
      // With amount 0.06, blotch 1 and grain 1 the scale is 1 + 0.06 × 1.15 = 1.069.
      const double scale = 1.0 + amount * (0.8 * blotch + 0.35 * grain);
      uint32_t p = row[x];
      uint32_t out = p & 0xFF000000u;
      // Shifts 0, 8 and 16 scale the three colour bytes; the top byte was kept unchanged above.
      for (int shift = 0; shift <= 16; shift += 8) {
        const double c = ((p >> shift) & 0xFF) * scale;
        out |= static_cast<uint32_t>(std::clamp(std::lround(c), 0L, 255L)) << shift;
      }
      row[x] = out;
    }
  }
  cairo_surface_mark_dirty(surface);
}

bool WritePng(cairo_surface_t* surface, const std::string& path, std::string& error) {
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    error = "cannot write " + path + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

// With 100 frames, frame 0 gives -150 degrees, frame 99 gives +150; one frame or fewer gives -150.
double PointerAngle(int frame, int frames) {
  const double t = frames > 1 ? double(frame) / (frames - 1) : 0.0;
  return (-150.0 + 300.0 * t) * M_PI / 180.0;
}

}  // namespace art
