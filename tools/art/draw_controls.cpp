// The film strips: knobs (100 frames), the two-position switch and the indicator lamp. Frames are stacked
// top to bottom; the light falls from the upper left in every picture, so the strips sit on the
// background's shading.
#include <algorithm>
#include <cmath>

#include "tools/art/art_images.h"

namespace art {

namespace {

struct KnobLook {
  double body[3];     // main colour of the knob's side
  double top[3];      // colour of the top face
  double pointer[3];  // the pointer line
  int ridges;         // knurled ridges around the side
};

constexpr KnobLook kBlackKnob{{0.10, 0.10, 0.11}, {0.20, 0.20, 0.21}, {0.97, 0.94, 0.86}, 40};
constexpr KnobLook kCreamKnob{{0.78, 0.75, 0.68}, {0.95, 0.93, 0.87}, {0.08, 0.08, 0.08}, 0};

// Draws one knob of radius r centred in a size x size cell whose top is at y0, its pointer at angle
// (clockwise from straight up).
void DrawKnob(cairo_t* cr, double size, double y0, double r, double angle, const KnobLook& look) {
  const double cx = size / 2.0;
  const double cy = y0 + size / 2.0;

  // Soft shadow cast down and to the right; it fades to nothing inside the cell, so the edge of the strip
  // is clean.
  cairo_pattern_t* shadow =
      cairo_pattern_create_radial(cx + r * 0.06, cy + r * 0.1, r * 0.8, cx + r * 0.06, cy + r * 0.1, r * 1.2);
  cairo_pattern_add_color_stop_rgba(shadow, 0.0, 0, 0, 0, 0.6);
  cairo_pattern_add_color_stop_rgba(shadow, 1.0, 0, 0, 0, 0.0);
  cairo_set_source(cr, shadow);
  cairo_arc(cr, cx + r * 0.06, cy + r * 0.1, r * 1.2, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(shadow);

  // Side of the knob: darker towards the lower right.
  cairo_pattern_t* side = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
  cairo_pattern_add_color_stop_rgb(side, 0.0, look.body[0] * 1.9 + 0.05, look.body[1] * 1.9 + 0.05,
                                   look.body[2] * 1.9 + 0.05);
  cairo_pattern_add_color_stop_rgb(side, 1.0, look.body[0] * 0.55, look.body[1] * 0.55, look.body[2] * 0.55);
  cairo_set_source(cr, side);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(side);

  // Knurling turns with the knob.
  if (look.ridges > 0) {
    cairo_set_line_width(cr, std::max(1.0, r * 0.04));
    for (int i = 0; i < look.ridges; ++i) {
      const double a = angle + 2 * M_PI * i / look.ridges;
      const double s = std::sin(a);
      const double c = -std::cos(a);
      // Ridges facing the light catch it, the others are in shade.
      const double lit = 0.5 + 0.5 * std::cos(a + M_PI / 4);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.05 + 0.22 * lit);
      cairo_move_to(cr, cx + s * r * 0.8, cy + c * r * 0.8);
      cairo_line_to(cr, cx + s * r * 0.985, cy + c * r * 0.985);
      cairo_stroke(cr);
    }
  }

  // Top face, slightly domed.
  const double rt = r * 0.78;
  cairo_pattern_t* top =
      cairo_pattern_create_radial(cx - rt * 0.35, cy - rt * 0.4, rt * 0.1, cx, cy, rt * 1.1);
  cairo_pattern_add_color_stop_rgb(top, 0.0, std::min(1.0, look.top[0] * 1.6 + 0.08),
                                   std::min(1.0, look.top[1] * 1.6 + 0.08),
                                   std::min(1.0, look.top[2] * 1.6 + 0.08));
  cairo_pattern_add_color_stop_rgb(top, 1.0, look.top[0] * 0.7, look.top[1] * 0.7, look.top[2] * 0.7);
  cairo_set_source(cr, top);
  cairo_arc(cr, cx, cy, rt, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(top);
  // The rim of the top face: a bright edge above, a dark one below.
  cairo_set_line_width(cr, std::max(1.0, r * 0.035));
  cairo_set_source_rgba(cr, 1, 1, 1, 0.28);
  cairo_arc(cr, cx, cy, rt, M_PI * 1.0, M_PI * 1.75);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_arc(cr, cx, cy, rt, 0.0, M_PI * 0.75);
  cairo_stroke(cr);

  // Pointer line from near the centre to the edge.
  const double s = std::sin(angle);
  const double c = -std::cos(angle);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, std::max(2.0, r * 0.1));
  cairo_set_source_rgb(cr, look.pointer[0], look.pointer[1], look.pointer[2]);
  cairo_move_to(cr, cx + s * r * 0.3, cy + c * r * 0.3);
  cairo_line_to(cr, cx + s * r * 0.93, cy + c * r * 0.93);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);

  // A fixed highlight: the light does not turn with the knob.
  cairo_pattern_t* gloss =
      cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.45, 0, cx - r * 0.35, cy - r * 0.45, r * 0.6);
  cairo_pattern_add_color_stop_rgba(gloss, 0.0, 1, 1, 1, 0.22);
  cairo_pattern_add_color_stop_rgba(gloss, 1.0, 1, 1, 1, 0.0);
  cairo_set_source(cr, gloss);
  cairo_arc(cr, cx, cy, rt, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(gloss);
}

cairo_surface_t* KnobStrip(int size, double radius, const KnobLook& look) {
  constexpr int kFrames = 100;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size * kFrames);
  cairo_t* cr = cairo_create(surface);
  for (int f = 0; f < kFrames; ++f) DrawKnob(cr, size, f * size, radius, PointerAngle(f, kFrames), look);
  cairo_destroy(cr);
  return surface;
}

// A slide switch in a recessed slot: the chrome thumb sits left when off, right when on, and the uncovered
// end of the slot shows OFF in grey or ON lit amber.
void DrawSwitch(cairo_t* cr, const Fonts& fonts, double y0, bool on) {
  constexpr double kW = 90, kH = 16;
  // Slot.
  RoundedRect(cr, 1, y0 + 1, kW - 2, kH - 2, 7);
  cairo_pattern_t* slot = cairo_pattern_create_linear(0, y0, 0, y0 + kH);
  cairo_pattern_add_color_stop_rgb(slot, 0.0, 0.02, 0.02, 0.02);
  cairo_pattern_add_color_stop_rgb(slot, 1.0, 0.16, 0.16, 0.17);
  cairo_set_source(cr, slot);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(slot);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
  cairo_stroke(cr);

  // Legend in the uncovered half.
  UseFont(cr, fonts.small, 10);
  if (on) {
    cairo_set_source_rgb(cr, 1.0, 0.72, 0.18);
    TextCentred(cr, "ON", 22, y0 + 12);
  } else {
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    TextCentred(cr, "OFF", 68, y0 + 12);
  }

  // Thumb.
  const double tx = on ? 45 : 3;
  RoundedRect(cr, tx, y0 + 2.5, 42, kH - 5, 5);
  cairo_pattern_t* thumb = cairo_pattern_create_linear(0, y0 + 2, 0, y0 + kH - 2);
  cairo_pattern_add_color_stop_rgb(thumb, 0.0, 0.96, 0.96, 0.95);
  cairo_pattern_add_color_stop_rgb(thumb, 0.5, 0.70, 0.71, 0.72);
  cairo_pattern_add_color_stop_rgb(thumb, 1.0, 0.45, 0.46, 0.47);
  cairo_set_source(cr, thumb);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(thumb);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_stroke(cr);
  // Grip grooves on the thumb.
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  for (int i = -2; i <= 2; ++i) {
    cairo_move_to(cr, tx + 21 + i * 4 + 0.5, y0 + 5);
    cairo_line_to(cr, tx + 21 + i * 4 + 0.5, y0 + kH - 5);
  }
  cairo_stroke(cr);
}

// A red lamp under a glass dome; lit, it glows to the edge of its cell.
void DrawLamp(cairo_t* cr, double y0, bool lit) {
  constexpr double kC = 8.0;
  const double cy = y0 + kC;
  if (lit) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(kC, cy, 3, kC, cy, 8);
    cairo_pattern_add_color_stop_rgba(glow, 0.0, 1.0, 0.25, 0.1, 0.9);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, 1.0, 0.1, 0.0, 0.0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
  }
  cairo_pattern_t* dome = cairo_pattern_create_radial(kC - 1.5, cy - 1.5, 0.5, kC, cy, 5.5);
  if (lit) {
    cairo_pattern_add_color_stop_rgb(dome, 0.0, 1.0, 0.95, 0.85);
    cairo_pattern_add_color_stop_rgb(dome, 0.35, 1.0, 0.35, 0.2);
    cairo_pattern_add_color_stop_rgb(dome, 1.0, 0.85, 0.05, 0.02);
  } else {
    cairo_pattern_add_color_stop_rgb(dome, 0.0, 0.55, 0.25, 0.25);
    cairo_pattern_add_color_stop_rgb(dome, 0.4, 0.32, 0.04, 0.04);
    cairo_pattern_add_color_stop_rgb(dome, 1.0, 0.14, 0.01, 0.01);
  }
  cairo_set_source(cr, dome);
  cairo_arc(cr, kC, cy, 5.5, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(dome);
  // Reflection on the glass.
  cairo_set_source_rgba(cr, 1, 1, 1, lit ? 0.8 : 0.45);
  cairo_arc(cr, kC - 2, cy - 2.2, 1.3, 0, 2 * M_PI);
  cairo_fill(cr);
}

}  // namespace

cairo_surface_t* DrawLargeKnob() { return KnobStrip(100, 37, kBlackKnob); }
cairo_surface_t* DrawMediumKnob() { return KnobStrip(80, 29, kBlackKnob); }
cairo_surface_t* DrawSmallKnob() { return KnobStrip(32, 12, kCreamKnob); }

cairo_surface_t* DrawSwitchStrip(const Fonts& fonts) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 90, 32);
  cairo_t* cr = cairo_create(surface);
  DrawSwitch(cr, fonts, 0, false);
  DrawSwitch(cr, fonts, 16, true);
  cairo_destroy(cr);
  return surface;
}

cairo_surface_t* DrawLampStrip() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 32);
  cairo_t* cr = cairo_create(surface);
  DrawLamp(cr, 0, false);
  DrawLamp(cr, 16, true);
  cairo_destroy(cr);
  return surface;
}

}  // namespace art
