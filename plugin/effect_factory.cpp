// The module-level factory. Hosts may create instances from several threads at once; one process-wide
// critical section keeps the constructions from overlapping.
#include "platform/win32.h"
#include "plugin/tarvik_orvo.h"

namespace {
INIT_ONCE factoryOnce = INIT_ONCE_STATIC_INIT;
CRITICAL_SECTION factorySection;

BOOL CALLBACK CreateFactorySection(PINIT_ONCE, PVOID, PVOID*) {
  InitializeCriticalSection(&factorySection);
  return TRUE;
}

// Deletes the section when the module unloads, if it was ever made.
struct FactorySectionRelease {
  ~FactorySectionRelease() {
    if (factoryOnce.Ptr != nullptr) DeleteCriticalSection(&factorySection);
  }
} factorySectionRelease;
}  // namespace

TarvikOrvo* CreateEffectExclusively(void (*finish)(TarvikOrvo& instance)) {
  InitOnceExecuteOnce(&factoryOnce, CreateFactorySection, nullptr, nullptr);
  EnterCriticalSection(&factorySection);
  TarvikOrvo* instance = nullptr;
  try {
    instance = new TarvikOrvo();
    if (finish != nullptr) finish(*instance);
  } catch (...) {
    if (instance != nullptr) instance->Release();
    LeaveCriticalSection(&factorySection);
    throw;
  }
  LeaveCriticalSection(&factorySection);
  return instance;
}

TarvikOrvo* CreateEffectWithoutEditor() { return CreateEffectExclusively(nullptr); }
