// orvo-art OUTDIR: draws the editor's six pictures into OUTDIR (normally resources/img).
#include <cstdio>
#include <string>

#include "tools/art/art_images.h"

namespace {

// Loads fonts once, draws each picture in the table, writes its cairo surface as a PNG under the
// one directory argument, then destroys the surface; the first failed write stops the loop, and
// fonts are released after it.
struct Picture {
  const char* file;
  cairo_surface_t* (*draw)(const art::Fonts&);
};

// Capture-less lambdas convert to Picture's function pointer; those wrapping drawers that take no
// fonts ignore theirs.
const Picture kPictures[] = {
    {"bkg.png", [](const art::Fonts& f) { return art::DrawBackground(f); }},
    {"knob.png", [](const art::Fonts&) { return art::DrawLargeKnob(); }},
    {"knob2.png", [](const art::Fonts&) { return art::DrawMediumKnob(); }},
    {"on-off.png", [](const art::Fonts& f) { return art::DrawSwitchStrip(f); }},
    {"led.png", [](const art::Fonts&) { return art::DrawLampStrip(); }},
    {"white-knob.png", [](const art::Fonts&) { return art::DrawSmallKnob(); }},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: orvo-art OUTDIR\n  draws bkg.png, knob.png, knob2.png, on-off.png, led.png and "
                 "white-knob.png into OUTDIR\n");
    return 1;
  }
  const std::string dir = argv[1];
  art::Fonts fonts;
  std::string error;
  if (!art::LoadFonts(fonts, error)) {
    std::fprintf(stderr, "orvo-art: %s\n", error.c_str());
    return 2;
  }
  // Exit codes: 1 for bad usage, 2 for a font or write failure, 0 when all six files are written.
  int status = 0;
  for (const Picture& picture : kPictures) {
    cairo_surface_t* surface = picture.draw(fonts);
    if (!art::WritePng(surface, dir + "/" + picture.file, error)) {
      std::fprintf(stderr, "orvo-art: %s\n", error.c_str());
      status = 2;
    }
    // Destroyed before the break check, so a failed write does not leak its surface.
    cairo_surface_destroy(surface);
    if (status != 0) break;
  }
  art::ReleaseFonts(fonts);
  return status;
}
