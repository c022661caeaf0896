// The unload step of the layer's once-only tables. The module's pictures are not among them: withdrawing
// the last one frees the resource table.
#include "platform/linux/gdi_objects.h"
#include "platform/linux/user_state.h"
#include "platform/win32.h"

BOOL OrvoReleasePlatformTables() {
  const bool windows = orvo_user::ReleaseWindowTables();
  const bool gdi = orvo_gdi::ReleaseGdiTables();
  const bool registry = OrvoReleaseRegistry();
  return windows && gdi && registry ? TRUE : FALSE;
}
