// The effect's vector drawing layer: a cairo image surface and context laid over the pixels of the
// editor's back buffer. It is filled once when the editor is attached, before any control draws; the
// background control's plain copy covers the fill at the first redraw, so the layer leaves the picture to
// the controls.
//
// Lifecycle: the editor layout makes it and hands it to the plug-in base, which owns it and calls Attach at
// the end of AttachEditor (under the plug-in's lock) and Rebuild when the adapter's ResizeEditor has
// replaced the back buffer. The plug-in deletes it after the editor: by then the back buffer is gone, so
// the destructor only releases the cairo and FreeType objects and never touches the pixels.
#pragma once

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

#include "framework/drawing_layer.h"
#include "platform/win32_types.h"

class IPlugBase;

class PedalDrawingLayer : public DrawingLayer {
 public:
  PedalDrawingLayer(IPlugBase* plugin, HINSTANCE moduleInstance);
  ~PedalDrawingLayer() override;
  PedalDrawingLayer(const PedalDrawingLayer&) = delete;
  PedalDrawingLayer& operator=(const PedalDrawingLayer&) = delete;

  // Lays a 24-bit RGB surface over the back buffer (its row span is the surface's stride) and fills it.
  void Attach(IGraphics& editor) override;
  // Drops the surface and context and attaches again to the (new) back buffer, when the plug-in has an
  // editor and the layer is attached.
  void Rebuild(IGraphics& editor) override;

  cairo_surface_t* Surface() const { return surface; }
  cairo_t* Context() const { return context; }
  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  HINSTANCE ModuleInstance() const { return moduleInstance; }

 private:
  void ReleaseCairo();

  cairo_surface_t* surface = nullptr;
  cairo_t* context = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  // The fill colour; black, which the background always covers.
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  IPlugBase* plugin;
  // Text through the layer would open a FreeType library and face; nothing draws text here, so they stay
  // unopened, but whatever is opened is released with the layer.
  bool fontEngineReady = false;
  FT_Library fontLibrary = nullptr;
  FT_Face fontFace = nullptr;
  HINSTANCE moduleInstance;
};
