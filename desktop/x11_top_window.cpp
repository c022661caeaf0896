/*
 * Connects to an X display, creates a top-level window of a fixed size on the chosen screen, and
 * maps it. Before mapping, it sets the title twice (Latin-1 and UTF-8), the class, the size hints
 * and the close-button protocol. CloseRequested drains pending events without blocking and latches
 * closed_ and lost_, so later calls answer at once. The destructor destroys the window only while
 * the connection still works, and always disconnects.
 */
#include "desktop/x11_top_window.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace orvo_desktop {

namespace {

// A blocking round trip to the server; a failed request gives a null reply and so XCB_ATOM_NONE,
// and the reply is released with free.
uint32_t InternAtom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
  return reply ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
}

void SetProperty(xcb_connection_t* c, uint32_t window, uint32_t property, uint32_t type, int format,
                 uint32_t count, const void* data) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, static_cast<uint8_t>(format), count,
                      data);
}

}  // namespace

X11TopWindow::X11TopWindow(const std::string& displayName, const char* title, int width, int height)
    : displayName_(displayName) {
  const char* name = displayName.empty() ? std::getenv("DISPLAY") : displayName.c_str();
  if (name == nullptr || *name == '\0') {
    throw std::runtime_error("no X display to open the editor on: DISPLAY is not set");
  }
  int screenNumber = 0;
  connection_ = xcb_connect(name, &screenNumber);
  // xcb_connect returns a connection object even when it fails, so it is still disconnected here
  // before the throw.
  if (xcb_connection_has_error(connection_)) {
    xcb_disconnect(connection_);
    connection_ = nullptr;
    throw std::runtime_error(std::string("cannot open the X display '") + name + "' to show the editor");
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // The screen number comes from the display name, for example 1 for ":0.1"; the loop stops early
  // if the server lists fewer screens.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  const xcb_screen_t* screen = screens.data;

  window_ = xcb_generate_id(connection_);
  // Values follow the mask's bit order, the background pixel before the event mask; structure
  // notification is what delivers the DestroyNotify that CloseRequested watches for.
  const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0,
                    static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                    values);
  SetProperty(connection_, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
              static_cast<uint32_t>(std::strlen(title)), title);
  SetProperty(connection_, window_, InternAtom(connection_, "_NET_WM_NAME"),
              InternAtom(connection_, "UTF8_STRING"), 8, static_cast<uint32_t>(std::strlen(title)), title);
  // Two NUL-terminated strings, instance then class; sizeof counts the final terminator, so both
  // end in a NUL.
  const char wmClass[] = "orvo-host\0TarvikOrvo";
  SetProperty(connection_, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
  // The editor has one size: the same minimum and maximum keep window managers from resizing it.
  uint32_t hints[18] = {};
  // WM_SIZE_HINTS words: flags first, then minimum width and height at 5 and 6, maximum width and
  // height at 7 and 8.
  hints[0] = 16 | 32;  // program-specified minimum and maximum size
  hints[5] = hints[7] = static_cast<uint32_t>(width);
  hints[6] = hints[8] = static_cast<uint32_t>(height);
  SetProperty(connection_, window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
  // Ask to be told of the close button instead of losing the connection.
  deleteAtom_ = InternAtom(connection_, "WM_DELETE_WINDOW");
  SetProperty(connection_, window_, InternAtom(connection_, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1,
              &deleteAtom_);
  xcb_map_window(connection_, window_);
  xcb_flush(connection_);
}

X11TopWindow::~X11TopWindow() {
  if (connection_ == nullptr) return;
  if (!xcb_connection_has_error(connection_)) {
    xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
  }
  xcb_disconnect(connection_);
}

bool X11TopWindow::CloseRequested() {
  // Latched: once closed, no more events are read.
  if (closed_) return true;
  if (xcb_connection_has_error(connection_)) return closed_ = lost_ = true;
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    // The top bit marks events sent by another client, as window managers send client messages, so
    // it is masked off before comparing.
    const uint8_t type = event->response_type & 0x7F;
    if (type == XCB_CLIENT_MESSAGE) {
      const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
      // A close request is a 32-bit client message whose first word is the WM_DELETE_WINDOW atom.
      if (message->format == 32 && message->data.data32[0] == deleteAtom_) closed_ = true;
    } else if (type == XCB_DESTROY_NOTIFY) {
      closed_ = true;
    }
    std::free(event);
  }
  // Polling also returns null when the connection breaks, so the error is checked again after
  // draining.
  if (xcb_connection_has_error(connection_)) closed_ = lost_ = true;
  return closed_;
}

}  // namespace orvo_desktop
