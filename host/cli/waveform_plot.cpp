/*
 * Draws a fixed-size picture of a dry and a wet signal and encodes it as a PNG. PlotDryWet paints
 * the background, lays out three panels stacked top to bottom, and fills them in order: the dry
 * waveform, the wet waveform, and both RMS envelopes in dBFS over a shared time axis. Every helper
 * draws through one cairo context and sets its own colour and line width first, so the order of
 * the drawing calls decides only what lies on top. The image is encoded into memory through a
 * stream callback and only then written to the staged output.
 */
#include "host/cli/waveform_plot.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/cli/cli_error.h"
#include "host/cli/signal_stats.h"
#include "host/cli/staged_output.h"

namespace orvo_cli {

namespace {

// Colour components run from 0 to 1, the range cairo_set_source_rgba takes.
struct Rgb {
  double r, g, b;
};
constexpr Rgb kDryColour{0.22, 0.46, 0.70};
constexpr Rgb kWetColour{0.89, 0.45, 0.10};
constexpr Rgb kInk{0.13, 0.13, 0.15};
constexpr Rgb kMuted{0.42, 0.42, 0.46};
constexpr Rgb kGrid{0.86, 0.86, 0.88};

// At 44100 Hz this gives 2205 frames for each RMS point of the envelope panel.
constexpr double kEnvelopeSeconds = 0.05;
// At 44100 Hz this gives 882 frames for each point of the peak envelope drawn over a waveform.
constexpr double kPeakWindowSeconds = 0.02;
// This is the bottom edge of the envelope panel; silence and anything quieter than it are drawn
// there.
constexpr double kFloorDb = -80.0;

// A rectangle in image pixels, with y growing downwards from the top-left corner.
struct Panel {
  double x, y, w, h;
};

// The members are destroyed in reverse order, so the context is destroyed before the surface it
// draws on.
struct Surface {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{nullptr, cairo_surface_destroy};
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr{nullptr, cairo_destroy};
};

void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

enum class Align { kLeft, kCentre, kRight };

// y is the text baseline, because cairo_show_text draws from the current point; centring and right
// alignment shift the start by the advance width.
void DrawText(cairo_t* cr, double x, double y, const std::string& text, double size, bool bold, Rgb colour,
              Align align = Align::kLeft) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  double left = x;
  if (align == Align::kCentre) left = x - extents.x_advance / 2.0;
  if (align == Align::kRight) left = x - extents.x_advance;
  SetColour(cr, colour);
  cairo_move_to(cr, left, y);
  cairo_show_text(cr, text.c_str());
}

void DrawLine(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb colour, double width) {
  SetColour(cr, colour);
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

// Vertical grid lines at whole seconds, and the panel's frame.
void DrawPanelFrame(cairo_t* cr, const Panel& p, double seconds, const std::string& heading) {
  // White fill under the panel's contents, which stands out against the light grey page.
  cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
  cairo_rectangle(cr, p.x, p.y, p.w, p.h);
  cairo_fill(cr);
  // This runs only over inner whole seconds; for 2.5 s it draws lines at 1 and 2, and the frame
  // covers 0 and the end.
  for (int s = 1; s < seconds; ++s) {
    // Rounding then adding 0.5 puts a 1-pixel line on a pixel centre, so it is drawn sharp instead
    // of spread over two columns.
    const double x = std::round(p.x + p.w * s / seconds) + 0.5;
    DrawLine(cr, x, p.y, x, p.y + p.h, kGrid, 1.0);
  }
  SetColour(cr, kMuted);
  cairo_set_line_width(cr, 1.0);
  // The half-pixel inset keeps the whole 1-pixel frame inside the panel.
  cairo_rectangle(cr, p.x + 0.5, p.y + 0.5, p.w - 1.0, p.h - 1.0);
  cairo_stroke(cr);
  DrawText(cr, p.x, p.y - 9.0, heading, 15.0, true, kInk);
}

// For example 0.5 gives about -6.02 dB and 1e-5 gives -100, which is raised to -80; zero or a
// negative level gives -80 directly.
double ToDb(double level) { return level > 0.0 ? std::max(20.0 * std::log10(level), kFloorDb) : kFloorDb; }

// Min/max of each pixel column as a vertical stroke, then the peak envelope mirrored about zero.
void DrawWaveform(cairo_t* cr, const Panel& p, const AudioData& audio, Rgb colour) {
  const double mid = p.y + p.h / 2.0;
  // This leaves 4 pixels between a full-scale peak and the panel edge.
  const double half = p.h / 2.0 - 4.0;
  DrawLine(cr, p.x, std::round(mid) + 0.5, p.x + p.w, std::round(mid) + 0.5, kGrid, 1.0);
  const int64_t frames = audio.Frames();
  const int columns = static_cast<int>(p.w);
  SetColour(cr, colour, 0.55);
  cairo_set_line_width(cr, 1.0);
  for (int c = 0; c < columns; ++c) {
    // Each column covers frames [begin, end); with 88200 frames and 1100 columns, column 0 covers
    // 0..80. When there are fewer frames than columns, end is at least begin + 1, and the min
    // below keeps it inside the data.
    const int64_t begin = frames * c / columns, end = std::max(frames * (c + 1) / columns, begin + 1);
    // Both extremes start at zero, so each stroke reaches the centre line, and a silent column
    // becomes a 1-pixel dot.
    float low = 0.0f, high = 0.0f;
    // Samples are indexed as frame * channels, so this range spans every channel of the column's
    // frames.
    for (int64_t i = begin * audio.channels; i < std::min(end, frames) * audio.channels; ++i) {
      low = std::min(low, audio.samples[i]);
      high = std::max(high, audio.samples[i]);
    }
    const double x = p.x + c + 0.5;
    // Clamping keeps samples beyond ±1 inside the panel; the half-pixel extensions make even a
    // flat column at least 1 pixel tall.
    cairo_move_to(cr, x, mid - std::clamp<double>(high, -1.0, 1.0) * half - 0.5);
    cairo_line_to(cr, x, mid - std::clamp<double>(low, -1.0, 1.0) * half + 0.5);
  }
  // All the column strokes form one path and are stroked once.
  cairo_stroke(cr);

  const int window = static_cast<int>(kPeakWindowSeconds * audio.sampleRate);
  const std::vector<double> envelope = PeakEnvelope(audio, window);
  // Pixels per envelope point; for example 1100 px * 882 / 88200 frames gives 11 px. The max
  // guards against empty audio.
  const double step = p.w * window / static_cast<double>(std::max<int64_t>(frames, 1));
  SetColour(cr, {colour.r * 0.55, colour.g * 0.55, colour.b * 0.55});
  cairo_set_line_width(cr, 1.8);
  // The upper trace is drawn first, then its mirror below zero, each as a path of its own.
  for (double sign : {1.0, -1.0}) {
    for (size_t i = 0; i < envelope.size(); ++i) {
      // The last point is clamped to the right edge.
      const double x = std::min(p.x + (i + 0.5) * step, p.x + p.w);
      const double y = mid - sign * std::min(envelope[i], 1.0) * half;
      i == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
  }
  DrawText(cr, p.x - 8.0, p.y + 14.0, "+1", 12.0, false, kMuted, Align::kRight);
  DrawText(cr, p.x - 8.0, mid + 4.0, "0", 12.0, false, kMuted, Align::kRight);
  DrawText(cr, p.x - 8.0, p.y + p.h - 4.0, "-1", 12.0, false, kMuted, Align::kRight);
}

std::vector<double> EnvelopePoints(const AudioData& audio) {
  std::vector<double> db;
  for (double level : RmsEnvelope(audio, static_cast<int>(kEnvelopeSeconds * audio.sampleRate))) {
    db.push_back(ToDb(level));
  }
  return db;
}

// Both envelopes in dBFS; where the wet one stands above the dry one the gap is shaded: the sustain.
void DrawEnvelopes(cairo_t* cr, const Panel& p, const AudioData& dry, const AudioData& wet) {
  // 0 dB maps to the top and -80 dB to the bottom; with a height of 200, -20 dB lies 50 px down.
  auto yOf = [&](double db) { return p.y + p.h * (db / kFloorDb); };
  // Grid lines at -10 to -70 dB; 0 and -80 fall on the frame.
  for (int db = -10; db > kFloorDb; db -= 10) {
    DrawLine(cr, p.x, std::round(yOf(db)) + 0.5, p.x + p.w, std::round(yOf(db)) + 0.5, kGrid, 1.0);
  }
  for (int db = 0; db >= kFloorDb; db -= 20) {
    DrawText(cr, p.x - 8.0, yOf(db) + 4.0, std::to_string(db), 12.0, false, kMuted, Align::kRight);
  }
  const std::vector<double> dryDb = EnvelopePoints(dry), wetDb = EnvelopePoints(wet);
  // Both series use the same x positions, so only the length they share is drawn.
  const size_t count = std::min(dryDb.size(), wetDb.size());
  const double step = p.w / static_cast<double>(std::max<size_t>(count, 1));
  auto xOf = [&](size_t i) { return p.x + (i + 0.5) * step; };

  SetColour(cr, kWetColour, 0.18);
  for (size_t i = 0; i + 1 < count; ++i) {
    // This skips segments where the wet curve lies at or below the dry one at both ends. Where the
    // curves cross, the min collapses that end of the shaded area onto the wet curve.
    if (wetDb[i] <= dryDb[i] && wetDb[i + 1] <= dryDb[i + 1]) continue;
    cairo_move_to(cr, xOf(i), yOf(wetDb[i]));
    cairo_line_to(cr, xOf(i + 1), yOf(wetDb[i + 1]));
    cairo_line_to(cr, xOf(i + 1), yOf(std::min(dryDb[i + 1], wetDb[i + 1])));
    cairo_line_to(cr, xOf(i), yOf(std::min(dryDb[i], wetDb[i])));
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  // Dry is drawn first, so the wet line lies on top where the two meet.
  for (const auto& [points, colour] : {std::pair{&dryDb, kDryColour}, std::pair{&wetDb, kWetColour}}) {
    SetColour(cr, colour);
    cairo_set_line_width(cr, 2.4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (size_t i = 0; i < count; ++i) {
      i == 0 ? cairo_move_to(cr, xOf(i), yOf((*points)[i])) : cairo_line_to(cr, xOf(i), yOf((*points)[i]));
    }
    cairo_stroke(cr);
  }
  // Legend, top right inside the panel.
  const double lx = p.x + p.w - 250.0, ly = p.y + 22.0;
  DrawLine(cr, lx, ly - 4.0, lx + 26.0, ly - 4.0, kDryColour, 3.0);
  DrawText(cr, lx + 34.0, ly, "dry (input)", 13.0, false, kInk);
  DrawLine(cr, lx, ly + 18.0, lx + 26.0, ly + 18.0, kWetColour, 3.0);
  DrawText(cr, lx + 34.0, ly + 22.0, "wet (TarvikOrvo)", 13.0, false, kInk);
  SetColour(cr, kWetColour, 0.18);
  cairo_rectangle(cr, lx, ly + 32.0, 26.0, 12.0);
  cairo_fill(cr);
  DrawText(cr, lx + 34.0, ly + 44.0, "sustain gained", 13.0, false, kInk);
  DrawText(cr, p.x - 8.0, p.y - 9.0, "dBFS", 12.0, false, kMuted, Align::kRight);
}

void DrawTimeAxis(cairo_t* cr, const Panel& p, double seconds) {
  for (int s = 0; s <= seconds; ++s) {
    const double x = p.x + p.w * s / seconds;
    DrawLine(cr, x, p.y + p.h, x, p.y + p.h + 5.0, kMuted, 1.0);
    DrawText(cr, x, p.y + p.h + 20.0, std::to_string(s), 12.0, false, kMuted, Align::kCentre);
  }
  DrawText(cr, p.x + p.w / 2.0, p.y + p.h + 40.0, "time (s)", 13.0, false, kMuted, Align::kCentre);
}

}  // namespace

void PlotDryWet(StagedOutput& output, const AudioData& dry, const AudioData& wet, const PlotText& text) {
  Surface s;
  // RGB24 has no alpha channel, so the paint below sets every pixel.
  s.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPlotWidth, kPlotHeight));
  s.cr.reset(cairo_create(s.surface.get()));
  cairo_t* cr = s.cr.get();
  cairo_set_source_rgb(cr, 0.965, 0.965, 0.97);
  cairo_paint(cr);

  // Both the grid and the axis use the dry signal's duration, at least one second, so the time
  // scale never has zero width.
  const double seconds = std::max(dry.Seconds(), 1.0);
  // The panels are 1200 - 70 - 30 = 1100 pixels wide; the 70-pixel left margin holds the axis
  // labels.
  const double left = 70.0, width = kPlotWidth - left - 30.0;
  // Each panel starts 40 pixels below the one above it, which leaves room for its heading 9 pixels
  // above its top.
  const Panel dryPanel{left, 110.0, width, 170.0};
  const Panel wetPanel{left, 320.0, width, 170.0};
  const Panel envPanel{left, 530.0, width, 200.0};

  DrawText(cr, left, 40.0, text.title, 24.0, true, kInk);
  DrawText(cr, left, 66.0, text.subtitle, 14.0, false, kMuted);
  DrawPanelFrame(cr, dryPanel, seconds, "Dry: the plucked phrase");
  DrawWaveform(cr, dryPanel, dry, kDryColour);
  DrawPanelFrame(cr, wetPanel, seconds, "Wet: through TarvikOrvo");
  DrawWaveform(cr, wetPanel, wet, kWetColour);
  DrawPanelFrame(cr, envPanel, seconds, "Level envelope (50 ms RMS)");
  DrawEnvelopes(cr, envPanel, dry, wet);
  DrawTimeAxis(cr, envPanel, seconds);

  // This completes any pending drawing before the pixels are read for encoding.
  cairo_surface_flush(s.surface.get());
  std::string png;
  // A lambda with no captures converts to cairo's write function; the closure pointer is the
  // string that collects the PNG bytes.
  const auto append = [](void* bytes, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(bytes)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  // When encoding fails, it throws before anything reaches the output.
  if (cairo_surface_write_to_png_stream(s.surface.get(), append, &png) != CAIRO_STATUS_SUCCESS) {
    throw ProcessingError("cannot write '" + output.FinalPath() + "': cairo could not encode the PNG");
  }
  output.WriteBytes(png);
}

}  // namespace orvo_cli
