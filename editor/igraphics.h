// The editor's graphics core: it owns the controls in drawing order and the back buffer they draw into, loads
// film strips through the process-wide caches, works out which part of the editor needs drawing, routes
// mouse and key events to controls, and hands parameter values from the plug-in to the bound controls. The
// platform class (IGraphicsWin) supplies the window, presenting, timers and resource access.
//
// Lifecycle: the editor layout constructs it with the plug-in, size and rate, installs the background,
// loads strips and appends controls, then hands it to IPlugBase::AttachEditor, which (under the plug-in's
// lock) prepares the back buffer, pushes every parameter's value and stores it; the plug-in owns it from
// then on and deletes it first in its destructor. Windows come and go inside that lifetime.
//
// Threads: drawing, dirty collection and dispatch run on the editor window's thread.
// PushParameterToControls also runs on the host's parameter thread under the plug-in's lock; it touches only
// the controls' atomic fields (see icontrol.h). The control list does not change after attaching.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_types.h"
#include "editor/host_view.h"
#include "editor/icontrol.h"
#include "platform/win32.h"
#include "raster/bitmap.h"

class IPlugBase;
class PluginParam;

// A popup menu of value texts; ShowPopupMenu returns the menu with chosenItem set, or none when dismissed.
struct IPopupMenu {
  struct Item {
    std::string text;
    bool checked = false;
  };
  std::vector<Item> items;
  int32_t chosenItem = -1;
};

class IGraphics {
 public:
  IGraphics(IPlugBase* plugin, int32_t width, int32_t height, int32_t fps);
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // Virtual operations, in table order; the destructor sits in the 26th slot.
  virtual bool PresentArea(const ControlRect& rect) = 0;
  virtual bool MeasureStyledText(TextStyle& style, const char* text, ControlRect& rect);
  virtual void CancelValueEntry() = 0;
  virtual void ChangeSize(int32_t newWidth, int32_t newHeight);
  virtual bool HasOpenWindow();
  virtual const char* BackendName();
  virtual int32_t PresentMessageBox(const char* text, const char* caption, int32_t type) = 0;
  virtual IPopupMenu* ShowPopupMenu(IPopupMenu* menu, const ControlRect& rect) = 0;
  virtual void OpenTextEntry(IControl* control, const TextStyle& style, const ControlRect& rect,
                             const char* initialText, PluginParam* param) = 0;
  virtual void HostFolder(std::string& out) = 0;
  virtual void PluginFolder(std::string& out) = 0;
  virtual void DesktopFolder(std::string& out) = 0;
  virtual void DocumentsFolder(std::string& out) = 0;
  virtual void AppDataFolder(std::string& out, bool allUsers) = 0;
  virtual void UserAppDataFolder(std::string& out) = 0;
  virtual void ChooseFile(std::string& fileName, int32_t action, std::string& directory,
                          const char* extensions) = 0;
  virtual bool PickColour(RgbaColor& colour, const char* prompt) = 0;
  virtual bool OpenWebAddress(const char* url, const char* title, const char* confirmText,
                              const char* failureText) = 0;
  virtual void* SpareQuery();
  virtual HWND OpenEditorWindow(HWND parent) = 0;
  virtual void SpareHook21();
  virtual void SpareHook22();
  virtual void CloseEditorWindow() = 0;
  virtual HWND GetWindowHandle() = 0;
  virtual bool ReadClipboardText(std::string& out) = 0;
  virtual ~IGraphics();
  virtual double ScreenScale() = 0;
  virtual void SetCursorShape(int32_t shape);
  virtual void ConcealCursor();
  virtual void RevealCursor();
  virtual void SpareHook31() = 0;
  virtual LICE_IBitmap* LoadResourceBitmap(int32_t id, const char* name) = 0;

  // Controls. AppendControl takes ownership and returns the control's list position.
  int32_t AppendControl(IControl* control);
  void InstallBackground(int32_t id, const char* name);
  // Never none: a strip whose image is missing has no bitmap and draws nothing (reported once on stderr).
  const FrameStrip* LoadFrameStrip(int32_t id, const char* name, int32_t frames, bool horizontal);
  int32_t ControlCount() const { return static_cast<int32_t>(controls.size()); }
  IControl* ControlAt(int32_t index) const;

  // Drawing into the back buffer.
  bool DrawFrame(const FrameStrip* strip, const ControlRect& rect, int32_t frame, const BlendSpec* blend);
  bool DrawStyledText(TextStyle& style, const char* text, const ControlRect& rect);
  void PrepareBackBuffer();
  PackedPixel* BackBufferPixels() const { return backBuffer ? backBuffer->Pixels() : nullptr; }
  LICE_SysBitmap* BackBuffer() const { return backBuffer.get(); }
  bool RedrawArea(const ControlRect& rect);
  bool CollectDirtyArea(ControlRect& rect);
  void MarkAllDirty();

  // Values from the plug-in side; plain values (normalised false) are normalised by the parameter first.
  void PushParameterToControls(int32_t paramIndex, double value, bool normalised);
  // The same push (normalised), leaving out one control: the one whose change it passes on.
  void PushToControlsExcept(int32_t paramIndex, double value, const IControl* except);
  void RequestValueEntry(IControl* control, PluginParam* param, const ControlRect& rect);

  // Event dispatch, in editor coordinates.
  void DispatchMouseDown(int32_t x, int32_t y, const MouseMods& mods);
  void DispatchMouseUp(int32_t x, int32_t y, const MouseMods& mods);
  void DispatchMouseDrag(int32_t x, int32_t y, const MouseMods& mods);
  // True when the control took the double click as a press and the window should capture the mouse.
  bool DispatchDoubleClick(int32_t x, int32_t y, const MouseMods& mods);
  void DispatchWheel(int32_t x, int32_t y, const MouseMods& mods, int32_t notches);
  bool DispatchKey(int32_t x, int32_t y, int32_t key);
  bool DispatchHover(int32_t x, int32_t y, const MouseMods& mods);
  void DispatchLeave();
  // For a press whose release will not come (the window closes or opens): drops the capture and ends the
  // host edit the press began, so the host sees a release for every touch.
  void EndMouseGesture();

  IPlugBase* Plugin() const { return plugin; }
  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  int32_t Fps() const { return fps; }
  int32_t CaptureIndex() const { return captureIndex; }
  IHostView* HostView() const { return hostView; }
  void SetHostView(IHostView* view) { hostView = view; }
  void SetKeyCatcher(IControl* control) { keyCatcher.reset(control); }
  const ControlRect& ClipRect() const { return clipRect; }

 protected:
  // Position of the topmost control under (x, y) that is neither hidden nor greyed, or -1.
  int32_t HitTestFromTop(int32_t x, int32_t y, bool acceptHoverWhenGreyed) const;
  void Renumber();
  void EndPendingEdit();
  // The font of a style from the process-wide font cache, created on a miss; none when it cannot be made.
  LICE_IFont* FontFor(TextStyle& style);
  // Steps 1 to 4 of drawing text: the font with its colour set, and the drawing flags.
  LICE_IFont* PrepareText(TextStyle& style, UINT* format);

  CRITICAL_SECTION lock;
  RgbaColor pickedColour{255, 0, 0, 0};
  std::vector<std::unique_ptr<IControl>> controls;
  IPlugBase* plugin;
  ControlRect clipRect;
  bool cursorHidden = false;
  int32_t savedCursorX = -1;
  int32_t savedCursorY = -1;
  std::unique_ptr<LICE_SysBitmap> backBuffer;
  IHostView* hostView = nullptr;
  int32_t width;
  int32_t height;
  int32_t fps;
  int32_t captureIndex = -1;
  int32_t editParam = -1;  // parameter whose host edit a press began and no release has ended yet
  int32_t hoverIndex = -1;
  int32_t lastX = 0;
  int32_t lastY = 0;
  bool hoverTracking = false;
  bool strictDrawing = true;
  bool tooltipsEnabled = false;
  std::unique_ptr<IControl> keyCatcher;
};
