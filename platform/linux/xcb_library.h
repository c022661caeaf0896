// The X client library, loaded on first use with dlopen so that nothing links against it: the module and
// the headless tests run on machines without X, and only opening an X11 window needs it.
//
// xcb rather than Xlib: xcb reports a failed request to the caller that made it (a checked request or a
// reply with an error) instead of through a process-wide error handler, and a lost connection only marks
// the connection as failed, where Xlib's default I/O error handler ends the whole process; a plug-in must
// never take its host down that way.
#pragma once

#include <xcb/xcb.h>

namespace orvo_user {

struct XcbLibrary {
#define ORVO_XCB_FUNCTION(name) decltype(&::name) name = nullptr
  ORVO_XCB_FUNCTION(xcb_connect);
  ORVO_XCB_FUNCTION(xcb_disconnect);
  ORVO_XCB_FUNCTION(xcb_connection_has_error);
  ORVO_XCB_FUNCTION(xcb_get_setup);
  ORVO_XCB_FUNCTION(xcb_setup_roots_iterator);
  ORVO_XCB_FUNCTION(xcb_screen_next);
  ORVO_XCB_FUNCTION(xcb_screen_allowed_depths_iterator);
  ORVO_XCB_FUNCTION(xcb_depth_next);
  ORVO_XCB_FUNCTION(xcb_depth_visuals_iterator);
  ORVO_XCB_FUNCTION(xcb_setup_pixmap_formats);
  ORVO_XCB_FUNCTION(xcb_setup_pixmap_formats_length);
  ORVO_XCB_FUNCTION(xcb_generate_id);
  ORVO_XCB_FUNCTION(xcb_create_window_checked);
  ORVO_XCB_FUNCTION(xcb_destroy_window);
  ORVO_XCB_FUNCTION(xcb_map_window);
  ORVO_XCB_FUNCTION(xcb_request_check);
  ORVO_XCB_FUNCTION(xcb_flush);
  ORVO_XCB_FUNCTION(xcb_poll_for_event);
  ORVO_XCB_FUNCTION(xcb_get_geometry);
  ORVO_XCB_FUNCTION(xcb_get_geometry_reply);
  ORVO_XCB_FUNCTION(xcb_get_window_attributes);
  ORVO_XCB_FUNCTION(xcb_get_window_attributes_reply);
  ORVO_XCB_FUNCTION(xcb_translate_coordinates);
  ORVO_XCB_FUNCTION(xcb_translate_coordinates_reply);
  ORVO_XCB_FUNCTION(xcb_create_gc);
  ORVO_XCB_FUNCTION(xcb_free_gc);
  ORVO_XCB_FUNCTION(xcb_put_image);
  ORVO_XCB_FUNCTION(xcb_get_maximum_request_length);
  ORVO_XCB_FUNCTION(xcb_get_keyboard_mapping);
  ORVO_XCB_FUNCTION(xcb_get_keyboard_mapping_reply);
  ORVO_XCB_FUNCTION(xcb_get_keyboard_mapping_keysyms);
  ORVO_XCB_FUNCTION(xcb_get_keyboard_mapping_keysyms_length);
#undef ORVO_XCB_FUNCTION
};

// The library, loaded on first use and kept until ReleaseXcb; null (with *why set) when it cannot be loaded.
// A failed load is not retried before then.
const XcbLibrary* LoadXcb(const char** why);
// The unload step: closes the library again. Only once no X11 view is left, since every connection holds
// functions of it.
void ReleaseXcb();

}  // namespace orvo_user
