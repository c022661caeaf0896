#include "aax/module_entry.h"

#include <atomic>

#include "editor/graphics_caches.h"
#include "resources/module_resources.h"

namespace {
std::atomic<HINSTANCE> moduleInstance{nullptr};
}

// Every notification records the handle; the editor takes its window class, window and images from it.
// Loading makes the pictures compiled into the module findable under the handle. Unloading releases the
// images, film strips and fonts that every editor of the process shared, then withdraws the pictures
// before their bytes go away with the module.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  moduleInstance.store(instance);
  if (reason == kDllProcessAttach) RegisterModuleResources(instance);
  if (reason == kDllProcessDetach) {
    ReleaseEditorCaches();
    UnregisterModuleResources(instance);
  }
  return TRUE;
}

HINSTANCE ModuleInstance() { return moduleInstance.load(); }
