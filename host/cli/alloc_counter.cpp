#include "host/cli/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "host/orvo_host.h"

namespace {
std::atomic<bool> armed{false};
std::atomic<int64_t> allocations{0};

void* Allocate(std::size_t size) {
  if (armed.load(std::memory_order_relaxed) && orvo_host::InModuleRender())
    allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

// The replacements pair malloc with free; the compiler cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace OrvoCli {

void ArmAllocationCount(bool on) { armed.store(on); }
int64_t ModuleRenderAllocations() { return allocations.load(); }

}  // namespace OrvoCli
