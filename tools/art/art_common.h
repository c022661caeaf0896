// Shared pieces of the artwork program: the fonts, text placement, rounded shapes, the paint texture and
// PNG output. Everything is deterministic: fonts come from fixed files, text is drawn with grey
// antialiasing and no hinting, and the texture uses a fixed-seed generator.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace art {

struct Fonts {
  cairo_font_face_t* labels = nullptr;  // Liberation Sans Bold
  cairo_font_face_t* logo = nullptr;    // Liberation Serif Bold Italic
  cairo_font_face_t* small = nullptr;   // Liberation Sans Narrow Bold
};

// Loads the three faces from the Liberation fonts; false with a message naming the missing family.
bool LoadFonts(Fonts& fonts, std::string& error);
void ReleaseFonts(Fonts& fonts);

// Selects a face and size with the fixed rendering options.
void UseFont(cairo_t* cr, cairo_font_face_t* face, double size);
// Draws text centred on cx with its baseline at y, in the current source.
void TextCentred(cairo_t* cr, const char* text, double cx, double baseline);
// The same text pressed into the paint: a dark copy one pixel up, then the text itself.
void PrintedLabel(cairo_t* cr, const char* text, double cx, double baseline);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Deterministic pseudo-random numbers (a 32-bit linear congruential generator).
class Random {
 public:
  explicit Random(uint32_t seed) : state(seed) {}
  // Uniform in [0, 1).
  double Next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) * (1.0 / 16777216.0);
  }

 private:
  uint32_t state;
};

// Adds a hammered-paint texture (soft blotches plus fine grain) to the pixels of an image surface inside
// the rectangle, scaling each colour channel by up to +-amount.
void HammerTexture(cairo_surface_t* surface, int x0, int y0, int x1, int y1, double amount, uint32_t seed);

// Writes the surface as a PNG; false with a message on failure.
bool WritePng(cairo_surface_t* surface, const std::string& path, std::string& error);

// Angle of a film-strip frame's pointer, in radians clockwise from straight up: the sweep covers 300
// degrees, from -150 at frame 0 to +150 at the last frame.
double PointerAngle(int frame, int frames);

}  // namespace art
