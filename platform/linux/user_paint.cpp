// Invalidation and painting, timers, and the pump that delivers a view's input, ticks and paints.
#include <algorithm>

#include "platform/linux/gdi_objects.h"
#include "platform/linux/user_state.h"

using namespace orvo_user;

namespace {

// True for zero or negative width or height, so a rect clipped to nothing counts as empty.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// This is the bounding box, not an exact union: {0,0,10,10} and {20,20,30,30} give {0,0,30,30}.
RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

// A null rect invalidates the whole client area, and any rect is first clipped to it; in a 100 x
// 50 window {-10, 40, 30, 80} becomes {0, 40, 30, 50}. An area clipped to nothing still returns
// TRUE but marks nothing. The erase flag is ignored.
BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL) {
  std::lock_guard<std::mutex> hold(Lock());
  Window* w = FindWindow(handle);
  if (!w) return FALSE;
  RECT area{0, 0, w->Width(), w->Height()};
  if (rect) {
    area = RECT{std::max(rect->left, area.left), std::max(rect->top, area.top),
                std::min(rect->right, area.right), std::min(rect->bottom, area.bottom)};
  }
  if (Empty(area)) return TRUE;
  // Repeated calls grow one bounding box rather than keeping separate areas.
  w->invalidRect = w->invalid ? Union(w->invalidRect, area) : area;
  w->invalid = true;
  return TRUE;
}

BOOL GetUpdateRect(HWND handle, LPRECT rect, BOOL) {
  std::lock_guard<std::mutex> hold(Lock());
  Window* w = FindWindow(handle);
  if (!w) return FALSE;
  // A valid window reports a zero rect, and the return value says whether anything is pending.
  if (rect) *rect = w->invalid ? w->invalidRect : RECT{0, 0, 0, 0};
  return w->invalid ? TRUE : FALSE;
}

// The struct is zeroed first, so every failing path leaves a blank PAINTSTRUCT. A nested
// BeginPaint, or a window with no pixel buffer, is refused.
HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
  if (!paint) return nullptr;
  *paint = PAINTSTRUCT{};
  std::lock_guard<std::mutex> hold(Lock());
  Window* w = FindWindow(handle);
  if (!w || w->painting || w->pixels.empty()) return nullptr;
  paint->rcPaint = w->invalid ? w->invalidRect : RECT{0, 0, 0, 0};
  // Taking the paint area validates the window, so later invalidations start a fresh area.
  w->invalid = false;
  // The DC draws straight into the window's pixels; the stride equals the width in pixels.
  paint->hdc = OrvoCreateSurfaceDC(w->pixels.data(), w->Width(), w->Height(), w->Width());
  if (!paint->hdc) return nullptr;
  OrvoSetClipRect(paint->hdc, &paint->rcPaint);
  // Stays set until EndPaint, which refuses to run without it.
  w->painting = true;
  return paint->hdc;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  std::lock_guard<std::mutex> hold(Lock());
  Window* w = FindWindow(handle);
  if (!w || !w->painting) return FALSE;
  DeleteDC(paint->hdc);
  w->painting = false;
  // Only the painted area is presented, and only when it is non-empty, the window is visible and
  // the view's display is still there.
  if (!Empty(paint->rcPaint) && w->visible && !w->view->lost) w->view->backend->Present(*w, paint->rcPaint);
  return TRUE;
}

// WM_PAINT is sent synchronously, and only when the window is both invalid and visible; the lock
// is released before delivery.
BOOL UpdateWindow(HWND handle) {
  {
    std::lock_guard<std::mutex> hold(Lock());
    Window* w = FindWindow(handle);
    if (!w) return FALSE;
    if (!w->invalid || !w->visible) return TRUE;
  }
  Deliver(handle, WM_PAINT, 0, 0);
  return TRUE;
}

// Id 0 is refused, and an elapse of 0 is treated as 1 ms. The due time is on the view's backend
// clock. Reusing a window and id restarts that timer with the new interval and procedure instead
// of adding a second one.
UINT_PTR SetTimer(HWND handle, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  std::lock_guard<std::mutex> hold(Lock());
  Window* w = FindWindow(handle);
  if (!w || id == 0) return 0;
  uint32_t interval = std::max<UINT>(elapse, 1);
  uint64_t due = w->view->backend->NowMs() + interval;
  for (Timer& t : Timers()) {
    if (t.window == w && t.id == id) {
      t = Timer{w, id, interval, due, proc};
      return id;
    }
  }
  Timers().push_back(Timer{w, id, interval, due, proc});
  return id;
}

// A handle naming no live window matches nothing, so the call returns FALSE.
BOOL KillTimer(HWND handle, UINT_PTR id) {
  std::lock_guard<std::mutex> hold(Lock());
  Window* w = FindWindow(handle);
  auto& timers = Timers();
  auto it = std::find_if(timers.begin(), timers.end(),
                         [w, id](const Timer& t) { return w && t.window == w && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

namespace orvo_user {

namespace {

// Fires the earliest timer of the view due at or before limit; false when none is.
bool FireOneDue(View* view, uint64_t limit, uint64_t* firedAt) {
  // Picks, among timers of this view whose window belongs to the calling thread, the earliest one
  // due at or before limit; on equal due times the first in the table wins.
  HWND handle = nullptr;
  UINT_PTR id = 0;
  TIMERPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> hold(Lock());
    Timer* next = nullptr;
    for (Timer& t : Timers()) {
      if (t.window->view == view && t.window->owner == std::this_thread::get_id() && t.due <= limit &&
          (!next || t.due < next->due)) {
        next = &t;
      }
    }
    if (!next) return false;
    *firedAt = next->due;
    // A timer that fell behind fires once and then keeps its rhythm from now, as a late tick would.
    next->due += next->interval;
    // With interval 10, due 100 and limit 135, the due time becomes 110; on X11 it then moves to
    // 145. Headless timers keep 110 so AdvanceView can fire every step it passes.
    if (next->due <= limit && view->native->kind == ORVO_VIEW_X11) next->due = limit + next->interval;
    handle = next->window->handle;
    id = next->id;
    proc = next->proc;
  }
  if (proc) {
    // A timer procedure receives the due time as its time argument; without one the window gets
    // WM_TIMER with lParam 0. Both run without the lock.
    proc(handle, WM_TIMER, id, static_cast<DWORD>(*firedAt));
  } else {
    Deliver(handle, WM_TIMER, id, 0);
  }
  return true;
}

// Handles are gathered under the lock and painted after it is released. FindWindow skips a window
// destroyed by its own paint.
void PaintInvalid(View* view) {
  std::vector<HWND> pending;
  {
    std::lock_guard<std::mutex> hold(Lock());
    for (Window* w : view->windows) {
      if (w->invalid && w->visible && w->owner == std::this_thread::get_id()) pending.push_back(w->handle);
    }
  }
  for (HWND handle : pending) {
    Deliver(handle, WM_PAINT, 0, 0);
    // A procedure that does not paint still gets its area validated, so it is not asked again and again.
    std::lock_guard<std::mutex> hold(Lock());
    if (Window* w = FindWindow(handle)) w->invalid = false;
  }
}

// Returns -2 for a lost display and -1 when the view has no timers. An overdue timer gives 0, and
// waits are capped at 2^30 ms to fit an int.
int NextDue(View* view) {
  std::lock_guard<std::mutex> hold(Lock());
  if (view->lost) return -2;
  uint64_t now = view->backend->NowMs();
  int64_t best = -1;
  for (const Timer& t : Timers()) {
    if (t.window->view != view) continue;
    int64_t wait = t.due > now ? static_cast<int64_t>(t.due - now) : 0;
    if (best < 0 || wait < best) best = wait;
  }
  return static_cast<int>(std::min<int64_t>(best, 1 << 30));
}

// Can free the view, so the caller must not touch it afterwards.
void Leave(View* view) {
  std::lock_guard<std::mutex> hold(Lock());
  --view->pumping;
  ReleaseViewIfUnused(view);
}

}  // namespace

// Returns -1 for an unknown view or one owned by another thread, which gets -2 once its display is
// lost. Posted events replace polling the backend. The pumping count keeps the view alive while
// the lock is dropped to route input and fire timers.
int PumpView(OrvoNativeView* native, const std::vector<InputEvent>* posted) {
  std::vector<InputEvent> events;
  std::string why;
  bool lostNow = false;
  View* view = nullptr;
  {
    std::lock_guard<std::mutex> hold(Lock());
    view = FindView(native);
    if (!view) return -1;
    if (view->owner != std::this_thread::get_id()) return view->lost ? -2 : -1;
    ++view->pumping;
    if (posted) {
      events = *posted;
    } else if (!view->lost && !view->backend->Poll(events, &why)) {
      // A failed Poll marks the view lost; the Closed event added below has no target, so every
      // window of the view gets WM_CLOSE.
      view->lost = lostNow = true;
    }
  }
  if (lostNow) {
    std::fprintf(stderr, "TarvikOrvo editor window: %s; closing the editor window\n", why.c_str());
    InputEvent closed;
    closed.type = InputEvent::Closed;
    events.push_back(closed);
  }
  for (const InputEvent& e : events) RouteInput(view, e);
  int next = -2;
  if (!view->lost) {
    uint64_t now;
    {
      std::lock_guard<std::mutex> hold(Lock());
      // The timer phase measures against this single instant, so timers set during it wait for a
      // later pump.
      now = view->backend->NowMs();
    }
    uint64_t firedAt = 0;
    // Each timer fires at most once per pump; a slow procedure cannot keep the pump here forever.
    size_t budget;
    {
      std::lock_guard<std::mutex> hold(Lock());
      // Capped at the number of timers now, because a headless timer rescheduled to a time still
      // at or before now would otherwise be picked again and again.
      budget = Timers().size();
    }
    while (budget-- > 0 && FireOneDue(view, now, &firedAt)) {
    }
    PaintInvalid(view);
    next = NextDue(view);
  }
  Leave(view);
  return next;
}

// Sets the headless clock to each timer's due time while it fires, never moving it backwards
// because of the max with the current time. From clock 0, advancing 25 with a 10 ms timer due at
// 10 fires it at 10 and 20, stops with due 30 > 25, then leaves the clock at 25.
void AdvanceView(OrvoNativeView* native, uint64_t ms) {
  View* view = nullptr;
  uint64_t newNow = 0;
  {
    std::lock_guard<std::mutex> hold(Lock());
    view = FindView(native);
    if (!view || view->owner != std::this_thread::get_id()) return;
    ++view->pumping;
    newNow = view->backend->NowMs() + ms;
  }
  uint64_t firedAt = 0;
  while (true) {
    // The clock stands at each due time while its timer fires, so SetTimer inside a tick counts from it.
    uint64_t before;
    {
      std::lock_guard<std::mutex> hold(Lock());
      before = view->backend->NowMs();
      uint64_t earliest = newNow + 1;
      for (const Timer& t : Timers()) {
        if (t.window->view == view && t.due <= newNow) earliest = std::min(earliest, t.due);
      }
      if (earliest > newNow) break;
      SetHeadlessClock(view->backend.get(), std::max(before, earliest));
    }
    if (!FireOneDue(view, newNow, &firedAt)) break;
  }
  {
    std::lock_guard<std::mutex> hold(Lock());
    SetHeadlessClock(view->backend.get(), newNow);
  }
  PaintInvalid(view);
  Leave(view);
}

}  // namespace orvo_user

// The owned views are copied first, because pumping can free views and change the list. The
// smallest non-negative wait is returned, -1 when there is none; -2 results are not passed on.
int OrvoPumpWindowEvents() {
  std::vector<OrvoNativeView*> mine;
  {
    std::lock_guard<std::mutex> hold(Lock());
    for (View* v : Views()) {
      if (v->owner == std::this_thread::get_id()) mine.push_back(v->native);
    }
  }
  int next = -1;
  for (OrvoNativeView* native : mine) {
    int wait = PumpView(native, nullptr);
    if (wait >= 0 && (next < 0 || wait < next)) next = wait;
  }
  return next;
}
