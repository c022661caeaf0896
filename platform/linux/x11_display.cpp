// The X11 display: the editor's windows are real X windows, children of the window the host gives. Each
// view has its own connection, so a display that fails takes only its own windows with it. Events are read
// without blocking when the host pumps; presenting puts the painted area of the window's pixels to the
// server in requests no larger than it accepts.
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>

#include "platform/linux/user_state.h"
#include "platform/linux/x11_keys.h"
#include "platform/linux/xcb_library.h"

namespace orvo_user {

namespace {

// A write to a connection whose server died raises SIGPIPE, which by default ends the process. Around our
// writes the signal is blocked on this thread and a SIGPIPE we caused is taken back, so the host's own
// handling of the signal stays as it was.
class QuietPipe {
 public:
  // Blocks SIGPIPE for this thread and keeps the earlier mask in old_. It also records whether a
  // SIGPIPE was already pending, so the destructor takes back only one that our own writes raised.
  QuietPipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  // A SIGPIPE that became pending inside the scope is taken with a zero-timeout sigtimedwait,
  // which does not wait. That has to happen before the old mask comes back, or unblocking would
  // deliver it. A signal that was pending beforehand is left for the host.
  ~QuietPipe() {
    sigset_t pending;
    sigpending(&pending);
    if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
      timespec zero{0, 0};
      sigtimedwait(&pipe_, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  // A copy would restore the mask a second time and could take back a signal that belongs to the
  // other copy.
  QuietPipe(const QuietPipe&) = delete;
  QuietPipe& operator=(const QuietPipe&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool wasPending_ = false;
};

// Set on each window this backend creates; STRUCTURE_NOTIFY is what brings the DestroyNotify that
// Translate turns into Closed.
constexpr uint32_t kEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                             XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                             XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_KEY_PRESS |
                             XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// Owns one connection per view and disconnects it when destroyed. Setup must succeed before any
// other method is used, because it fills root_, depth_, gc_, maxRequestBytes_ and the key map.
class X11Backend : public Backend {
 public:
  X11Backend(const XcbLibrary* x, xcb_connection_t* c, OrvoNativeView* native)
      : x_(x), c_(c), native_(native) {}
  // The GC is freed only while the connection is healthy, but disconnect always runs, so a failed
  // connection is still released.
  ~X11Backend() override {
    QuietPipe quiet;
    if (gc_ && !Lost()) x_->xcb_free_gc(c_, gc_);
    x_->xcb_disconnect(c_);
  }

  // Checks the parent and learns what presenting needs; false with *why on failure.
  bool Setup(std::string* why);

  // A steady clock, so changes to the wall clock never move it.
  uint64_t NowMs() override {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }
  bool ViewScreenRect(RECT* rect) override;
  bool CreateNative(Window& window, std::string* why) override;
  void DestroyNative(Window& window) override;
  void Present(Window& window, const RECT& area) override;
  bool Poll(std::vector<InputEvent>& events, std::string* why) override;

 private:
  // xcb keeps a connection in error once it fails, so callers check this before sending more
  // requests.
  bool Lost() const { return x_->xcb_connection_has_error(c_) != 0; }
  void LoadKeyboard();
  void Translate(const xcb_generic_event_t* event, std::vector<InputEvent>& events);

  const XcbLibrary* x_;
  xcb_connection_t* c_;
  OrvoNativeView* native_;
  xcb_window_t root_ = 0;
  uint8_t depth_ = 0;
  xcb_gcontext_t gc_ = 0;
  // The server's request limit converted to bytes.
  uint32_t maxRequestBytes_ = 0;
  int parentWidth_ = 0, parentHeight_ = 0;
  uint8_t minKeycode_ = 0;
  std::vector<uint32_t> keysyms_;  // the unshifted keysym of each keycode from minKeycode_
  // Maps each X window id to its Window. Entries are added by CreateNative and removed by
  // DestroyNative or a DestroyNotify, and events for ids not found here are dropped.
  std::map<uint32_t, Window*> windows_;
  // Reused between presents so that rows are not reallocated for each request.
  std::vector<uint32_t> staging_;
};

bool X11Backend::Setup(std::string* why) {
  QuietPipe quiet;
  xcb_window_t parent = native_->x11Window;
  xcb_generic_error_t* error = nullptr;
  xcb_get_geometry_reply_t* geometry =
      x_->xcb_get_geometry_reply(c_, x_->xcb_get_geometry(c_, parent), &error);
  std::free(error);
  // The attributes are asked for only when the geometry came back; they supply the visual that is
  // checked below.
  xcb_get_window_attributes_reply_t* attributes =
      geometry ? x_->xcb_get_window_attributes_reply(c_, x_->xcb_get_window_attributes(c_, parent), nullptr)
               : nullptr;
  // Either reply missing means the parent cannot be used; freeing a null reply does nothing.
  if (!geometry || !attributes) {
    std::free(geometry);
    std::free(attributes);
    char text[96];
    std::snprintf(text, sizeof text, "the host's window 0x%x does not exist on the X display", parent);
    *why = text;
    return false;
  }
  root_ = geometry->root;
  depth_ = geometry->depth;
  parentWidth_ = geometry->width;
  parentHeight_ = geometry->height;
  xcb_visualid_t visual = attributes->visual;
  std::free(geometry);
  std::free(attributes);

  // The window's pixels are 32-bit 0x00RRGGBB words; the server must take them as they are.
  const xcb_setup_t* setup = x_->xcb_get_setup(c_);
  // The pixel words sit little-endian in memory, so the server has to read the image least
  // significant byte first.
  bool pixelsFit = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  bool formatFits = false;
  // There must be a pixmap format of the parent's depth at 32 bits per pixel, so that each
  // uint32_t is exactly one pixel, for example depth 24 at 32 bpp.
  const xcb_format_t* formats = x_->xcb_setup_pixmap_formats(setup);
  for (int i = 0; i < x_->xcb_setup_pixmap_formats_length(setup); ++i) {
    if (formats[i].depth == depth_ && formats[i].bits_per_pixel == 32) formatFits = true;
  }
  bool visualFits = false;
  // Only the screen whose root is the parent's root is searched, looking for the parent's visual
  // with 0xFF0000/0xFF00/0xFF masks.
  for (auto s = x_->xcb_setup_roots_iterator(setup); s.rem; x_->xcb_screen_next(&s)) {
    if (s.data->root != root_) continue;
    for (auto d = x_->xcb_screen_allowed_depths_iterator(s.data); d.rem; x_->xcb_depth_next(&d)) {
      xcb_visualtype_t* v = x_->xcb_depth_visuals_iterator(d.data).data;
      for (int i = 0; i < d.data->visuals_len; ++i) {
        if (v[i].visual_id == visual && v[i].red_mask == 0xFF0000 && v[i].green_mask == 0xFF00 &&
            v[i].blue_mask == 0xFF) {
          visualFits = true;
        }
      }
    }
  }
  if (!pixelsFit || !formatFits || !visualFits) {
    *why = "the host's window uses a pixel format other than 24-bit true colour";
    return false;
  }
  // The GC is made on the parent. The children share its root and take its depth through
  // COPY_FROM_PARENT, so the same GC serves them.
  gc_ = x_->xcb_generate_id(c_);
  x_->xcb_create_gc(c_, gc_, parent, 0, nullptr);
  // The length comes in 4-byte units: 65535 units gives 262140 bytes.
  maxRequestBytes_ = x_->xcb_get_maximum_request_length(c_) * 4;
  LoadKeyboard();
  // These requests are unchecked, so a failure shows up only as a connection error, which is
  // tested once here.
  if (Lost()) {
    *why = "the X display connection failed while setting up";
    return false;
  }
  return true;
}

// Keeps column 0 of each keycode's row. For example, with keycodes 8 to 255 the count is 248; at 7
// keysyms per keycode the total is 1736, and keysyms_[k] is syms[k*7] for k from 0 to 247.
void X11Backend::LoadKeyboard() {
  const xcb_setup_t* setup = x_->xcb_get_setup(c_);
  minKeycode_ = setup->min_keycode;
  uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  xcb_get_keyboard_mapping_reply_t* map =
      x_->xcb_get_keyboard_mapping_reply(c_, x_->xcb_get_keyboard_mapping(c_, minKeycode_, count), nullptr);
  keysyms_.clear();
  // With no reply keysyms_ stays empty, and Translate then drops every key event.
  if (!map) return;
  const xcb_keysym_t* syms = x_->xcb_get_keyboard_mapping_keysyms(map);
  int per = map->keysyms_per_keycode;
  int total = x_->xcb_get_keyboard_mapping_keysyms_length(map);
  // Stops at the last complete row; a per of zero adds nothing.
  for (int k = 0; per > 0 && (k + 1) * per <= total; ++k) keysyms_.push_back(syms[k * per]);
  std::free(map);
}

// Only the origin is asked of the server, translated to root coordinates; the size is the one
// Setup recorded.
bool X11Backend::ViewScreenRect(RECT* rect) {
  QuietPipe quiet;
  xcb_translate_coordinates_reply_t* at = x_->xcb_translate_coordinates_reply(
      c_, x_->xcb_translate_coordinates(c_, native_->x11Window, root_, 0, 0), nullptr);
  // On failure *rect is left as it was.
  if (!at) return false;
  *rect = RECT{at->dst_x, at->dst_y, at->dst_x + parentWidth_, at->dst_y + parentHeight_};
  std::free(at);
  return true;
}

bool X11Backend::CreateNative(Window& window, std::string* why) {
  QuietPipe quiet;
  xcb_window_t id = x_->xcb_generate_id(c_);
  // No background: the server leaves exposed areas alone until the paint arrives, so nothing flashes.
  const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, kEvents};
  // A checked request, so a refusal is learned now. A zero width or height is raised to 1, because
  // X rejects empty windows.
  xcb_void_cookie_t cookie = x_->xcb_create_window_checked(
      c_, XCB_COPY_FROM_PARENT, id, native_->x11Window, static_cast<int16_t>(window.rect.left),
      static_cast<int16_t>(window.rect.top), static_cast<uint16_t>(std::max(1, window.Width())),
      static_cast<uint16_t>(std::max(1, window.Height())), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
  if (xcb_generic_error_t* error = x_->xcb_request_check(c_, cookie)) {
    char text[96];
    std::snprintf(text, sizeof text, "the X server refused to make the editor window (error %d)",
                  error->error_code);
    *why = text;
    std::free(error);
    return false;
  }
  if (Lost()) {
    *why = "the X display connection was lost";
    return false;
  }
  // The window is mapped only if it was created visible. The flush sends the requests now, since
  // nothing else flushes until the next write.
  if (window.visible) x_->xcb_map_window(c_, id);
  x_->xcb_flush(c_);
  window.nativeId = id;
  // The window is registered only after the server accepted it, so Translate never finds a
  // half-made window.
  windows_[id] = &window;
  return true;
}

void X11Backend::DestroyNative(Window& window) {
  // The entry goes first, whatever happens next, so no later event is routed to a Window that is
  // about to be freed.
  windows_.erase(window.nativeId);
  if (Lost()) return;
  QuietPipe quiet;
  x_->xcb_destroy_window(c_, window.nativeId);
  x_->xcb_flush(c_);
}

// Copies the area's rows out of window.pixels, whose stride is the window width, and sends them in
// as few requests as the limit allows. With a limit of 262140 bytes and an area 500 wide, rowBytes
// is 2000 and (262140-24)/2000 gives 131 rows per request, so 300 rows go as 131, 131 and 38.
void X11Backend::Present(Window& window, const RECT& area) {
  if (Lost() || !window.nativeId) return;
  QuietPipe quiet;
  int width = area.right - area.left;
  size_t rowBytes = static_cast<size_t>(width) * 4;
  // Each request carries a 24-byte header besides the rows.
  int rowsPerRequest = std::max<int>(1, static_cast<int>((maxRequestBytes_ - 24) / rowBytes));
  for (int top = area.top; top < area.bottom; top += rowsPerRequest) {
    int rows = std::min(rowsPerRequest, static_cast<int>(area.bottom) - top);
    staging_.resize(static_cast<size_t>(width) * rows);
    for (int r = 0; r < rows; ++r) {
      // The source is row top+r of the window, starting at column area.left.
      const uint32_t* src = window.pixels.data() + static_cast<size_t>(top + r) * window.Width() + area.left;
      std::copy(src, src + width, staging_.begin() + static_cast<ptrdiff_t>(r) * width);
    }
    // A 32-bit parent reads the top byte as opacity.
    if (depth_ == 32) {
      // At depth 24 the top byte is ignored, so it is filled only for 32.
      for (uint32_t& p : staging_) p |= 0xFF000000u;
    }
    x_->xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window.nativeId, gc_, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(rows), static_cast<int16_t>(area.left), static_cast<int16_t>(top),
                      0, depth_, static_cast<uint32_t>(rowBytes * rows),
                      reinterpret_cast<const uint8_t*>(staging_.data()));
  }
  // One flush after every chunk has been queued.
  x_->xcb_flush(c_);
}

// Takes every queued event without blocking before translating any, so that a release can look at
// the event that follows it.
bool X11Backend::Poll(std::vector<InputEvent>& events, std::string* why) {
  std::vector<xcb_generic_event_t*> raw;
  while (xcb_generic_event_t* event = x_->xcb_poll_for_event(c_)) raw.push_back(event);
  for (size_t i = 0; i < raw.size(); ++i) {
    // The high bit marks events sent with SendEvent; masking it treats them like the server's own.
    uint8_t type = raw[i]->response_type & 0x7F;
    // Auto-repeat arrives as a release and a press at the same moment; the platform repeats presses only.
    if (type == XCB_KEY_RELEASE && i + 1 < raw.size() &&
        (raw[i + 1]->response_type & 0x7F) == XCB_KEY_PRESS) {
      auto* up = reinterpret_cast<xcb_key_release_event_t*>(raw[i]);
      auto* down = reinterpret_cast<xcb_key_press_event_t*>(raw[i + 1]);
      // Only the release is skipped, and the press is translated on the next pass. A held key
      // therefore gives repeated KeyDowns with no KeyUp between them.
      if (up->detail == down->detail && up->time == down->time) continue;
    }
    Translate(raw[i], events);
  }
  // Freed only after the loop, because raw[i + 1] is read while handling raw[i].
  for (xcb_generic_event_t* event : raw) std::free(event);
  // Events read before the loss are still passed on, and then the failure is reported.
  if (Lost()) {
    *why = "the X display connection was lost";
    return false;
  }
  return true;
}

// Turns one X event into at most one InputEvent; events for windows outside windows_ produce
// nothing.
void X11Backend::Translate(const xcb_generic_event_t* event, std::vector<InputEvent>& events) {
  auto find = [this](xcb_window_t id) -> Window* {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second;
  };
  InputEvent e;
  switch (event->response_type & 0x7F) {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY: {
      // The three events share one layout.
      auto* b = reinterpret_cast<const xcb_button_press_event_t*>(event);
      Window* w = find(b->event);
      if (!w) return;
      bool press = (event->response_type & 0x7F) == XCB_BUTTON_PRESS;
      if ((event->response_type & 0x7F) == XCB_MOTION_NOTIFY) {
        e.type = InputEvent::Move;
      } else if (b->detail == 4 || b->detail == 5) {
        if (!press) return;  // a notch is one press and release; the press carries it
        e.type = InputEvent::Wheel;
        e.delta = b->detail == 4 ? WHEEL_DELTA : -WHEEL_DELTA;
      } else if (b->detail >= 1 && b->detail <= 3) {
        e.type = press ? InputEvent::Press : InputEvent::Release;
        e.button = b->detail == 1   ? ORVO_BUTTON_LEFT
                   : b->detail == 2 ? ORVO_BUTTON_MIDDLE
                                    : ORVO_BUTTON_RIGHT;
      } else {
        return;
      }
      e.target = b->event;
      // event_x is relative to the X window. Adding rect.left gives view coordinates, so a window
      // at left 10 with event_x 5 yields x 15.
      e.x = w->rect.left + b->event_x;
      e.y = w->rect.top + b->event_y;
      e.time = b->time;
      e.hasState = true;
      e.shift = b->state & XCB_MOD_MASK_SHIFT;
      e.control = b->state & XCB_MOD_MASK_CONTROL;
      // Mod1 is read as Alt.
      e.alt = b->state & XCB_MOD_MASK_1;
      e.screenX = b->root_x;
      e.screenY = b->root_y;
      break;
    }
    case XCB_LEAVE_NOTIFY: {
      auto* l = reinterpret_cast<const xcb_leave_notify_event_t*>(event);
      // Leaving for a child, or the crossings a grab makes, are not the pointer leaving.
      if (!find(l->event) || l->mode != XCB_NOTIFY_MODE_NORMAL || l->detail == XCB_NOTIFY_DETAIL_INFERIOR)
        return;
      e.type = InputEvent::Leave;
      e.target = l->event;
      break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
      auto* k = reinterpret_cast<const xcb_key_press_event_t*>(event);
      // The keycode must fall inside the loaded map, so an empty map drops all keys.
      if (!find(k->event) || k->detail < minKeycode_ ||
          k->detail - minKeycode_ >= static_cast<int>(keysyms_.size()))
        return;
      // The unshifted column ignores modifiers, so a and Shift+a give the same key.
      e.key = VirtualKeyFromKeysym(keysyms_[k->detail - minKeycode_]);
      if (!e.key) return;
      e.type = (event->response_type & 0x7F) == XCB_KEY_PRESS ? InputEvent::KeyDown : InputEvent::KeyUp;
      e.target = k->event;
      e.time = k->time;
      break;
    }
    case XCB_EXPOSE: {
      auto* x = reinterpret_cast<const xcb_expose_event_t*>(event);
      if (!find(x->window)) return;
      e.type = InputEvent::Expose;
      e.target = x->window;
      // Unlike pointer events, the area stays in the window's own coordinates.
      e.area = RECT{x->x, x->y, x->x + x->width, x->y + x->height};
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      // Someone else destroyed the window (the host's window went, taking ours with it).
      auto* d = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
      Window* w = find(d->window);
      if (!w) return;
      // With nativeId at 0, Present returns early, and the window's entry is gone, so later events
      // for it are ignored. The Window itself stays until the Closed event is handled.
      w->nativeId = 0;
      windows_.erase(d->window);
      e.type = InputEvent::Closed;
      e.target = d->window;
      break;
    }
    case XCB_MAPPING_NOTIFY:
      // Reloading the key map keeps keysyms_ in step with keyboard changes.
      LoadKeyboard();
      return;
    default:
      return;  // errors of requests on windows already gone, and events this layer does not use
  }
  events.push_back(e);
}

// The driver's pump entry. Its context is the native view, which CreateWindowExA sets as
// driverContext.
int32_t Pump(void* context) { return PumpView(static_cast<OrvoNativeView*>(context), nullptr); }

}  // namespace

// Loads libxcb, connects and runs Setup. If any step fails, *why says which, and a backend that
// was already built is destroyed, which disconnects it.
std::unique_ptr<Backend> MakeX11Backend(OrvoNativeView* native, std::string* why) {
  const char* failure = nullptr;
  const XcbLibrary* x = LoadXcb(&failure);
  if (!x) {
    *why = failure;
    return nullptr;
  }
  const char* name = native->x11Display;
  // A null name makes xcb_connect use DISPLAY. Checking it first gives a clearer message and keeps
  // a null out of the text below.
  if (!name && (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))) {
    *why = "no X display to open the editor on (DISPLAY is not set)";
    return nullptr;
  }
  xcb_connection_t* c = nullptr;
  {
    QuietPipe quiet;
    c = x->xcb_connect(name, nullptr);
  }
  // xcb_connect returns a connection object even when it fails, flagged with an error, so it still
  // has to be disconnected.
  if (x->xcb_connection_has_error(c)) {
    x->xcb_disconnect(c);
    *why = std::string("cannot connect to the X display \"") + (name ? name : std::getenv("DISPLAY")) + "\"";
    return nullptr;
  }
  auto backend = std::make_unique<X11Backend>(x, c, native);
  if (!backend->Setup(why)) return nullptr;
  return backend;
}

// One table, built once on the first call, serves every X11 view for the rest of the process.
const OrvoViewDriver* X11Driver() {
  // Input, clock and pixels belong to the X server; only pumping is the host's part.
  static const OrvoViewDriver driver{
      ORVO_VIEW_DRIVER_VERSION,
      Pump,
      [](void*, int32_t, int32_t) {},
      [](void*, int32_t, int32_t, int32_t, int32_t) {},
      [](void*, int32_t, int32_t, int32_t) {},
      [](void*, uint32_t, int32_t) {},
      [](void*) {},
      [](void*, uint32_t) {},
      [](void*, uint32_t*, int32_t, int32_t, int32_t) -> int32_t { return 0; }};
  return &driver;
}

}  // namespace orvo_user
