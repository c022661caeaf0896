// Window classes and windows: registration, creation inside a view, destruction, user data and the
// default handling of messages.
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/linux/user_state.h"
#include "platform/linux/xcb_library.h"

namespace orvo_user {

namespace {

// The tables exist from their first use until the module's unload step frees them, once no window and no
// view is left. They are never static objects: at process exit the runtime destroys those before the unload
// step runs, while windows of a module that was kept loaded may still be alive.
struct WindowTables {
  std::vector<std::unique_ptr<WindowClass>> classes;
  // Window handles are small numbers, below any address a process can map, so they never collide with
  // the native-view pointers that arrive through the same parameter.
  std::map<uintptr_t, Window*> windows;
  std::vector<View*> views;
  std::vector<Timer> timers;
};

constinit std::mutex tableLock;
WindowTables* tables = nullptr;  // guarded by tableLock
constinit InputState input;      // guarded by tableLock

WindowTables& Tables() {
  if (!tables) tables = new WindowTables();
  return *tables;
}

std::vector<std::unique_ptr<WindowClass>>& Classes() { return Tables().classes; }
std::map<uintptr_t, Window*>& Table() { return Tables().windows; }

constexpr uintptr_t kFirstHandle = 0x100;
constexpr uintptr_t kLastHandle = 0xFFFE;

HWND NewHandle() {
  static uintptr_t next = kFirstHandle;
  for (uintptr_t tries = kFirstHandle; tries <= kLastHandle; tries += 2) {
    uintptr_t id = next;
    next = next + 2 > kLastHandle ? kFirstHandle : next + 2;
    if (!Table().count(id)) return reinterpret_cast<HWND>(id);
  }
  return nullptr;
}

WindowClass* FindClass(LPCSTR name) {
  if (!name || IS_INTRESOURCE(name)) return nullptr;
  for (auto& c : Classes()) {
    if (strcasecmp(c->name.c_str(), name) == 0) return c.get();
  }
  return nullptr;
}

// Whether size bytes at p can be read, asked of the kernel so that a bad pointer fails instead of faulting.
bool Readable(const void* p, size_t size) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  bool ok = write(fds[1], p, size) == static_cast<ssize_t>(size);
  close(fds[0]);
  close(fds[1]);
  return ok;
}

void Complain(const char* what) { std::fprintf(stderr, "TarvikOrvo editor window: %s\n", what); }

}  // namespace

std::mutex& Lock() { return tableLock; }
InputState& Input() { return input; }
std::vector<View*>& Views() { return Tables().views; }
std::vector<Timer>& Timers() { return Tables().timers; }

BOOL ReleaseWindowTables() {
  std::lock_guard<std::mutex> hold(Lock());
  if (tables && (!tables->windows.empty() || !tables->views.empty())) return FALSE;
  // Classes nobody unregistered go with the module that registered them, as their procedures do.
  delete tables;
  tables = nullptr;
  input = InputState{};
  ReleaseXcb();
  return TRUE;
}

Window* FindWindow(HWND handle) {
  auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
  return it == Table().end() ? nullptr : it->second;
}

View* FindView(const void* native) {
  for (View* v : Views()) {
    if (v->native == native) return v;
  }
  return nullptr;
}

// The native view behind a parent pointer that is not adopted yet, checked before it is trusted.
OrvoNativeView* AsNativeView(HWND parent) {
  if (!parent || reinterpret_cast<uintptr_t>(parent) <= kLastHandle) return nullptr;
  if (!Readable(parent, sizeof(OrvoNativeView))) return nullptr;
  auto* view = reinterpret_cast<OrvoNativeView*>(parent);
  if (view->magic != ORVO_NATIVE_VIEW_MAGIC) return nullptr;
  return view;
}

// A backend for a native view; null with *why on failure.
std::unique_ptr<Backend> MakeBackend(OrvoNativeView* native, std::string* why) {
  if (native->kind == ORVO_VIEW_HEADLESS) {
    if (native->width <= 0 || native->height <= 0) {
      *why = "the headless view has no area";
      return nullptr;
    }
    return MakeHeadlessBackend(native);
  }
  if (native->kind == ORVO_VIEW_X11) return MakeX11Backend(native, why);
  *why = "the parent view is of an unknown kind";
  return nullptr;
}

void ReleaseViewIfUnused(View* view) {
  if (!view->windows.empty() || view->pumping > 0) return;
  view->native->driver = nullptr;
  view->native->driverContext = nullptr;
  auto& views = Views();
  views.erase(std::remove(views.begin(), views.end(), view), views.end());
  delete view;
}

POINT ViewOrigin(View* view) {
  RECT r{0, 0, 0, 0};
  view->backend->ViewScreenRect(&r);
  return POINT{r.left, r.top};
}

LRESULT Deliver(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> hold(Lock());
    Window* w = FindWindow(handle);
    if (!w) return 0;
    proc = w->windowClass->info.lpfnWndProc;
  }
  return proc ? proc(handle, message, wParam, lParam) : DefWindowProcA(handle, message, wParam, lParam);
}

}  // namespace orvo_user

using namespace orvo_user;

ATOM RegisterClassA(const WNDCLASSA* classInfo) {
  if (!classInfo || !classInfo->lpszClassName || IS_INTRESOURCE(classInfo->lpszClassName) ||
      !classInfo->lpszClassName[0])
    return 0;
  std::lock_guard<std::mutex> hold(Lock());
  if (FindClass(classInfo->lpszClassName)) return 0;
  auto c = std::make_unique<WindowClass>();
  c->name = classInfo->lpszClassName;
  c->info = *classInfo;
  c->info.lpszClassName = c->name.c_str();
  Classes().push_back(std::move(c));
  static ATOM atoms = 0xC000;
  return atoms == 0xFFFF ? 0xC000 : ++atoms;
}

BOOL UnregisterClassA(LPCSTR name, HINSTANCE) {
  std::lock_guard<std::mutex> hold(Lock());
  WindowClass* c = FindClass(name);
  if (!c || c->windows > 0) return FALSE;
  auto& classes = Classes();
  classes.erase(std::find_if(classes.begin(), classes.end(), [c](auto& p) { return p.get() == c; }));
  return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (!className || !(style & WS_CHILD) || width < 0 || height < 0) return nullptr;
  // Connecting to a display can take a while: it happens without the lock, so other windows carry on.
  std::unique_ptr<Backend> fresh;
  OrvoNativeView* native = nullptr;
  {
    std::lock_guard<std::mutex> hold(Lock());
    if (!FindWindow(parent) && !FindView(parent)) native = AsNativeView(parent);
  }
  if (native) {
    std::string why;
    fresh = MakeBackend(native, &why);
    if (!fresh) {
      Complain(why.c_str());
      return nullptr;
    }
  }
  HWND handle = nullptr;
  {
    std::lock_guard<std::mutex> hold(Lock());
    WindowClass* c = FindClass(className);
    if (!c) return nullptr;
    if (FindWindow(parent)) {
      Complain("windows inside windows are not supported; the parent must be the host's view");
      return nullptr;
    }
    View* view = FindView(parent);
    if (!view && !fresh) {
      Complain("the parent is neither a window nor a native view of this host; no window was made");
      return nullptr;
    }
    if (!view) {
      view = new View();
      view->native = native;
      view->backend = std::move(fresh);
      view->owner = std::this_thread::get_id();
      Views().push_back(view);
    }
    if (view->lost) {
      Complain("the display of the host's view has gone away; no window was made");
      return nullptr;
    }
    handle = NewHandle();
    if (!handle) return nullptr;
    auto* w = new Window();
    w->handle = handle;
    w->windowClass = c;
    w->view = view;
    w->owner = std::this_thread::get_id();
    w->rect = RECT{x, y, x + width, y + height};
    w->visible = (style & WS_VISIBLE) != 0;
    w->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    std::string why;
    if (!view->backend->CreateNative(*w, &why)) {
      Complain(why.c_str());
      delete w;
      ReleaseViewIfUnused(view);
      return nullptr;
    }
    Table()[reinterpret_cast<uintptr_t>(handle)] = w;
    ++c->windows;
    view->windows.push_back(w);
    if (!view->native->driver) {
      view->native->driverContext = view->native;
      view->native->driver = view->native->kind == ORVO_VIEW_X11 ? X11Driver() : HeadlessDriver();
    }
  }
  CREATESTRUCTA create{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                       windowName, className, exStyle};
  if (Deliver(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (style & WS_VISIBLE) InvalidateRect(handle, nullptr, FALSE);
  return handle;
}

BOOL DestroyWindow(HWND handle) {
  {
    std::lock_guard<std::mutex> hold(Lock());
    Window* w = FindWindow(handle);
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
  }
  Deliver(handle, WM_DESTROY, 0, 0);
  std::lock_guard<std::mutex> hold(Lock());
  Window* w = FindWindow(handle);
  if (!w) return FALSE;
  auto& timers = Timers();
  timers.erase(std::remove_if(timers.begin(), timers.end(), [w](const Timer& t) { return t.window == w; }),
               timers.end());
  InputState& input = Input();
  if (input.capture == handle) input.capture = nullptr;
  if (input.focus == handle) input.focus = nullptr;
  View* view = w->view;
  if (view->hover == w) view->hover = nullptr;
  if (view->lastPressWindow == w) view->lastPressWindow = nullptr;
  view->backend->DestroyNative(*w);
  view->windows.erase(std::remove(view->windows.begin(), view->windows.end(), w), view->windows.end());
  --w->windowClass->windows;
  Table().erase(reinterpret_cast<uintptr_t>(handle));
  delete w;
  ReleaseViewIfUnused(view);
  return TRUE;
}

BOOL IsWindow(HWND handle) {
  std::lock_guard<std::mutex> hold(Lock());
  return FindWindow(handle) != nullptr;
}

LRESULT DefWindowProcA(HWND handle, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(handle);
      return 0;
    case WM_PAINT: {
      // Painting nothing still validates, so the paint is not asked for again.
      PAINTSTRUCT paint;
      if (BeginPaint(handle, &paint)) EndPaint(handle, &paint);
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  OrvoNativeView* host = nullptr;
  {
    std::lock_guard<std::mutex> hold(Lock());
    if (!FindWindow(handle)) {
      if (View* view = FindView(handle)) host = view->native;
      if (!host || !host->hostMessage) return 0;
    }
  }
  if (host) return host->hostMessage(host->hostContext, message, wParam, lParam);
  return Deliver(handle, message, wParam, lParam);
}

LONG_PTR SetWindowLongPtrA(HWND handle, int index, LONG_PTR value) {
  std::lock_guard<std::mutex> hold(Lock());
  Window* w = FindWindow(handle);
  if (!w || index != GWLP_USERDATA) return 0;
  LONG_PTR old = w->userData;
  w->userData = value;
  return old;
}

LONG_PTR GetWindowLongPtrA(HWND handle, int index) {
  std::lock_guard<std::mutex> hold(Lock());
  Window* w = FindWindow(handle);
  return w && index == GWLP_USERDATA ? w->userData : 0;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
  // One shared arrow; this layer never changes the pointer's shape.
  static char arrow;
  return name == IDC_ARROW ? reinterpret_cast<HCURSOR>(&arrow) : nullptr;
}
