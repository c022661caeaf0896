// What this project adds to the operating-system services it uses. On Windows the system does each of these
// itself (the loader maps the module's resources; the system owns its tables), so there the header declares
// only what module code calls and the Windows side is the system's own behaviour.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/win32_types.h"
#endif

// Resources: the Linux layer finds what was registered; on Windows FindResourceA reads the module's own
// resource section and registration does nothing.
// Adds (or replaces) the resource (module, id, type); bytes must outlive the registration.
void OrvoRegisterResource(HMODULE module, WORD id, LPCSTR type, const void* bytes, DWORD size);
// Removes every resource of module (at unload, or between tests).
void OrvoUnregisterResources(HMODULE module);

// This layer lives inside the module, so the module's unload step hands back the tables it made on first
// use: the window layer's (classes, windows, views, timers; the X client library), the GDI objects' (with
// the stock bitmap and font and the font libraries) and the registry's. Each part is freed only when
// nothing a caller made still uses it (a window or view, a context, bitmap or font, an open key) and is
// otherwise kept whole; TRUE when every part was freed. A later use starts each part afresh. Call it when
// no other thread is inside this layer. On Windows the system keeps its own tables: always TRUE.
BOOL OrvoReleasePlatformTables();
