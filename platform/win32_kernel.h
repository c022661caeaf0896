// kernel32: critical sections (recursive, like the real ones) and one-time initialisation.
#pragma once

#include "platform/orvo_platform.h"
#include "platform/win32_types.h"

// Opaque storage large enough for the implementation's recursive mutex.
struct CRITICAL_SECTION {
  alignas(8) unsigned char opaque[64];
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);

// One-time initialisation: the callback runs once however many threads arrive together; a callback
// that returns FALSE leaves the object uninitialised so that a later call tries again. InitOnceInitialize
// makes an object uninitialised again, as INIT_ONCE_STATIC_INIT does.
struct INIT_ONCE {
  void* Ptr;
};
typedef INIT_ONCE* PINIT_ONCE;
#define INIT_ONCE_STATIC_INIT \
  { nullptr }
typedef BOOL(CALLBACK* PINIT_ONCE_FN)(PINIT_ONCE initOnce, PVOID parameter, PVOID* context);

void InitOnceInitialize(PINIT_ONCE initOnce);
BOOL InitOnceExecuteOnce(PINIT_ONCE initOnce, PINIT_ONCE_FN initFn, PVOID parameter, LPVOID* context);
