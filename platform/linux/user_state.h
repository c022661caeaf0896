// Internal shapes of the window layer: classes, windows, timers and the views (host windows) that the
// windows live in, with the display backend behind each view. Shared by the user32 sources and the two
// backends. Every table is guarded by Lock(); no window procedure is ever called with it held.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32_user.h"

namespace orvo_user {

struct View;

struct WindowClass {
  std::string name;
  WNDCLASSA info{};
  int windows = 0;  // windows of this class alive now: a class in use cannot be unregistered
};

struct Window {
  HWND handle = nullptr;
  WindowClass* windowClass = nullptr;
  View* view = nullptr;
  std::thread::id owner;
  RECT rect{0, 0, 0, 0};  // in view coordinates
  LONG_PTR userData = 0;
  bool visible = false;
  bool destroying = false;
  bool invalid = false;
  RECT invalidRect{0, 0, 0, 0};  // client coordinates; meaningful while invalid
  bool painting = false;         // between BeginPaint and EndPaint
  std::vector<uint32_t> pixels;  // what has been presented, 0x00RRGGBB, top-down
  uint32_t nativeId = 0;         // the backend's own window id (X11), 0 headless
  int Width() const { return rect.right - rect.left; }
  int Height() const { return rect.bottom - rect.top; }
};

struct Timer {
  Window* window = nullptr;
  UINT_PTR id = 0;
  uint32_t interval = 1;
  uint64_t due = 0;  // on the view's clock
  TIMERPROC proc = nullptr;
};

// Raw input as a backend sees it, in view coordinates (X11: the event window's origin added back).
struct InputEvent {
  enum Type { Move, Press, Release, Wheel, KeyDown, KeyUp, Leave, Expose, Closed } type = Move;
  int x = 0;
  int y = 0;
  int button = 0;         // ORVO_BUTTON_* for Press and Release
  int delta = 0;          // Wheel
  uint32_t key = 0;       // virtual-key code
  uint64_t time = 0;      // milliseconds on the backend's clock, for double clicks
  uint32_t target = 0;    // X11: the native window the event came to (0: find it by position)
  RECT area{0, 0, 0, 0};  // Expose: client coordinates of the target
  // X11 pointer and key events: the modifier keys held and the pointer on the screen.
  bool hasState = false;
  bool shift = false, control = false, alt = false;
  int screenX = 0, screenY = 0;
};

// A display backend: one per view.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual uint64_t NowMs() = 0;
  // The view's rectangle on the screen.
  virtual bool ViewScreenRect(RECT* rect) = 0;
  // Makes the backend's part of a window (rect and size already set); false with *why filled on failure.
  virtual bool CreateNative(Window& window, std::string* why) = 0;
  virtual void DestroyNative(Window& window) = 0;
  // Puts the area (client coordinates) of the window's pixels on the display.
  virtual void Present(Window& window, const RECT& area) = 0;
  // Appends pending input; false once the display is gone (*why then says why, once).
  virtual bool Poll(std::vector<InputEvent>& events, std::string* why) = 0;
};

struct View {
  OrvoNativeView* native = nullptr;
  std::unique_ptr<Backend> backend;
  std::vector<Window*> windows;  // z-order: later is on top
  std::thread::id owner;
  bool lost = false;
  int pumping = 0;  // pumps running on the view: it is freed only when none is
  // Pointer and keyboard state as this view's input saw it.
  POINT pointer{0, 0};  // view coordinates
  bool pointerKnown = false;
  unsigned buttons = 0;  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON
  bool shift = false, control = false, alt = false;
  Window* hover = nullptr;    // window the pointer is in, for WM_MOUSELEAVE
  bool leavePending = false;  // left while a button was held: WM_MOUSELEAVE follows the release
  // Last press, for synthesising double clicks.
  Window* lastPressWindow = nullptr;
  int lastPressButton = -1;
  uint64_t lastPressTime = 0;
  POINT lastPressPoint{0, 0};
  bool lastWasDouble = false;
};

// Process-wide input state, as the last delivered input left it.
struct InputState {
  HWND capture = nullptr;
  HWND focus = nullptr;
  POINT cursor{0, 0};  // screen coordinates
  unsigned buttons = 0;
  bool shift = false, control = false, alt = false;
};

std::mutex& Lock();
InputState& Input();

// Lookups (call with Lock() held). A window handle of a live window, else null.
Window* FindWindow(HWND handle);
// A parent pointer that holds a native view (checked before it is trusted), else null.
OrvoNativeView* AsNativeView(HWND parent);
// A backend for a native view; null with *why on failure.
std::unique_ptr<Backend> MakeBackend(OrvoNativeView* native, std::string* why);
// The view adopted for a native-view pointer, else null.
View* FindView(const void* native);
std::vector<View*>& Views();
// The view's top-left corner on the screen (for X11 this asks the server).
POINT ViewOrigin(View* view);
// Frees a view that has no windows and no pump running, clearing the driver it published.
void ReleaseViewIfUnused(View* view);
std::vector<Timer>& Timers();
// The unload step: frees the tables (and unloads the X client library) when no window and no view is left;
// FALSE, with everything kept, while one is. Takes the lock itself.
BOOL ReleaseWindowTables();

// A message to a window procedure, called without the lock. Returns 0 for a window that is gone.
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Runs input, due timers and pending paints of one view for windows of the calling thread. Returns the
// milliseconds to the next timer (-1 none, -2 display gone).
int PumpView(OrvoNativeView* native, const std::vector<InputEvent>* posted);
// Advances a headless view's clock by ms, firing each timer due on the way, then paints.
void AdvanceView(OrvoNativeView* native, uint64_t ms);
// Turns one raw event into window messages (called without the lock).
void RouteInput(View* view, const InputEvent& event);

// Backends.
std::unique_ptr<Backend> MakeHeadlessBackend(OrvoNativeView* native);
void SetHeadlessClock(Backend* backend, uint64_t now);
std::unique_ptr<Backend> MakeX11Backend(OrvoNativeView* native, std::string* why);
// The headless driver table and the X11 one (Pump only).
const OrvoViewDriver* HeadlessDriver();
const OrvoViewDriver* X11Driver();

}  // namespace orvo_user
