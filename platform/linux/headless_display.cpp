// The headless display: a view that exists only in this process. Its clock moves only when the host steps
// it, its input is what the host posts, and what windows present stays in their pixel buffers, from which
// the host reads the view's picture. Everything is deterministic, so tests can drive an editor exactly.
#include <algorithm>

#include "platform/linux/user_state.h"

namespace orvo_user {

namespace {

// Stands in for a native display: its clock returns only the time last given through
// SetHeadlessClock (0 until then), native windows need no creation or teardown, and polling yields
// no events.
class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(OrvoNativeView* native) : native_(native) {}
  uint64_t NowMs() override { return now_; }
  void SetNow(uint64_t now) { now_ = now; }
  // The view's screen rect is the native view's screen position plus its size, and it is always
  // available.
  bool ViewScreenRect(RECT* rect) override {
    *rect = RECT{native_->screenX, native_->screenY, native_->screenX + native_->width,
                 native_->screenY + native_->height};
    return true;
  }
  bool CreateNative(Window&, std::string*) override { return true; }
  void DestroyNative(Window&) override {}
  void Present(Window&, const RECT&) override {}  // the window's pixels are the presented picture
  // Input does not come through polling; Post hands PumpView an event list of its own.
  bool Poll(std::vector<InputEvent>&, std::string*) override { return true; }

 private:
  OrvoNativeView* native_;
  uint64_t now_ = 0;
};

OrvoNativeView* Native(void* context) { return static_cast<OrvoNativeView*>(context); }

// Stamps the event with the view's current clock under the lock, then releases the lock before
// pumping; an event for a native view with no live View is dropped.
void Post(void* context, InputEvent e) {
  {
    std::lock_guard<std::mutex> hold(Lock());
    View* view = FindView(Native(context));
    if (!view) return;
    e.time = view->backend->NowMs();
  }
  std::vector<InputEvent> events{e};
  PumpView(Native(context), &events);
}

int32_t Pump(void* context) { return PumpView(Native(context), nullptr); }

void MouseMove(void* context, int32_t x, int32_t y) {
  InputEvent e;
  e.type = InputEvent::Move;
  e.x = x;
  e.y = y;
  Post(context, e);
}

void MouseButton(void* context, int32_t button, int32_t down, int32_t x, int32_t y) {
  // Button codes outside ORVO_BUTTON_LEFT to ORVO_BUTTON_MIDDLE are dropped without posting
  // anything.
  if (button < ORVO_BUTTON_LEFT || button > ORVO_BUTTON_MIDDLE) return;
  InputEvent e;
  e.type = down ? InputEvent::Press : InputEvent::Release;
  e.button = button;
  e.x = x;
  e.y = y;
  Post(context, e);
}

void Wheel(void* context, int32_t x, int32_t y, int32_t delta) {
  InputEvent e;
  e.type = InputEvent::Wheel;
  e.x = x;
  e.y = y;
  e.delta = delta;
  Post(context, e);
}

void Key(void* context, uint32_t key, int32_t down) {
  InputEvent e;
  e.type = down ? InputEvent::KeyDown : InputEvent::KeyUp;
  e.key = key;
  Post(context, e);
}

void Leave(void* context) {
  InputEvent e;
  e.type = InputEvent::Leave;
  Post(context, e);
}

void Advance(void* context, uint32_t ms) { AdvanceView(Native(context), ms); }

// Returns 0 unless out is non-null, the size matches the native view exactly and stride is at
// least width. Clears every row to 0, then copies each visible window clipped to the view, in list
// order, so a later window covers an earlier one.
int32_t ReadPixels(void* context, uint32_t* out, int32_t width, int32_t height, int32_t stride) {
  OrvoNativeView* native = Native(context);
  std::lock_guard<std::mutex> hold(Lock());
  View* view = FindView(native);
  if (!view || !out || width != native->width || height != native->height || stride < width) return 0;
  for (int y = 0; y < height; ++y) std::fill_n(out + static_cast<ptrdiff_t>(y) * stride, width, 0u);
  for (const Window* w : view->windows) {
    if (!w->visible) continue;
    // For a window at left -10, left clamps to 0 and copying starts 10 pixels into the window's
    // row.
    int left = std::max(0, static_cast<int>(w->rect.left));
    int top = std::max(0, static_cast<int>(w->rect.top));
    int right = std::min(width, static_cast<int>(w->rect.right));
    int bottom = std::min(height, static_cast<int>(w->rect.bottom));
    for (int y = top; y < bottom; ++y) {
      // Window pixels are tightly packed: row y of the view is window row y - rect.top, Width()
      // pixels per row.
      const uint32_t* src = w->pixels.data() + static_cast<ptrdiff_t>(y - w->rect.top) * w->Width();
      std::copy(src + (left - w->rect.left), src + (right - w->rect.left),
                out + static_cast<ptrdiff_t>(y) * stride + left);
    }
  }
  return 1;
}

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend(OrvoNativeView* native) {
  return std::make_unique<HeadlessBackend>(native);
}

void SetHeadlessClock(Backend* backend, uint64_t now) {
  // A backend that is not headless is left untouched.
  if (auto* headless = dynamic_cast<HeadlessBackend*>(backend)) headless->SetNow(now);
}

const OrvoViewDriver* HeadlessDriver() {
  static const OrvoViewDriver driver{
      ORVO_VIEW_DRIVER_VERSION, Pump, MouseMove, MouseButton, Wheel, Key, Leave, Advance, ReadPixels};
  return &driver;
}

}  // namespace orvo_user
