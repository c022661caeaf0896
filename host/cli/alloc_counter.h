#pragma once
// Counts the heap allocations the module makes inside its process procedure. Linking this file replaces
// the program's allocation functions (operator new and its array form) with ones that count while armed
// and while the calling thread is inside the module's render (orvo_host::InModuleRender); the module's
// own operator new calls resolve to them as well, since it is loaded into this process.
#include <cstdint>

namespace OrvoCli {

void ArmAllocationCount(bool armed);
int64_t ModuleRenderAllocations();

}  // namespace OrvoCli
