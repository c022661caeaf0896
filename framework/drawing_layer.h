// The seam for the plug-in's vector drawing layer over the editor's back buffer. The plug-in class makes
// its layer, stores it in IPlugBase's drawing-layer field (which owns it from then on) and IPlugBase calls
// Attach at the end of AttachEditor, once the back buffer exists and every value has been pushed. The host
// adapter's ResizeEditor calls Rebuild after the back buffer has been replaced. IPlugBase deletes the layer
// after the editor and the parameters.
#pragma once

class IGraphics;

class DrawingLayer {
 public:
  virtual ~DrawingLayer() = default;
  virtual void Attach(IGraphics& editor) = 0;
  virtual void Rebuild(IGraphics& editor) = 0;
};
