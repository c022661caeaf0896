// Where windows are (window and client rects, screen conversions, ancestors), capture, focus, the cursor
// position and the key state.
#include "platform/linux/user_state.h"

using namespace orvo_user;

// A window's rect is kept in view coordinates, so the view's screen origin is added to each edge;
// with the origin at (100, 50) and a rect of {10, 20, 110, 70} the result is {110, 70, 210, 120].
// A handle naming a view rather than a window is answered by that view's backend.
BOOL GetWindowRect(HWND handle, LPRECT rect) {
  if (!rect) return FALSE;
  std::lock_guard<std::mutex> hold(Lock());
  if (Window* w = FindWindow(handle)) {
    POINT origin = ViewOrigin(w->view);
    *rect = RECT{origin.x + w->rect.left, origin.y + w->rect.top, origin.x + w->rect.right,
                 origin.y + w->rect.bottom};
    return TRUE;
  }
  if (View* view = FindView(handle)) return view->backend->ViewScreenRect(rect);
  // A view that no window lives in yet: ask a backend made for the question.
  OrvoNativeView* native = AsNativeView(handle);
  if (!native) return FALSE;
  std::string why;
  // This backend exists only for this call and is destroyed on return; the failure text in why is
  // not used here.
  std::unique_ptr<Backend> backend = MakeBackend(native, &why);
  return backend && backend->ViewScreenRect(rect);
}

// The client area always starts at 0, 0 and takes its size from the window rect.
BOOL GetClientRect(HWND handle, LPRECT rect) {
  if (!rect) return FALSE;
  std::lock_guard<std::mutex> hold(Lock());
  Window* w = FindWindow(handle);
  if (!w) return FALSE;
  *rect = RECT{0, 0, w->Width(), w->Height()};
  return TRUE;
}

// The point loses the screen position of the client's top-left corner: view origin (100, 50) and
// rect.left/top (10, 20) turn (130, 90) into (20, 20).
BOOL ScreenToClient(HWND handle, POINT* point) {
  if (!point) return FALSE;
  std::lock_guard<std::mutex> hold(Lock());
  Window* w = FindWindow(handle);
  if (!w) return FALSE;
  POINT origin = ViewOrigin(w->view);
  point->x -= origin.x + w->rect.left;
  point->y -= origin.y + w->rect.top;
  return TRUE;
}

BOOL ClientToScreen(HWND handle, POINT* point) {
  if (!point) return FALSE;
  std::lock_guard<std::mutex> hold(Lock());
  Window* w = FindWindow(handle);
  if (!w) return FALSE;
  POINT origin = ViewOrigin(w->view);
  point->x += origin.x + w->rect.left;
  point->y += origin.y + w->rect.top;
  return TRUE;
}

// Only GA_PARENT and GA_ROOT are answered, and both give the same handle; any other flag or an
// unknown window gives null.
HWND GetAncestor(HWND handle, UINT flags) {
  std::lock_guard<std::mutex> hold(Lock());
  Window* w = FindWindow(handle);
  if (!w || (flags != GA_PARENT && flags != GA_ROOT)) return nullptr;
  // Our windows are children of the host's view, which is also the top-level window as far as they know.
  return reinterpret_cast<HWND>(w->view->native);
}

HWND GetParent(HWND handle) { return GetAncestor(handle, GA_PARENT); }

// A handle that names no live window leaves the capture as it was, but the previous holder is
// still returned.
HWND SetCapture(HWND handle) {
  std::lock_guard<std::mutex> hold(Lock());
  InputState& input = Input();
  HWND old = input.capture;
  if (FindWindow(handle)) input.capture = handle;
  return old;
}

HWND GetCapture() {
  std::lock_guard<std::mutex> hold(Lock());
  return Input().capture;
}

// Clears the capture whatever held it, so this always succeeds.
BOOL ReleaseCapture() {
  std::lock_guard<std::mutex> hold(Lock());
  Input().capture = nullptr;
  return TRUE;
}

// A null handle is accepted and clears the focus. Focusing the window that already has it returns
// early and sends no messages.
HWND SetFocus(HWND handle) {
  HWND old = nullptr;
  {
    std::lock_guard<std::mutex> hold(Lock());
    if (handle && !FindWindow(handle)) return nullptr;
    old = Input().focus;
    if (old == handle) return old;
    Input().focus = handle;
  }
  // Messages go out only after the lock is released. WM_KILLFOCUS carries the new focus and
  // WM_SETFOCUS the old one, either of which may be null.
  if (old) Deliver(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
  if (handle) Deliver(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  std::lock_guard<std::mutex> hold(Lock());
  return Input().focus;
}

// The position is whatever the last routed pointer event recorded, not a live query.
BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  std::lock_guard<std::mutex> hold(Lock());
  *point = Input().cursor;
  return TRUE;
}

// Only the three modifiers and the three mouse buttons are tracked; every other key reads as up. A
// held key sets just the high bit, never the low pressed-since bit.
SHORT GetAsyncKeyState(int key) {
  std::lock_guard<std::mutex> hold(Lock());
  const InputState& input = Input();
  bool down = false;
  switch (key) {
    case VK_SHIFT:
      down = input.shift;
      break;
    case VK_CONTROL:
      down = input.control;
      break;
    case VK_MENU:
      down = input.alt;
      break;
    case VK_LBUTTON:
      down = (input.buttons & MK_LBUTTON) != 0;
      break;
    case VK_RBUTTON:
      down = (input.buttons & MK_RBUTTON) != 0;
      break;
    case VK_MBUTTON:
      down = (input.buttons & MK_MBUTTON) != 0;
      break;
    default:
      break;
  }
  return down ? static_cast<SHORT>(0x8000) : 0;
}
