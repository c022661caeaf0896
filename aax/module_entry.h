// The module's entry point and the instance handle it records. The operating system calls the entry point
// on loading, unloading and thread notifications; on Linux a load-time constructor of the module calls it.
#pragma once

#include "platform/win32.h"

constexpr DWORD kDllProcessDetach = 0;
constexpr DWORD kDllProcessAttach = 1;
constexpr DWORD kDllThreadAttach = 2;
constexpr DWORD kDllThreadDetach = 3;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// The handle the entry point recorded last; null before the module was entered.
HINSTANCE ModuleInstance();
