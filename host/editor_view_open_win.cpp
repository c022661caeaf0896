// Opening the view on Windows: the module's editor window opens as a child of a real window of the host's,
// and the host drives it through the system's messages. The headless view is a borderless top-level window
// that is never activated; its pixels are read back from the editor window's device context.
#include <windows.h>

#include <algorithm>

#include "host/editor_view.h"
#include "host/host_internal.h"

namespace orvo_host {
namespace {

constexpr char kHeadlessClass[] = "OrvoHostHeadlessView";
constexpr int32_t kPumpIdleMs = 10;

HWND Parent(void* context) { return static_cast<HWND>(context); }
HWND Editor(void* context) { return GetWindow(Parent(context), GW_CHILD); }

int32_t Pump(void* context) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return IsWindow(Parent(context)) ? kPumpIdleMs : -2;
}

LPARAM Point(int32_t x, int32_t y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

void MouseMove(void* context, int32_t x, int32_t y) {
  SendMessageA(Editor(context), WM_MOUSEMOVE, 0, Point(x, y));
}

void MouseButton(void* context, int32_t button, int32_t down, int32_t x, int32_t y) {
  static constexpr UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static constexpr UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static constexpr WPARAM kFlag[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
  if (button < 0 || button > 2) return;
  SendMessageA(Editor(context), down ? kDown[button] : kUp[button], down ? kFlag[button] : 0, Point(x, y));
}

void Wheel(void* context, int32_t x, int32_t y, int32_t delta) {
  POINT screen{x, y};  // the wheel message carries screen coordinates
  ClientToScreen(Editor(context), &screen);
  SendMessageA(Editor(context), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<int16_t>(delta))),
               Point(screen.x, screen.y));
}

void Key(void* context, uint32_t virtualKey, int32_t down) {
  SendMessageA(Editor(context), down ? WM_KEYDOWN : WM_KEYUP, virtualKey, down ? 1 : 0xC0000001);
}

void Leave(void* context) { SendMessageA(Editor(context), WM_MOUSELEAVE, 0, 0); }

// The editor's timer is the system's: time passes for real while the messages are delivered.
void Advance(void* context, uint32_t ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  do {
    Pump(context);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  } while (GetTickCount64() < end);
  UpdateWindow(Editor(context));
}

int32_t ReadPixels(void* context, uint32_t* out, int32_t width, int32_t height, int32_t stride) {
  HWND editor = Editor(context);
  RECT client{};
  if (editor == nullptr || !GetClientRect(editor, &client) || client.right != width ||
      client.bottom != height || stride < width)
    return 0;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(editor);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  int32_t read = 0;
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    read = BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY) ? 1 : 0;
    GdiFlush();
    for (int32_t y = 0; read && y < height; ++y) {
      const uint32_t* row = static_cast<const uint32_t*>(bits) + static_cast<size_t>(y) * width;
      std::copy(row, row + width, out + static_cast<size_t>(y) * stride);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(editor, screen);
  return read;
}

constexpr OrvoViewDriver kDriver{
    ORVO_VIEW_DRIVER_VERSION, Pump, MouseMove, MouseButton, Wheel, Key, Leave, Advance, ReadPixels};

HWND MakeHeadlessWindow(int width, int height) {
  static const ATOM registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kHeadlessClass;
    return RegisterClassA(&windowClass);
  }();
  if (registered == 0) return nullptr;
  // Shown at the screen's origin, so that the editor's window paints and keeps its pixels: Wine keeps none
  // for the parts of a window outside the screen. Never activated, no task bar entry.
  return CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kHeadlessClass, "", WS_POPUP | WS_VISIBLE, 0, 0,
                         width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

void EditorView::OpenHeadless() {
  RequireBinding();
  Close();
  HWND window = MakeHeadlessWindow(width_, height_);
  if (window == nullptr) throw HostError("no window for the headless view (is there a display?)");
  view_ = OrvoNativeView{};
  view_.kind = ORVO_VIEW_HEADLESS;  // the view owns its window
  view_.driverContext = window;
  OpenIn("a headless view");
}

void EditorView::OpenInX11Window(uint32_t, const std::string&) {
  throw HostError("X11 windows are not available on Windows");
}

void EditorView::OpenInWindow(void* window) {
  RequireBinding();
  Close();
  view_ = OrvoNativeView{};
  view_.driverContext = window;
  OpenIn("the window");
}

void EditorView::OpenIn(const char* what) {
  container_ = new HostViewContainer(view_.driverContext);
  binding_->SetViewContainer(container_);
  if (Editor(view_.driverContext) == nullptr) {
    Close();
    throw HostError(std::string("the editor did not open in ") + what);
  }
  view_.driver = &kDriver;
}

void EditorView::Close() {
  HWND parent = Parent(view_.driverContext);
  if (container_ != nullptr) {
    if (binding_ != nullptr) binding_->SetViewContainer(nullptr);
    container_->Release();
    container_ = nullptr;
  }
  if (view_.kind == ORVO_VIEW_HEADLESS && parent != nullptr) DestroyWindow(parent);
  view_ = OrvoNativeView{};
}

}  // namespace orvo_host
