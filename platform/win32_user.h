// user32: window classes, child windows with user data, message dispatch to window procedures, timers,
// invalidation and painting, capture and focus, the cursor position. Values and signatures are those of
// the Windows API so that editor code reads as it would there.
//
// Behind these calls a display with two backends:
// - headless: in-process and deterministic. Input is posted and time is stepped through the view driver
//   (platform/orvo_native_view.h); presented pixels land in a frame buffer the caller reads. No X library
//   is involved.
// - X11: a real child window inside a window that the host gives. The X client library (xcb) is loaded
//   with dlopen when the first such window opens, so nothing links against X and a machine without it
//   only fails window creation.
//
// Parents. CreateWindowExA takes as parent either a window made here or the address of an OrvoNativeView
// cast to HWND (what the host passes as its native view); the view picks the backend. Child windows of
// child windows are not supported. A parent that is neither, an X11 view whose display cannot be opened or
// whose window does not exist: CreateWindowExA returns null and one line on stderr says why.
//
// Who pumps events. Linux has no system message loop that a host runs for us, so the host's interface
// thread drives the windows: it calls the view driver's Pump (or OrvoPumpWindowEvents, inside the binary
// that holds this layer) from its idle callback, as Linux plug-in hosts offer. Headless views are driven by
// the same thread through the driver's input and clock calls. Messages that the calls below send
// (SendMessageA, UpdateWindow, DestroyWindow, WM_CREATE) run at once on the calling thread. A window belongs
// to the thread that created it: Pump and OrvoPumpWindowEvents deliver only to windows of the calling
// thread, so every message and tick of one window runs on one thread. No window thread of our own is
// started: it would put window procedures on a second thread beside the host's calls into the editor.
//
// Failure. A display that goes away while windows are open (server killed, parent destroyed) closes its
// windows the normal way (WM_CLOSE, whose default handling destroys the window) on the next pump; one line
// on stderr says why; later calls on those handles fail harmlessly.
//
// Thread safety: the window tables are guarded by one lock, so windows of different threads may coexist;
// the lock is never held while a window procedure runs.
#pragma once

#include "platform/orvo_native_view.h"
#include "platform/win32_types.h"

typedef int16_t SHORT;
typedef WORD ATOM;

typedef LRESULT(CALLBACK* WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
typedef void(CALLBACK* TIMERPROC)(HWND window, UINT message, UINT_PTR id, DWORD time);

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// What WM_CREATE's lParam points at.
struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// Class and window styles.
#define CS_DBLCLKS 0x0008
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L

#define GWLP_USERDATA (-21)
#define GA_PARENT 1
#define GA_ROOT 2
#define IDC_ARROW MAKEINTRESOURCEA(32512)

// Window messages.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELEAVE 0x02A3

// Mouse-message key state (wParam of the mouse messages).
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

#define WHEEL_DELTA 120

// Virtual-key codes. Digits and letters are their ASCII codes ('0'..'9', 'A'..'Z').
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70

#define LOWORD(l) (static_cast<WORD>(static_cast<uintptr_t>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<uintptr_t>(l) >> 16) & 0xFFFF))
#define MAKELPARAM(lo, hi) \
  (static_cast<LPARAM>(    \
      static_cast<DWORD>(static_cast<WORD>(lo) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16))))
#define MAKEWPARAM(lo, hi) \
  (static_cast<WPARAM>(    \
      static_cast<DWORD>(static_cast<WORD>(lo) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16))))
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(HIWORD(lp))))
#define GET_WHEEL_DELTA_WPARAM(wp) (static_cast<SHORT>(HIWORD(wp)))
#define GET_KEYSTATE_WPARAM(wp) (LOWORD(wp))

// Classes are process-wide, found by name (case-insensitively); a class in use by a window cannot be
// unregistered. RegisterClassA returns 0 for a name already registered.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);

// Only WS_CHILD windows with a parent are made (see Parents above). WM_CREATE is sent before this returns
// (a procedure that answers -1 fails the creation); a WS_VISIBLE window is then shown and its whole area
// is invalid, so the first pump paints it.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_DESTROY, kills the window's timers, drops capture and focus, and frees the handle.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// WM_CLOSE destroys the window; everything else answers 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure at once. To a native-view parent (the host's window) it goes to the view's
// hostMessage when the host set one, else it answers 0.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);

// WM_TIMER (wParam = id) on the window's thread every elapse ms (at least 1), or a call of proc when given.
// Setting an id that runs already restarts it. Returns the id, 0 on failure.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// Invalidation accumulates the bounding union of the rects (null rect: the whole window).
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// TRUE when the window has an invalid area, which rect (when given) receives.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
// The device context from BeginPaint accepts BitBlt from memory contexts; what lands outside rcPaint (the
// invalid area) is clipped away. EndPaint validates the area and presents it (only that area).
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// Sends WM_PAINT at once when the window has an invalid area.
BOOL UpdateWindow(HWND window);

HWND SetCapture(HWND window);
HWND GetCapture();
BOOL ReleaseCapture();
// WM_KILLFOCUS to the old focus window, WM_SETFOCUS to the new one; returns the old one.
HWND SetFocus(HWND window);
HWND GetFocus();

// Screen coordinates: for a headless view, the view's screenX/screenY plus view coordinates; for X11, the
// root window's coordinates.
BOOL GetCursorPos(POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL GetWindowRect(HWND window, LPRECT rect);  // also for a native-view parent
BOOL GetClientRect(HWND window, LPRECT rect);
// GA_PARENT gives the parent; GA_ROOT the top-level window, which for our children is the host's view (the
// native view address, as passed to CreateWindowExA).
HWND GetAncestor(HWND window, UINT flags);
HWND GetParent(HWND window);
// High bit set while the key is down (VK_SHIFT, VK_CONTROL, VK_MENU, mouse buttons), as the display saw it.
SHORT GetAsyncKeyState(int virtualKey);
// The arrow cursor (a shared handle); other cursors: null.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

// The pump for callers inside this binary: what the view driver's Pump does, for every view with windows
// of the calling thread. Returns the milliseconds until the next timer (-1: none).
int OrvoPumpWindowEvents();
