// Windows side of the project's additions: the loader has already mapped every resource of a module, and the
// system owns the tables of its window, GDI and registry services, so there is nothing to register or free.
#include "platform/orvo_platform.h"

void OrvoRegisterResource(HMODULE, WORD, LPCSTR, const void*, DWORD) {}
void OrvoUnregisterResources(HMODULE) {}
BOOL OrvoReleasePlatformTables() { return TRUE; }
