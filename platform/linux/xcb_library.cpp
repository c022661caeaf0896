// Loads libxcb with dlopen and resolves the functions the X11 display uses.
#include "platform/linux/xcb_library.h"

#include <dlfcn.h>

#include <mutex>

namespace orvo_user {

namespace {

// out is assigned even when dlsym finds nothing; the false return is what reports it.
template <typename F>
bool Resolve(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
  return out != nullptr;
}

constinit std::mutex loadLock;
// Guarded by loadLock; the module's unload step clears them.
bool tried = false;
void* library = nullptr;
XcbLibrary* loaded = nullptr;
const char* failure = nullptr;

// Resolves every function the display uses (loadLock held).
void Load() {
  // Set before dlopen, so a failed load is not attempted again until ReleaseXcb clears it.
  tried = true;
  // RTLD_NOW binds the library's own symbols at open time, so problems appear here; RTLD_LOCAL
  // keeps them out of the global namespace.
  library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    failure = "the X client library (libxcb.so.1) cannot be loaded";
    return;
  }
  auto* x = new XcbLibrary();
  bool ok = true;
// Resolve comes before && ok, so every name is still looked up after an earlier one fails.
#define ORVO_XCB_RESOLVE(name) ok = Resolve(library, #name, x->name) && ok
  ORVO_XCB_RESOLVE(xcb_connect);
  ORVO_XCB_RESOLVE(xcb_disconnect);
  ORVO_XCB_RESOLVE(xcb_connection_has_error);
  ORVO_XCB_RESOLVE(xcb_get_setup);
  ORVO_XCB_RESOLVE(xcb_setup_roots_iterator);
  ORVO_XCB_RESOLVE(xcb_screen_next);
  ORVO_XCB_RESOLVE(xcb_screen_allowed_depths_iterator);
  ORVO_XCB_RESOLVE(xcb_depth_next);
  ORVO_XCB_RESOLVE(xcb_depth_visuals_iterator);
  ORVO_XCB_RESOLVE(xcb_setup_pixmap_formats);
  ORVO_XCB_RESOLVE(xcb_setup_pixmap_formats_length);
  ORVO_XCB_RESOLVE(xcb_generate_id);
  ORVO_XCB_RESOLVE(xcb_create_window_checked);
  ORVO_XCB_RESOLVE(xcb_destroy_window);
  ORVO_XCB_RESOLVE(xcb_map_window);
  ORVO_XCB_RESOLVE(xcb_request_check);
  ORVO_XCB_RESOLVE(xcb_flush);
  ORVO_XCB_RESOLVE(xcb_poll_for_event);
  ORVO_XCB_RESOLVE(xcb_get_geometry);
  ORVO_XCB_RESOLVE(xcb_get_geometry_reply);
  ORVO_XCB_RESOLVE(xcb_get_window_attributes);
  ORVO_XCB_RESOLVE(xcb_get_window_attributes_reply);
  ORVO_XCB_RESOLVE(xcb_translate_coordinates);
  ORVO_XCB_RESOLVE(xcb_translate_coordinates_reply);
  ORVO_XCB_RESOLVE(xcb_create_gc);
  ORVO_XCB_RESOLVE(xcb_free_gc);
  ORVO_XCB_RESOLVE(xcb_put_image);
  ORVO_XCB_RESOLVE(xcb_get_maximum_request_length);
  ORVO_XCB_RESOLVE(xcb_get_keyboard_mapping);
  ORVO_XCB_RESOLVE(xcb_get_keyboard_mapping_reply);
  ORVO_XCB_RESOLVE(xcb_get_keyboard_mapping_keysyms);
  ORVO_XCB_RESOLVE(xcb_get_keyboard_mapping_keysyms_length);
#undef ORVO_XCB_RESOLVE
  // On failure the handle stays open in library; ReleaseXcb closes it.
  if (!ok) {
    delete x;
    failure = "the X client library (libxcb.so.1) lacks functions this editor needs";
    return;
  }
  loaded = x;
}

}  // namespace

// The first call loads; later calls return the cached result. *why is written only on failure and
// only when why is not null.
const XcbLibrary* LoadXcb(const char** why) {
  std::lock_guard<std::mutex> hold(loadLock);
  if (!tried) Load();
  if (!loaded && why) *why = failure;
  return loaded;
}

// Resetting tried lets the next LoadXcb load the library again.
void ReleaseXcb() {
  std::lock_guard<std::mutex> hold(loadLock);
  delete loaded;
  loaded = nullptr;
  if (library) dlclose(library);
  library = nullptr;
  failure = nullptr;
  tried = false;
}

}  // namespace orvo_user
