// The pedal's enclosure: a painted die-cast box with a bevelled edge and four screws, the printed legends
// and knob scales, the lamp's bezel, the foot switch and a light plate behind the version label. The
// control rectangles the editor places on it are fixed; every position here is derived from them.
#include <cmath>

#include "tools/art/art_images.h"

namespace art {

namespace {

constexpr int kWidth = 410;
constexpr int kHeight = 460;

// Printed legend colour: a warm off-white.
constexpr double kInk[3] = {0.96, 0.92, 0.82};

void Screw(cairo_t* cr, double x, double y, double slotAngle) {
  cairo_pattern_t* head = cairo_pattern_create_radial(x - 1.5, y - 1.5, 0.5, x, y, 5.5);
  cairo_pattern_add_color_stop_rgb(head, 0.0, 0.95, 0.95, 0.95);
  cairo_pattern_add_color_stop_rgb(head, 1.0, 0.42, 0.42, 0.44);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  cairo_arc(cr, x + 0.8, y + 1.2, 5.6, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source(cr, head);
  cairo_arc(cr, x, y, 5.0, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(head);
  cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.85);
  cairo_set_line_width(cr, 1.4);
  const double dx = std::cos(slotAngle) * 4.0;
  const double dy = std::sin(slotAngle) * 4.0;
  cairo_move_to(cr, x - dx, y - dy);
  cairo_line_to(cr, x + dx, y + dy);
  cairo_stroke(cr);
}

// A knob's printed scale: eleven marks over the pointer's 300-degree sweep, the ends a little longer.
void Scale(cairo_t* cr, double cx, double cy, double inner, double outer) {
  cairo_set_source_rgb(cr, kInk[0], kInk[1], kInk[2]);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i <= 10; ++i) {
    const double a = PointerAngle(i, 11);
    const double end = (i == 0 || i == 10) ? outer + 2.0 : outer;
    cairo_set_line_width(cr, (i == 0 || i == 10 || i == 5) ? 2.0 : 1.4);
    cairo_move_to(cr, cx + std::sin(a) * inner, cy - std::cos(a) * inner);
    cairo_line_to(cr, cx + std::sin(a) * end, cy - std::cos(a) * end);
    cairo_stroke(cr);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void Enclosure(cairo_t* cr) {
  // The table the pedal stands on.
  cairo_set_source_rgb(cr, 0.07, 0.07, 0.08);
  cairo_paint(cr);
  // Outer casting edge, lit from the upper left.
  RoundedRect(cr, 1, 1, kWidth - 2, kHeight - 2, 18);
  cairo_pattern_t* edge = cairo_pattern_create_linear(0, 0, kWidth, kHeight);
  cairo_pattern_add_color_stop_rgb(edge, 0.0, 0.86, 0.36, 0.30);
  cairo_pattern_add_color_stop_rgb(edge, 0.5, 0.50, 0.09, 0.08);
  cairo_pattern_add_color_stop_rgb(edge, 1.0, 0.22, 0.03, 0.03);
  cairo_set_source(cr, edge);
  cairo_fill(cr);
  cairo_pattern_destroy(edge);
  // Face: deep red enamel, brighter at the top where the light falls.
  RoundedRect(cr, 5, 5, kWidth - 10, kHeight - 10, 14);
  cairo_pattern_t* face = cairo_pattern_create_linear(0, 0, 0, kHeight);
  cairo_pattern_add_color_stop_rgb(face, 0.0, 0.72, 0.13, 0.11);
  cairo_pattern_add_color_stop_rgb(face, 0.55, 0.58, 0.08, 0.07);
  cairo_pattern_add_color_stop_rgb(face, 1.0, 0.44, 0.05, 0.05);
  cairo_set_source(cr, face);
  cairo_fill(cr);
  cairo_pattern_destroy(face);
}

void FaceSheen(cairo_t* cr) {
  cairo_pattern_t* sheen = cairo_pattern_create_radial(120, 60, 10, 120, 60, 330);
  cairo_pattern_add_color_stop_rgba(sheen, 0.0, 1, 1, 1, 0.12);
  cairo_pattern_add_color_stop_rgba(sheen, 1.0, 1, 1, 1, 0.0);
  cairo_set_source(cr, sheen);
  RoundedRect(cr, 5, 5, kWidth - 10, kHeight - 10, 14);
  cairo_fill(cr);
  cairo_pattern_destroy(sheen);
}

// The chrome ring the lamp (151..167 x 31..47) sits in.
void LampBezel(cairo_t* cr) {
  const double cx = 159, cy = 39;
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_arc(cr, cx + 0.8, cy + 1.2, 11.5, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_t* ring = cairo_pattern_create_linear(cx - 11, cy - 11, cx + 11, cy + 11);
  cairo_pattern_add_color_stop_rgb(ring, 0.0, 0.97, 0.97, 0.97);
  cairo_pattern_add_color_stop_rgb(ring, 0.5, 0.60, 0.61, 0.63);
  cairo_pattern_add_color_stop_rgb(ring, 1.0, 0.30, 0.30, 0.32);
  cairo_set_source(cr, ring);
  cairo_arc(cr, cx, cy, 11, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(ring);
  cairo_set_source_rgb(cr, 0.05, 0.02, 0.02);
  cairo_arc(cr, cx, cy, 7.5, 0, 2 * M_PI);
  cairo_fill(cr);
}

// The foot switch inside 24..287 x 295..421: a ribbed rubber pad with a chrome stomp button in the middle.
void FootSwitch(cairo_t* cr, const Fonts& fonts) {
  RoundedRect(cr, 28, 299, 256, 118, 10);
  cairo_pattern_t* pad = cairo_pattern_create_linear(0, 299, 0, 417);
  cairo_pattern_add_color_stop_rgb(pad, 0.0, 0.13, 0.13, 0.14);
  cairo_pattern_add_color_stop_rgb(pad, 1.0, 0.06, 0.06, 0.07);
  cairo_set_source(cr, pad);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(pad);
  cairo_set_line_width(cr, 1.5);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
  cairo_stroke(cr);
  // Ribs.
  cairo_set_line_width(cr, 1.0);
  for (int y = 307; y <= 410; y += 6) {
    cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
    cairo_move_to(cr, 38, y + 0.5);
    cairo_line_to(cr, 274, y + 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_move_to(cr, 38, y + 1.5);
    cairo_line_to(cr, 274, y + 1.5);
    cairo_stroke(cr);
  }
  const double cx = 155, cy = 350;
  // Hex nut.
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  cairo_arc(cr, cx + 2, cy + 3, 31, 0, 2 * M_PI);
  cairo_fill(cr);
  for (int i = 0; i < 6; ++i) {
    const double a = M_PI / 6 + i * M_PI / 3;
    if (i == 0)
      cairo_move_to(cr, cx + 29 * std::cos(a), cy + 29 * std::sin(a));
    else
      cairo_line_to(cr, cx + 29 * std::cos(a), cy + 29 * std::sin(a));
  }
  cairo_close_path(cr);
  cairo_pattern_t* nut = cairo_pattern_create_linear(cx - 29, cy - 29, cx + 29, cy + 29);
  cairo_pattern_add_color_stop_rgb(nut, 0.0, 0.92, 0.92, 0.93);
  cairo_pattern_add_color_stop_rgb(nut, 0.5, 0.55, 0.56, 0.58);
  cairo_pattern_add_color_stop_rgb(nut, 1.0, 0.28, 0.28, 0.30);
  cairo_set_source(cr, nut);
  cairo_fill(cr);
  cairo_pattern_destroy(nut);
  // Button.
  cairo_pattern_t* button = cairo_pattern_create_radial(cx - 6, cy - 7, 2, cx, cy, 19);
  cairo_pattern_add_color_stop_rgb(button, 0.0, 1.0, 1.0, 1.0);
  cairo_pattern_add_color_stop_rgb(button, 0.6, 0.70, 0.71, 0.73);
  cairo_pattern_add_color_stop_rgb(button, 1.0, 0.38, 0.38, 0.40);
  cairo_set_source(cr, button);
  cairo_arc(cr, cx, cy, 18, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(button);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  cairo_arc(cr, cx, cy, 18, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, kInk[0], kInk[1], kInk[2]);
  UseFont(cr, fonts.labels, 11);
  PrintedLabel(cr, "BYPASS", cx, 408);
}

// The plate behind the version label (225..267 x 431..443): pale enough for black text.
void VersionPlate(cairo_t* cr) {
  RoundedRect(cr, 219.5, 428.5, 54, 18, 4);
  cairo_pattern_t* plate = cairo_pattern_create_linear(0, 428, 0, 447);
  cairo_pattern_add_color_stop_rgb(plate, 0.0, 0.97, 0.95, 0.89);
  cairo_pattern_add_color_stop_rgb(plate, 1.0, 0.86, 0.83, 0.75);
  cairo_set_source(cr, plate);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(plate);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  cairo_stroke(cr);
}

void Legends(cairo_t* cr, const Fonts& fonts) {
  // Knob scales around the knob bodies (Level and Sustain 100 x 100, Attack 80 x 80, Mix 32 x 32).
  Scale(cr, 65, 69, 41, 46);
  Scale(cr, 249, 69, 41, 46);
  Scale(cr, 157, 104, 33, 37);
  Scale(cr, 358, 286, 14.5, 17.5);

  cairo_set_source_rgb(cr, kInk[0], kInk[1], kInk[2]);
  UseFont(cr, fonts.labels, 13);
  PrintedLabel(cr, "LEVEL", 65, 134);
  PrintedLabel(cr, "SUSTAIN", 249, 134);
  PrintedLabel(cr, "ATTACK", 157, 158);
  UseFont(cr, fonts.labels, 11);
  PrintedLabel(cr, "SATURATION", 359, 57);
  PrintedLabel(cr, "HISS", 359, 132);
  PrintedLabel(cr, "BRIGHT", 359, 204);
  PrintedLabel(cr, "MIX", 358, 261);
  UseFont(cr, fonts.small, 9);
  PrintedLabel(cr, "DRY", 330, 307);
  PrintedLabel(cr, "WET", 387, 307);
  PrintedLabel(cr, "ACTIVE", 159, 59);

  // Product name and what the pedal is.
  UseFont(cr, fonts.logo, 44);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  TextCentred(cr, "TarvikOrvo", 157, 230);
  cairo_set_source_rgb(cr, kInk[0], kInk[1], kInk[2]);
  TextCentred(cr, "TarvikOrvo", 155, 228);
  cairo_set_line_width(cr, 1.2);
  cairo_move_to(cr, 44, 244.5);
  cairo_line_to(cr, 266, 244.5);
  cairo_stroke(cr);
  UseFont(cr, fonts.small, 11);
  PrintedLabel(cr, "COMPRESSOR  \xC2\xB7  SUSTAINER", 155, 261);

  // Maker's mark in the lower right.
  UseFont(cr, fonts.labels, 12);
  PrintedLabel(cr, "TARVIK", 359, 372);
  UseFont(cr, fonts.small, 8);
  PrintedLabel(cr, "AUDIO WORKS", 359, 384);
}

}  // namespace

cairo_surface_t* DrawBackground(const Fonts& fonts) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  Enclosure(cr);
  cairo_destroy(cr);
  HammerTexture(surface, 5, 5, kWidth - 5, kHeight - 5, 0.06, 0x5EDA1u);
  cr = cairo_create(surface);
  FaceSheen(cr);
  Screw(cr, 16, 16, 0.6);
  Screw(cr, kWidth - 16, 16, 2.1);
  Screw(cr, 16, kHeight - 16, 1.2);
  Screw(cr, kWidth - 16, kHeight - 16, 0.2);
  LampBezel(cr);
  FootSwitch(cr, fonts);
  VersionPlate(cr);
  Legends(cr, fonts);
  cairo_destroy(cr);
  return surface;
}

}  // namespace art
