// Sees every heap allocation of the process: linking heap_hook.cpp puts the C allocation functions
// (malloc, calloc, realloc, reallocarray, aligned_alloc, posix_memalign, memalign, valloc) in front of the
// C library's, so code that never calls operator new, a loaded module included, is seen too. Under a
// sanitizer, whose allocator owns the heap, the hook rides on the sanitizer's allocation callback
// (__sanitizer_malloc_hook) instead.
// Replacements of operator new that take their memory from malloc are seen through it. Without a
// sanitizer and outside the GNU C library nothing is hooked, and a counter's self-check says so.
#pragma once

namespace orvo_heap {

// Called on the allocating thread for every allocation while set; it must not allocate. nullptr removes it.
using AllocationHook = void (*)();
void SetAllocationHook(AllocationHook hook);

}  // namespace orvo_heap
