// Critical sections over recursive POSIX mutexes, and one-time initialisation over one process-wide mutex.
#include <pthread.h>

#include <atomic>
#include <new>

#include "platform/win32_kernel.h"

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::opaque));

static pthread_mutex_t* MutexOf(LPCRITICAL_SECTION section) {
  return std::launder(reinterpret_cast<pthread_mutex_t*>(section->opaque));
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  // A real-time audio thread waiting for a section held by an interface thread lends it its priority, so
  // the holder is not left behind ordinary work (or a CPU quota) while the audio thread waits.
  pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
  pthread_mutex_init(new (section->opaque) pthread_mutex_t, &attr);
  pthread_mutexattr_destroy(&attr);
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_destroy(MutexOf(section)); }

void EnterCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_lock(MutexOf(section)); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  return pthread_mutex_trylock(MutexOf(section)) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_unlock(MutexOf(section)); }

namespace {
pthread_mutex_t onceMutex = PTHREAD_MUTEX_INITIALIZER;
// Ptr holds this marker once the callback has succeeded.
char doneMarker;
}  // namespace

void InitOnceInitialize(PINIT_ONCE initOnce) {
  std::atomic_ref<void*>(initOnce->Ptr).store(nullptr, std::memory_order_release);
}

BOOL InitOnceExecuteOnce(PINIT_ONCE initOnce, PINIT_ONCE_FN initFn, PVOID parameter, LPVOID* context) {
  std::atomic_ref<void*> state(initOnce->Ptr);
  if (state.load(std::memory_order_acquire) == &doneMarker) return TRUE;
  pthread_mutex_lock(&onceMutex);
  BOOL ok = TRUE;
  if (state.load(std::memory_order_relaxed) != &doneMarker) {
    ok = initFn(initOnce, parameter, context);
    if (ok) state.store(&doneMarker, std::memory_order_release);
  }
  pthread_mutex_unlock(&onceMutex);
  return ok;
}
