#include "platform/linux/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <mutex>

#include "platform/linux/gdi_objects.h"

namespace orvo_gdi {

struct FontFace::Handle {
  FT_Face face = nullptr;
  ~Handle() {
    if (face) FT_Done_Face(face);
  }
};

namespace {

// One FreeType library and one font configuration, made on first use and kept until the module's unload
// step (GDI lock held, as for every face). The configuration is our own: it leaves the process's default one
// (which cairo may use) alone and lets leak checkers see only what the module keeps. It is also released at
// exit, for programs that never unload this layer: part of what it holds is referred to only from the font
// caches that fontconfig maps, where leak checkers do not look.
struct Libraries {
  FT_Library freetype = nullptr;
  FcConfig* config = nullptr;
  bool tried = false;  // a failed start is not retried before the unload step
};
Libraries libraries;

void ReleaseConfig() {
  std::lock_guard<std::recursive_mutex> hold(Lock());
  if (libraries.config) FcConfigDestroy(libraries.config);
  libraries.config = nullptr;
}

// Its destructor runs when the runtime tears down the static objects of the program, or of the module when
// it is unloaded; an exit handler registered by hand would not be withdrawn at unload under every runtime.
struct ConfigReleaseAtExit {
  ~ConfigReleaseAtExit() { ReleaseConfig(); }
};

bool LibrariesReady() {
  if (!libraries.tried) {
    libraries.tried = true;
    if (FT_Init_FreeType(&libraries.freetype) != 0) libraries.freetype = nullptr;
    libraries.config = FcInitLoadConfigAndFonts();
    static ConfigReleaseAtExit releaseAtExit;
  }
  return libraries.freetype && libraries.config;
}

struct Match {
  std::string file;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

// fontconfig's substitution rules map "Arial" to a metric-compatible face where one is installed.
bool Resolve(const FontRequest& request, Match* match) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  const char* family = request.face.empty() ? "sans-serif" : request.face.c_str();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  int weight = request.weight <= 0 ? 400 : request.weight;
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(libraries.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(libraries.config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return false;
  FcChar8* file = nullptr;
  bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file;
  if (ok) {
    match->file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(found, FC_INDEX, 0, &match->index);
    FcPatternGetInteger(found, FC_WEIGHT, 0, &match->weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &match->slant);
  }
  FcPatternDestroy(found);
  return ok;
}

}  // namespace

void ReleaseFontLibraries() {
  ReleaseConfig();
  if (libraries.freetype) FT_Done_FreeType(libraries.freetype);
  libraries = Libraries{};
}

FontFace* FontFace::Open(const FontRequest& request) {
  Match match;
  if (!LibrariesReady() || !Resolve(request, &match)) return nullptr;
  auto handle = std::make_unique<Handle>();
  if (FT_New_Face(libraries.freetype, match.file.c_str(), match.index, &handle->face) != 0 ||
      !FT_IS_SCALABLE(handle->face)) {
    return nullptr;
  }
  FT_Face face = handle->face;
  // The cell (ascent + descent) follows the face's Windows metrics, as the platform measures it.
  double ascentUnits = face->ascender, descentUnits = -face->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      ascentUnits = os2->usWinAscent;
      descentUnits = os2->usWinDescent;
    }
  }
  double units = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  double cellUnits = ascentUnits + descentUnits > 0 ? ascentUnits + descentUnits : units;
  int height = request.height == 0 ? 16 : request.height;
  double em = height > 0 ? height * units / cellUnits : -height;
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0) return nullptr;

  FontFace* font = new FontFace();
  font->request = request;
  font->handle = std::move(handle);
  FontMetrics& m = font->metrics;
  m.height = height > 0 ? height : static_cast<int>(std::lround(cellUnits * em / units));
  m.ascent = static_cast<int>(std::lround(ascentUnits * em / units));
  m.descent = m.height - m.ascent;
  m.internalLeading = m.height - static_cast<int>(std::lround(em));
  m.maxCharWidth = static_cast<int>(std::lround(face->max_advance_width * em / units));
  m.aveCharWidth = m.maxCharWidth / 2;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    m.aveCharWidth = static_cast<int>(std::lround(os2->xAvgCharWidth * em / units));
  }
  m.weight = request.weight <= 0 ? 400 : request.weight;
  m.italic = request.italic;
  // Synthesise what the matched face lacks.
  font->embolden = request.weight >= 600 && match.weight < FC_WEIGHT_DEMIBOLD;
  font->slant = request.italic && match.slant == FC_SLANT_ROMAN;
  if (request.escapement % 3600 != 0) {
    double angle = request.escapement / 10.0 * M_PI / 180.0;
    FT_Matrix matrix{static_cast<FT_Fixed>(std::lround(std::cos(angle) * 0x10000)),
                     static_cast<FT_Fixed>(std::lround(-std::sin(angle) * 0x10000)),
                     static_cast<FT_Fixed>(std::lround(std::sin(angle) * 0x10000)),
                     static_cast<FT_Fixed>(std::lround(std::cos(angle) * 0x10000))};
    FT_Set_Transform(face, &matrix, nullptr);
  }
  return font;
}

FontFace::~FontFace() = default;

const GlyphImage& FontFace::Glyph(char32_t code) {
  auto found = glyphs.find(code);
  if (found != glyphs.end()) return found->second;
  GlyphImage& image = glyphs[code];
  FT_Face face = handle->face;
  FT_Int32 load = FT_LOAD_DEFAULT | (request.antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
  if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), load) != 0) return image;
  FT_GlyphSlot slot = face->glyph;
  if (embolden) FT_GlyphSlot_Embolden(slot);
  if (slant) FT_GlyphSlot_Oblique(slot);
  image.advanceX = static_cast<int>((slot->advance.x + 32) >> 6);
  image.advanceY = -static_cast<int>((slot->advance.y + 32) >> 6);
  if (FT_Render_Glyph(slot, request.antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
    return image;
  const FT_Bitmap& b = slot->bitmap;
  image.left = slot->bitmap_left;
  image.top = slot->bitmap_top;
  image.width = static_cast<int>(b.width);
  image.height = static_cast<int>(b.rows);
  image.coverage.assign(static_cast<size_t>(image.width) * image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* row = b.buffer + y * b.pitch;
    for (int x = 0; x < image.width; ++x) {
      unsigned char c = b.pixel_mode == FT_PIXEL_MODE_MONO   ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0)
                        : b.pixel_mode == FT_PIXEL_MODE_GRAY ? row[x]
                                                             : 0;
      image.coverage[static_cast<size_t>(y) * image.width + x] = c;
    }
  }
  return image;
}

}  // namespace orvo_gdi
