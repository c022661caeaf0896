// Built into the loadable binaries that carry the editor (the module, the LV2 interface) and nothing else:
// the Linux stand-in for the loader's call of the entry point. The binary's handle is the base address the
// dynamic loader mapped it at.
#include <dlfcn.h>

#include <initializer_list>

#include "aax/module_entry.h"

namespace {

HINSTANCE ThisModule() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ThisModule), &info) == 0) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
}

// The drawing libraries the module links (cairo, its pixel library, the font libraries) make one-time
// tables of their own that they never free. Unloaded with the module, they would lose those tables at
// every load and make them again at the next; the module keeps them loaded for the life of the process
// instead, as a program that linked them would. Libraries already loaded by the host are left as they are.
void PinDrawingLibraries() {
  for (const char* name : {"libcairo.so.2", "libpixman-1.so.0", "libfontconfig.so.1", "libfreetype.so.6"}) {
    if (void* handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
  }
}

__attribute__((constructor)) void OnModuleLoad() {
  PinDrawingLibraries();
  DllMain(ThisModule(), kDllProcessAttach, nullptr);
}
__attribute__((destructor)) void OnModuleUnload() { DllMain(ThisModule(), kDllProcessDetach, nullptr); }

}  // namespace
