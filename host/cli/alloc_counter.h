// Counts the heap allocations the module makes inside its process procedure: every allocation the heap
// hook sees (the malloc family, and operator new, whose replacement here takes its memory from malloc)
// while armed and while the calling thread is inside the module's render (orvo_host::InModuleRender).
// The module's own calls resolve to these functions as well, since it is loaded into this process.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvo_cli {

// On Windows the module takes its memory from the C runtime's DLL directly, past anything the host links
// in, so there the counter sees nothing and its checks are skipped.
#ifdef _WIN32
inline constexpr bool kAllocationCountAvailable = false;
#else
inline constexpr bool kAllocationCountAvailable = true;
#endif

void ArmAllocationCount(bool armed);
int64_t ModuleRenderAllocations();
// Makes one allocation of each kind on purpose (malloc, calloc, realloc, aligned_alloc, posix_memalign,
// new) and returns the kinds the counter missed; empty when it sees them all.
std::vector<std::string> AllocationKindsUnseen();

}  // namespace orvo_cli
