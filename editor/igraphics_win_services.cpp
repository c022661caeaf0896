// The window class's services that this editor never asks for: value entry boxes, popup menus, message
// boxes, folders, file and colour choosers, web addresses and the clipboard. Every control keeps its value
// entry disabled, so none of them is reached; each answers the way a user who dismissed it would see it.
#include <cstdio>
#include <string>

#include "editor/igraphics_win.h"

void IGraphicsWin::CancelValueEntry() {}

void IGraphicsWin::ChangeSize(int32_t newWidth, int32_t newHeight) {
  IGraphics::ChangeSize(newWidth, newHeight);
  // The window keeps its size; the new back buffer is drawn in full at the next tick.
  MarkAllDirty();
  if (window != nullptr) InvalidateRect(window, nullptr, FALSE);
}

// No box is shown: the text goes to stderr and 0 says that no button was pressed.
int32_t IGraphicsWin::PresentMessageBox(const char* text, const char* caption, int32_t) {
  std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
  return 0;
}

// Dismissed: no item chosen.
IPopupMenu* IGraphicsWin::ShowPopupMenu(IPopupMenu*, const ControlRect&) { return nullptr; }

void IGraphicsWin::OpenTextEntry(IControl*, const TextStyle&, const ControlRect&, const char*, PluginParam*) {
}

// Cancelled: no file chosen, the directory unchanged.
void IGraphicsWin::ChooseFile(std::string& fileName, int32_t, std::string&, const char*) { fileName.clear(); }

bool IGraphicsWin::PickColour(RgbaColor&, const char*) { return false; }

bool IGraphicsWin::OpenWebAddress(const char*, const char*, const char*, const char*) { return false; }

bool IGraphicsWin::ReadClipboardText(std::string& out) {
  out.clear();
  return false;
}
