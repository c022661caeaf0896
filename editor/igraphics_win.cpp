// The editor window: opening and closing, the shared window class, the window procedure and the redraw
// tick.
#include "editor/igraphics_win.h"

#include <strings.h>
#include <cmath>
#include <cstring>
#include <mutex>

#include "raster/png_image.h"

namespace {

constexpr char kClassName[] = "IPlugWndClass";
constexpr UINT_PTR kRedrawTimer = 2;

// The window class is shared by every editor window of the process; the count says how many are open.
// Register, unregister and the count change together under this lock, so editors opening and closing on
// different threads keep the class consistent.
std::mutex classLock;
int32_t openWindows = 0;

MouseMods ModsFromKeyState(WPARAM keyState) {
  MouseMods mods;
  mods.left = (keyState & MK_LBUTTON) != 0;
  mods.right = (keyState & MK_RBUTTON) != 0;
  mods.shift = (keyState & MK_SHIFT) != 0;
  mods.control = (keyState & MK_CONTROL) != 0;
  mods.alt = (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
  return mods;
}

}  // namespace

int32_t KeyCodeForVirtualKey(WPARAM key) {
  switch (key) {
    case VK_SPACE:
      return kKeySpace;
    case VK_UP:
      return kKeyUp;
    case VK_DOWN:
      return kKeyDown;
    case VK_LEFT:
      return kKeyLeft;
    case VK_RIGHT:
      return kKeyRight;
    default:
      break;
  }
  if (key >= '0' && key <= '9') return kKeyDigit0 + static_cast<int32_t>(key - '0');
  if (key >= 'A' && key <= 'Z') return kKeyLetterA + static_cast<int32_t>(key - 'A');
  return -1;
}

IGraphicsWin::IGraphicsWin(IPlugBase* plugin, int32_t w, int32_t h, int32_t rate)
    : IGraphics(plugin, w, h, rate) {}

// The plug-in deletes its editor while it is being destroyed: there is no host left to end an edit with.
IGraphicsWin::~IGraphicsWin() {
  editParam = -1;
  CloseEditorWindow();
}

int32_t IGraphicsWin::OpenWindowCount() {
  std::lock_guard<std::mutex> hold(classLock);
  return openWindows;
}

HWND IGraphicsWin::OpenEditorWindow(HWND parent) {
  EndMouseGesture();  // a new window starts with no press of an old one
  RECT place{0, 0, width, height};
  if (window != nullptr) {
    // Reopening: the window keeps its size and its offset inside its parent.
    RECT old{}, oldParent{};
    if (GetWindowRect(window, &old) && GetWindowRect(parentWindow, &oldParent))
      place = {old.left - oldParent.left, old.top - oldParent.top, old.right - oldParent.left,
               old.bottom - oldParent.top};
    CloseEditorWindow();
  }
  parentWindow = parent;
  {
    std::lock_guard<std::mutex> hold(classLock);
    if (openWindows == 0) {
      WNDCLASSA windowClass{};
      windowClass.style = CS_DBLCLKS;
      windowClass.lpfnWndProc = &IGraphicsWin::WindowProc;
      windowClass.hInstance = moduleInstance;
      windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      windowClass.lpszClassName = kClassName;
      RegisterClassA(&windowClass);
    }
    ++openWindows;
  }
  window = CreateWindowExA(0, kClassName, "IPlug", WS_CHILD | WS_VISIBLE, place.left, place.top,
                           place.right - place.left, place.bottom - place.top, parent, nullptr,
                           moduleInstance, this);
  if (window == nullptr) {
    ReleaseClass();
    return nullptr;
  }
  // The first paint draws everything.
  MarkAllDirty();
  return window;
}

void IGraphicsWin::CloseEditorWindow() {
  if (window == nullptr) return;
  HWND closing = window;
  // Forgotten first, so that the destroy messages no longer reach this editor.
  window = nullptr;
  DestroyWindow(closing);
  ReleaseClass();
  EndMouseGesture();
}

// A class still in use by a window cannot be unregistered, so the window goes first.
void IGraphicsWin::ReleaseClass() {
  std::lock_guard<std::mutex> hold(classLock);
  if (--openWindows == 0) UnregisterClassA(kClassName, moduleInstance);
}

bool IGraphicsWin::PresentArea(const ControlRect& rect) {
  if (window == nullptr || !backBuffer) return false;
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  BitBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), backBuffer->DeviceContext(), rect.left,
         rect.top, SRCCOPY);
  EndPaint(window, &paint);
  return true;
}

void IGraphicsWin::RedrawTick() {
  ControlRect dirty;
  if (!CollectDirtyArea(dirty)) return;
  RECT area{dirty.left, dirty.top, dirty.right, dirty.bottom};
  InvalidateRect(window, &area, FALSE);
  UpdateWindow(window);
}

LRESULT CALLBACK IGraphicsWin::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    // The rate travels with the editor itself, so editors opening on two threads at once keep their own.
    const auto* graphics = static_cast<const IGraphicsWin*>(create->lpCreateParams);
    const int32_t rate = graphics != nullptr ? graphics->Fps() : 60;
    SetTimer(hwnd, kRedrawTimer, static_cast<UINT>(std::trunc(1000.0 / rate)), nullptr);
    return 0;
  }
  auto* graphics = reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (graphics == nullptr || graphics->window != hwnd) return DefWindowProcA(hwnd, message, wParam, lParam);
  return graphics->HandleMessage(hwnd, message, wParam, lParam);
}

LRESULT IGraphicsWin::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const int32_t x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return 0;
    case WM_PAINT: {
      RECT area{};
      if (!GetUpdateRect(hwnd, &area, FALSE)) return 0;
      RedrawArea({area.left, area.top, area.right, area.bottom});
      // An editor without controls presents nothing; the area is validated all the same, or the paint
      // would come back at every turn of the message loop.
      if (ControlCount() == 0) {
        PAINTSTRUCT paint{};
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
      }
      return 0;
    }
    case WM_CLOSE:
      CloseEditorWindow();
      return 0;
    case WM_DESTROY:
      // Destroyed from outside (its parent went, the display closed): forget the handle and give back the
      // class. The dying window still uses the class, so the last one out leaves it registered; the next
      // open finds it there.
      window = nullptr;
      ReleaseClass();
      EndMouseGesture();
      return 0;
    case WM_KEYDOWN: {
      const int32_t key = KeyCodeForVirtualKey(wParam);
      if (key >= 0) {
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(hwnd, &cursor);
        if (DispatchKey(cursor.x, cursor.y, key)) return 0;
      }
      // Keys no control takes belong to the host (its shortcuts, its transport).
      SendMessageA(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam);
      return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    case WM_KEYUP:
      SendMessageA(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam);
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_TIMER:
      if (wParam == kRedrawTimer) RedrawTick();
      return 0;
    case WM_MOUSEMOVE:
      if ((wParam & (MK_LBUTTON | MK_RBUTTON)) != 0) {
        if (GetCapture() == hwnd) DispatchMouseDrag(x, y, ModsFromKeyState(wParam));
      } else {
        DispatchHover(x, y, ModsFromKeyState(wParam));
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      SetFocus(hwnd);
      SetCapture(hwnd);
      DispatchMouseDown(x, y, ModsFromKeyState(wParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      ReleaseCapture();
      DispatchMouseUp(x, y, ModsFromKeyState(wParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      if (DispatchDoubleClick(x, y, ModsFromKeyState(wParam))) SetCapture(hwnd);
      return 0;
    case WM_MOUSEWHEEL: {
      // The wheel message carries screen coordinates; a partial notch counts as none.
      POINT cursor{};
      RECT frame{};
      GetCursorPos(&cursor);
      GetWindowRect(hwnd, &frame);
      const int32_t notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      DispatchWheel(cursor.x - frame.left, cursor.y - frame.top,
                    ModsFromKeyState(GET_KEYSTATE_WPARAM(wParam)), notches);
      return 0;
    }
    case WM_MOUSELEAVE:
      DispatchLeave();
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

LICE_IBitmap* IGraphicsWin::LoadResourceBitmap(int32_t id, const char* name) {
  const char* dot = name != nullptr ? std::strrchr(name, '.') : nullptr;
  if (dot == nullptr || strcasecmp(dot + 1, "png") != 0) return nullptr;
  return LoadPngResourceDeferred(moduleInstance, static_cast<unsigned>(id));
}
