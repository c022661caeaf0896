// kernel32 module resources: lookup by integer id and type name. The module registers the resources compiled
// into it when it is loaded (tests register their own); the bytes stay owned by the registrant and are only
// read.
#pragma once

#include "platform/orvo_platform.h"
#include "platform/win32_types.h"

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
