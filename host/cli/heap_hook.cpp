#include "host/cli/heap_hook.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace {
std::atomic<orvo_heap::AllocationHook> hook{nullptr};

// Unused where nothing is hooked (neither the GNU C library nor a sanitizer).
[[maybe_unused]] void Seen() {
  if (orvo_heap::AllocationHook h = hook.load(std::memory_order_relaxed)) h();
}
}  // namespace

namespace orvo_heap {
void SetAllocationHook(AllocationHook h) { hook.store(h); }
}  // namespace orvo_heap

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVO_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVO_SANITIZER_HEAP 1
#endif
#endif

#ifdef ORVO_SANITIZER_HEAP
#include <dlfcn.h>

// The sanitizer's allocator calls this on every allocation it makes for the program.
extern "C" void __sanitizer_malloc_hook(const volatile void*, size_t) { Seen(); }

// ThreadSanitizer's aligned allocations skip that callback: they are seen here on their way to the
// sanitizer's own functions (under AddressSanitizer, which does call it, they count twice).
namespace {
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" {
void* aligned_alloc(size_t alignment, size_t size) noexcept {
  Seen();
  static const auto next = Next<void* (*)(size_t, size_t)>("aligned_alloc");
  return next(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
  Seen();
  static const auto next = Next<int (*)(void**, size_t, size_t)>("posix_memalign");
  return next(out, alignment, size);
}
void* memalign(size_t alignment, size_t size) noexcept {
  Seen();
  static const auto next = Next<void* (*)(size_t, size_t)>("memalign");
  return next(alignment, size);
}
}
#elif defined(__GLIBC__)
// The C library's own entry points, which the replacements forward to; its free releases what they return.
extern "C" {
void* __libc_malloc(size_t size) noexcept;
void* __libc_calloc(size_t count, size_t size) noexcept;
void* __libc_realloc(void* old, size_t size) noexcept;
void* __libc_memalign(size_t alignment, size_t size) noexcept;
void* __libc_valloc(size_t size) noexcept;

void* malloc(size_t size) noexcept {
  Seen();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
  Seen();
  return __libc_calloc(count, size);
}
void* realloc(void* old, size_t size) noexcept {
  Seen();
  return __libc_realloc(old, size);
}
void* reallocarray(void* old, size_t count, size_t size) noexcept {
  Seen();
  if (size != 0 && count > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_realloc(old, count * size);
}
void* memalign(size_t alignment, size_t size) noexcept {
  Seen();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
  Seen();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
  Seen();
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(size_t size) noexcept {
  Seen();
  return __libc_valloc(size);
}
}
#endif
