#include "aax/module_entry.h"

#include <atomic>

#include "resources/module_resources.h"

namespace {
std::atomic<HINSTANCE> moduleInstance{nullptr};
}

// Every notification records the handle; the editor takes its window class, window and images from it.
// Loading makes the pictures compiled into the module findable under the handle, unloading withdraws them
// before their bytes go away with the module.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  moduleInstance.store(instance);
  if (reason == kDllProcessAttach) RegisterModuleResources(instance);
  if (reason == kDllProcessDetach) UnregisterModuleResources(instance);
  return TRUE;
}

HINSTANCE ModuleInstance() { return moduleInstance.load(); }
