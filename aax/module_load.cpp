// Built into the module only: the Linux stand-in for the loader's call of the entry point. The module's
// handle is the base address the dynamic loader mapped it at.
#include <dlfcn.h>

#include "aax/module_entry.h"

namespace {

HINSTANCE ThisModule() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ThisModule), &info) == 0) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
}

__attribute__((constructor)) void OnModuleLoad() { DllMain(ThisModule(), kDllProcessAttach, nullptr); }
__attribute__((destructor)) void OnModuleUnload() { DllMain(ThisModule(), kDllProcessDetach, nullptr); }

}  // namespace
