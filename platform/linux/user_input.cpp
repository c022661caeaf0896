// Raw pointer and key input of a view turned into window messages, the same way for both backends: the
// window holding the capture gets the pointer wherever it is, presses of a class with CS_DBLCLKS become
// double clicks within the double-click time and distance, and a window the pointer leaves gets
// WM_MOUSELEAVE (after the release when a button was held).
#include <cstdio>
#include <cstdlib>

#include "platform/linux/user_state.h"

namespace orvo_user {

namespace {

constexpr uint64_t kDoubleClickMs = 500;  // the platform's default double-click time
constexpr int kDoubleClickSlop = 2;       // half of the default 4 x 4 pixel double-click rectangle

const UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
const UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
const UINT kDouble[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
const unsigned kButtonBit[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};

struct Message {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

bool Contains(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

Window* TopmostAt(View* view, int x, int y) {
  for (auto it = view->windows.rbegin(); it != view->windows.rend(); ++it) {
    if ((*it)->visible && Contains((*it)->rect, x, y)) return *it;
  }
  return nullptr;
}

Window* ByNativeId(View* view, uint32_t id) {
  for (Window* w : view->windows) {
    if (w->nativeId == id) return w;
  }
  return nullptr;
}

// The window a pointer event belongs to: the capture holder, else the window the display named, else the
// topmost window under the pointer.
Window* PointerTarget(View* view, const InputEvent& e) {
  if (Window* w = FindWindow(Input().capture); w && w->view == view) return w;
  if (e.target) return ByNativeId(view, e.target);
  return TopmostAt(view, e.x, e.y);
}

WPARAM KeyState(const View* view) {
  return view->buttons | (view->shift ? MK_SHIFT : 0u) | (view->control ? MK_CONTROL : 0u);
}

LPARAM ClientPoint(const Window* w, int x, int y) { return MAKELPARAM(x - w->rect.left, y - w->rect.top); }

// Updates pointer, modifier and cursor state from the event (lock held).
void Track(View* view, const InputEvent& e) {
  if (e.hasState) {
    view->shift = e.shift;
    view->control = e.control;
    view->alt = e.alt;
  }
  InputState& input = Input();
  if (e.type == InputEvent::Move || e.type == InputEvent::Press || e.type == InputEvent::Release ||
      e.type == InputEvent::Wheel) {
    view->pointer = POINT{e.x, e.y};
    view->pointerKnown = true;
    if (e.hasState) {
      input.cursor = POINT{e.screenX, e.screenY};
    } else {
      POINT origin = ViewOrigin(view);
      input.cursor = POINT{origin.x + e.x, origin.y + e.y};
    }
  }
  input.shift = view->shift;
  input.control = view->control;
  input.alt = view->alt;
  input.buttons = view->buttons;
}

void Leaving(View* view, std::vector<Message>& out) {
  if (!view->hover) return;
  if (view->buttons) {
    view->leavePending = true;
    return;
  }
  out.push_back(Message{view->hover->handle, WM_MOUSELEAVE, 0, 0});
  view->hover = nullptr;
  view->leavePending = false;
}

void Hovering(View* view, Window* w, std::vector<Message>& out) {
  if (view->hover == w) {
    view->leavePending = false;
    return;
  }
  if (view->hover && !view->buttons) {
    out.push_back(Message{view->hover->handle, WM_MOUSELEAVE, 0, 0});
  } else if (view->hover) {
    return;  // a drag keeps the window it started in until the release
  }
  view->hover = w;
  view->leavePending = false;
}

void Translate(View* view, const InputEvent& e, std::vector<Message>& out) {
  int b = e.button >= 0 && e.button < 3 ? e.button : 0;
  switch (e.type) {
    case InputEvent::Move: {
      Track(view, e);
      Window* w = PointerTarget(view, e);
      Window* under = e.target ? ByNativeId(view, e.target) : TopmostAt(view, e.x, e.y);
      if (under && Contains(under->rect, e.x, e.y)) {
        Hovering(view, under, out);
      } else {
        Leaving(view, out);
      }
      if (w) out.push_back(Message{w->handle, WM_MOUSEMOVE, KeyState(view), ClientPoint(w, e.x, e.y)});
      break;
    }
    case InputEvent::Press: {
      view->buttons |= kButtonBit[b];
      Track(view, e);
      Window* w = PointerTarget(view, e);
      if (!w) break;
      Hovering(view, w, out);
      bool dbl = (w->windowClass->info.style & CS_DBLCLKS) && !view->lastWasDouble &&
                 view->lastPressWindow == w && view->lastPressButton == b &&
                 e.time - view->lastPressTime <= kDoubleClickMs &&
                 std::abs(e.x - view->lastPressPoint.x) <= kDoubleClickSlop &&
                 std::abs(e.y - view->lastPressPoint.y) <= kDoubleClickSlop;
      view->lastWasDouble = dbl;
      view->lastPressWindow = w;
      view->lastPressButton = b;
      view->lastPressTime = e.time;
      view->lastPressPoint = POINT{e.x, e.y};
      out.push_back(
          Message{w->handle, dbl ? kDouble[b] : kDown[b], KeyState(view), ClientPoint(w, e.x, e.y)});
      break;
    }
    case InputEvent::Release: {
      view->buttons &= ~kButtonBit[b];
      Track(view, e);
      if (Window* w = PointerTarget(view, e)) {
        out.push_back(Message{w->handle, kUp[b], KeyState(view), ClientPoint(w, e.x, e.y)});
      }
      if (view->leavePending && !view->buttons) {
        Window* under = TopmostAt(view, e.x, e.y);
        if (under != view->hover) Leaving(view, out);
      }
      break;
    }
    case InputEvent::Wheel: {
      Track(view, e);
      Window* w = PointerTarget(view, e);
      if (!w) break;
      // The wheel message carries the pointer in screen coordinates.
      const POINT& c = Input().cursor;
      out.push_back(
          Message{w->handle, WM_MOUSEWHEEL, MAKEWPARAM(KeyState(view), e.delta), MAKELPARAM(c.x, c.y)});
      break;
    }
    case InputEvent::KeyDown:
    case InputEvent::KeyUp: {
      bool down = e.type == InputEvent::KeyDown;
      if (e.key == VK_SHIFT) view->shift = down;
      if (e.key == VK_CONTROL) view->control = down;
      if (e.key == VK_MENU) view->alt = down;
      Track(view, e);
      Window* w = FindWindow(Input().focus);
      if (!w || w->view != view) {
        w = e.target ? ByNativeId(view, e.target)
                     : (view->pointerKnown ? TopmostAt(view, view->pointer.x, view->pointer.y) : nullptr);
      }
      if (!w) break;
      // Repeat count 1; a release also has the previous-state and transition bits.
      LPARAM bits = down ? 1 : static_cast<LPARAM>(0xC0000001u);
      out.push_back(Message{w->handle, static_cast<UINT>(down ? WM_KEYDOWN : WM_KEYUP), e.key, bits});
      break;
    }
    case InputEvent::Leave:
      Leaving(view, out);
      break;
    case InputEvent::Expose:
    case InputEvent::Closed:
      break;
  }
}

}  // namespace

void RouteInput(View* view, const InputEvent& e) {
  if (e.type == InputEvent::Expose) {
    HWND handle = nullptr;
    {
      std::lock_guard<std::mutex> hold(Lock());
      if (Window* w = ByNativeId(view, e.target)) handle = w->handle;
    }
    if (handle) InvalidateRect(handle, &e.area, FALSE);
    return;
  }
  if (e.type == InputEvent::Closed) {
    // The display or the window went away: every window that was named (or all of them) closes.
    std::vector<HWND> closing;
    {
      std::lock_guard<std::mutex> hold(Lock());
      for (Window* w : view->windows) {
        if (!e.target || w->nativeId == e.target) closing.push_back(w->handle);
      }
    }
    if (e.target && !closing.empty()) {
      std::fprintf(stderr,
                   "TarvikOrvo editor window: the host's window went away; closing the editor window\n");
    }
    for (HWND handle : closing) Deliver(handle, WM_CLOSE, 0, 0);
    return;
  }
  std::vector<Message> messages;
  {
    std::lock_guard<std::mutex> hold(Lock());
    Translate(view, e, messages);
  }
  for (const Message& m : messages) Deliver(m.window, m.message, m.wParam, m.lParam);
}

}  // namespace orvo_user
