#include "tests/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "host/cli/heap_hook.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
std::atomic<int> allocationsBeforeFailure{-1};

void Count() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

// The replacements pair malloc with free; the compiler cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counted by the heap hook inside malloc, like every other allocation of the program.
void* operator new(std::size_t size) {
  if (allocationsBeforeFailure.load() == 0) throw std::bad_alloc();
  if (allocationsBeforeFailure.load() > 0) --allocationsBeforeFailure;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace orvo_test {

void StartCountingAllocations() {
  orvo_heap::SetAllocationHook(&Count);
  allocations = 0;
  counting = true;
}

int StopCountingAllocations() {
  counting = false;
  return allocations.load();
}

void FailAllocationsAfter(int succeeding) { allocationsBeforeFailure = succeeding; }

}  // namespace orvo_test
