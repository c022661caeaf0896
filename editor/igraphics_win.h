// The editor's window: a child window of the host's view that presents the back buffer, a redraw timer and
// the translation of window messages into the graphics core's dispatch calls.
//
// Lifecycle: the editor layout constructs it and gives it the module's instance handle; the editor binding
// opens the window inside the host's view (OpenEditorWindow) and closes it (CloseEditorWindow) any number
// of times; the destructor closes a window still open. All windows of the process share one window class,
// registered with the first open window and unregistered with the last.
//
// Threads: every message and timer tick runs on the thread that opened the window (the host's interface
// thread). Every tick (16 ms at 60 per second) collects the dirty area of the controls and has it painted,
// so values that the host changes between ticks show within one tick.
#pragma once

#include "editor/igraphics.h"
#include "platform/win32.h"

class IGraphicsWin : public IGraphics {
 public:
  IGraphicsWin(IPlugBase* plugin, int32_t width, int32_t height, int32_t fps);
  ~IGraphicsWin() override;

  bool PresentArea(const ControlRect& rect) override;
  void CancelValueEntry() override;
  void ChangeSize(int32_t newWidth, int32_t newHeight) override;
  bool HasOpenWindow() override { return window != nullptr; }
  const char* BackendName() override { return "Windows GDI"; }
  int32_t PresentMessageBox(const char* text, const char* caption, int32_t type) override;
  IPopupMenu* ShowPopupMenu(IPopupMenu* menu, const ControlRect& rect) override;
  void OpenTextEntry(IControl* control, const TextStyle& style, const ControlRect& rect,
                     const char* initialText, PluginParam* param) override;
  void HostFolder(std::string& out) override;
  void PluginFolder(std::string& out) override;
  void DesktopFolder(std::string& out) override;
  void DocumentsFolder(std::string& out) override;
  void AppDataFolder(std::string& out, bool allUsers) override;
  void UserAppDataFolder(std::string& out) override;
  void ChooseFile(std::string& fileName, int32_t action, std::string& directory,
                  const char* extensions) override;
  bool PickColour(RgbaColor& colour, const char* prompt) override;
  bool OpenWebAddress(const char* url, const char* title, const char* confirmText,
                      const char* failureText) override;
  // None when the window cannot be made.
  HWND OpenEditorWindow(HWND parent) override;
  void CloseEditorWindow() override;
  HWND GetWindowHandle() override { return window; }
  bool ReadClipboardText(std::string& out) override;
  double ScreenScale() override { return 1.0; }
  void SpareHook30() override {}
  // A ".png" name (any case) loads the PNG resource id from moduleInstance; anything else gives none.
  LICE_IBitmap* LoadResourceBitmap(int32_t id, const char* name) override;

  void SetModuleInstance(HINSTANCE instance) { moduleInstance = instance; }
  HINSTANCE ModuleInstance() const { return moduleInstance; }
  HWND ParentWindow() const { return parentWindow; }

  // Open editor windows of the process (they share the window class).
  static int32_t OpenWindowCount();

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void RedrawTick();
  // Gives back this window's share of the window class, unregistering it with the last window.
  void ReleaseClass();

  HINSTANCE moduleInstance = nullptr;
  HWND window = nullptr;
  HWND parentWindow = nullptr;
};

// The key code (kKeySpace ...) of a virtual key, or -1 for keys the editor does not take.
int32_t KeyCodeForVirtualKey(WPARAM virtualKey);
