/*
 * Lets hooks check that the base calls them with its lock held, and logs each call.
 */
#include "tests/framework/test_plug.h"

#include <thread>

bool TestPlug::LockFreeForOtherThreads() {
  bool acquired = false;
  std::thread other([&] {
    // The lock is tried from another thread because the owning thread can re-enter its own
    // critical section.
    acquired = TryEnterCriticalSection(&lock) != FALSE;
    if (acquired) LeaveCriticalSection(&lock);
  });
  other.join();
  return acquired;
}

void TestPlug::Record(const char* what, int32_t index, double value) {
  if (LockFreeForOtherThreads()) lockHeldInHooks = false;
  calls.push_back(std::string(what) + ":" + std::to_string(index) + ":" + std::to_string(value));
}
