/*
 * Shows the editor in a fixed-size Win32 frame window whose close button only raises a flag.
 * FrameProc swallows WM_CLOSE and marks the window with a property, which CloseRequested polls
 * along with whether the window still exists; only the destructor destroys the window, so the host
 * chooses when the editor goes.
 */
#include <windows.h>

#include "host/cli/cli_error.h"
#include "host/cli/editor_top_window.h"

namespace orvo_cli {
namespace {

constexpr char kClassName[] = "OrvoHostEditorFrame";
// Without WS_THICKFRAME or WS_MAXIMIZEBOX the frame cannot be resized, so it stays at the editor's
// size.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Closing asks the host to finish; the window itself goes when the host destroys it.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Returning 0 instead of passing WM_CLOSE on to DefWindowProcA keeps the window alive until the
  // destructor runs.
  if (message == WM_CLOSE) {
    SetPropA(window, "OrvoCloseRequested", reinterpret_cast<HANDLE>(1));
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

struct EditorTopWindow::Impl {
  HWND window = nullptr;
};

EditorTopWindow::EditorTopWindow(orvo_host::EditorView& view, const char* title) : impl_(new Impl) {
  // The class is registered once per process; a failed registration leaves 0, which gives a null
  // window and the error below.
  static const ATOM registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = FrameProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = kClassName;
    return RegisterClassA(&windowClass);
  }();
  RECT frame{0, 0, view.Width(), view.Height()};
  // Grows the rectangle from the editor's client size to the outer size that the caption and
  // border need.
  AdjustWindowRect(&frame, kStyle, FALSE);
  impl_->window = registered == 0
                      ? nullptr
                      : CreateWindowExA(0, kClassName, title, kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
  if (impl_->window == nullptr) throw ProcessingError("cannot open a window (is there a display?)");
  view.OpenInWindow(impl_->window);
  ShowWindow(impl_->window, SW_SHOWNORMAL);
  UpdateWindow(impl_->window);
}

EditorTopWindow::~EditorTopWindow() {
  RemovePropA(impl_->window, "OrvoCloseRequested");
  DestroyWindow(impl_->window);
}

// The system's display does not go away under a running program.
bool EditorTopWindow::DisplayLost() const { return false; }

bool EditorTopWindow::CloseRequested() {
  return !IsWindow(impl_->window) || GetPropA(impl_->window, "OrvoCloseRequested") != nullptr;
}

}  // namespace orvo_cli
