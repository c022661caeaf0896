#include "host/cli/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "host/cli/heap_hook.h"
#include "host/orvo_host.h"

namespace {
std::atomic<bool> armed{false};
std::atomic<int64_t> allocations{0};
thread_local bool countEverything = false;  // the counter's self-check on this thread

void CountInRender() {
  if (armed.load(std::memory_order_relaxed) && (orvo_host::InModuleRender() || countEverything))
    allocations.fetch_add(1, std::memory_order_relaxed);
}

// malloc sees (and counts) these allocations; the operator new replacements only route them there.
void* Allocate(std::size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* volatile sink = nullptr;  // keeps the self-check's allocations from being optimised away
}  // namespace

// The replacements pair malloc with free; the compiler cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace orvo_cli {

void ArmAllocationCount(bool on) {
  if (on) orvo_heap::SetAllocationHook(&CountInRender);
  armed.store(on);
}

int64_t ModuleRenderAllocations() { return allocations.load(); }

std::vector<std::string> AllocationKindsUnseen() {
  const bool wasArmed = armed.load();
  ArmAllocationCount(true);
  countEverything = true;
  std::vector<std::string> unseen;
  auto check = [&](const char* kind, auto allocate, auto release) {
    const int64_t before = allocations.load();
    sink = allocate();
    if (allocations.load() == before) unseen.push_back(kind);
    release(sink);
  };
  auto release = [](void* p) { std::free(p); };
  check(
      "malloc", [] { return std::malloc(24); }, release);
  check(
      "calloc", [] { return std::calloc(3, 8); }, release);
  check(
      "realloc", [] { return std::realloc(nullptr, 24); }, release);
#ifndef _WIN32  // the Windows C runtime has neither
  check(
      "aligned_alloc", [] { return std::aligned_alloc(64, 64); }, release);
  check(
      "posix_memalign",
      [] {
        void* p = nullptr;
        return posix_memalign(&p, 64, 24) == 0 ? p : nullptr;
      },
      release);
#endif
  check(
      "new", [] { return static_cast<void*>(new int(1)); }, [](void* p) { delete static_cast<int*>(p); });
  countEverything = false;
  armed.store(wasArmed);
  return unseen;
}

}  // namespace orvo_cli
