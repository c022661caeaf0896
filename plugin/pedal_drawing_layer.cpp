/*
 * Binds cairo to the editor's back buffer: Attach wraps the buffer's pixels in a 24-bit RGB
 * surface of the buffer's size, makes a context on it and paints it the fill colour. Rebuild drops
 * both and attaches again, and ReleaseCairo is the one place that destroys them, so the destructor
 * and Rebuild share it.
 */
#include "plugin/pedal_drawing_layer.h"

#include "editor/igraphics.h"
#include "framework/iplug_base.h"

PedalDrawingLayer::PedalDrawingLayer(IPlugBase* plugin, HINSTANCE moduleInstance)
    : plugin(plugin), moduleInstance(moduleInstance) {}

PedalDrawingLayer::~PedalDrawingLayer() {
  ReleaseCairo();
  if (fontEngineReady) {
    FT_Done_Face(fontFace);
    FT_Done_FreeType(fontLibrary);
  }
}

void PedalDrawingLayer::Attach(IGraphics& editor) {
  LICE_SysBitmap* backBuffer = editor.BackBuffer();
  PackedPixel* pixels = editor.BackBufferPixels();
  // A buffer without pixels leaves surface and context null, which also makes every later Rebuild
  // return early.
  if (backBuffer == nullptr || pixels == nullptr) return;
  width = backBuffer->Width();
  height = backBuffer->Height();
  // The back buffer's rows are RowStride() pixels apart; 24-bit RGB keeps 4 bytes a pixel, so the surface
  // shares the buffer's rows exactly.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, backBuffer->RowStride());
  surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_RGB24,
                                                width, height, stride);
  context = cairo_create(surface);
  cairo_set_source_rgb(context, red, green, blue);
  cairo_rectangle(context, 0, 0, width, height);
  cairo_fill(context);
  cairo_surface_flush(surface);
}

void PedalDrawingLayer::Rebuild(IGraphics& editor) {
  // The old surface points at the replaced buffer's pixels, so it is dropped before attaching to
  // the new one.
  if (plugin->Editor() == nullptr || surface == nullptr || context == nullptr) return;
  ReleaseCairo();
  Attach(editor);
}

void PedalDrawingLayer::ReleaseCairo() {
  if (context) cairo_destroy(context);
  if (surface) cairo_surface_destroy(surface);
  // Nulling both makes a second release, such as the destructor's after a Rebuild, do nothing.
  context = nullptr;
  surface = nullptr;
}
