// advapi32: opening registry keys, over an in-process registry that holds no key unless a test creates one.
#pragma once

#include "platform/win32_types.h"

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u)))

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_INVALID_HANDLE 6L

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, HKEY* result);
LONG RegCloseKey(HKEY key);

// For tests: create or remove a key path (backslash-separated, case-insensitive) below a root key, and read
// how many times RegOpenKeyA has been called in this process.
void OrvoRegistryCreateKey(HKEY root, LPCSTR path);
void OrvoRegistryDeleteKey(HKEY root, LPCSTR path);
long OrvoRegistryOpenCount();
// Part of OrvoReleasePlatformTables: drops every key (they live in the module) unless a key is still open,
// in which case it keeps everything and returns FALSE.
BOOL OrvoReleaseRegistry();
