// The module-level factory. Hosts may create instances from several threads at once; one process-wide
// critical section keeps the constructions from overlapping.
#include "platform/once_lock.h"
#include "plugin/tarvik_orvo.h"

namespace {
constinit OnceLock factoryLock;

// Deletes the section when the module unloads, if it was ever made.
struct FactoryLockRelease {
  ~FactoryLockRelease() { factoryLock.Delete(); }
} factoryLockRelease;
}  // namespace

TarvikOrvo* CreateEffectExclusively(void (*finish)(TarvikOrvo& instance)) {
  OnceLockHold hold(factoryLock);
  TarvikOrvo* instance = new TarvikOrvo();
  try {
    if (finish != nullptr) finish(*instance);
  } catch (...) {
    instance->Release();
    throw;
  }
  return instance;
}

TarvikOrvo* CreateEffectWithoutEditor() { return CreateEffectExclusively(nullptr); }
