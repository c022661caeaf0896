// What the plug-in base and its host adapter ask of an attached editor: make its back buffer, take a
// parameter's value into its controls, hand a value to one control, pass a new size to the host's view it
// is embedded in (false when there is none), and delete it. The editor layer provides these and installs them
// when it makes its first editor; the base reaches the editor only through them, so a plug-in built without
// the editor layer (the LV2 binary) links no drawing, font or image code. Without an installed seam there is
// no editor to reach, and the base's editor calls do nothing.
//
// It is a table of functions rather than an interface class that IGraphics derives from: IGraphics has no
// base class and its virtual operations keep a fixed table order, which a base with virtual operations of
// its own would shift. The editor reaches the host's view the other way, through editor/host_view.h.
#pragma once

#include <cstdint>

class IGraphics;

struct EditorSeam {
  void (*prepareBackBuffer)(IGraphics& editor);
  void (*pushParameter)(IGraphics& editor, int32_t paramIndex, double value, bool normalised);
  void (*applyToControl)(IGraphics& editor, int32_t controlIndex, double value);
  bool (*resizeHostView)(IGraphics& editor, int32_t width, int32_t height);
  void (*release)(IGraphics* editor);
};

// Process-wide; every editor installs the same table, so a later install changes nothing.
void InstallEditorSeam(const EditorSeam* seam);
const EditorSeam* InstalledEditorSeam();
