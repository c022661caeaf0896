#include "aax/module_entry.h"

#include <atomic>

#include "aax/aax_module_state.h"
#include "editor/graphics_caches.h"
#include "platform/win32.h"
#include "resources/module_resources.h"

namespace {
std::atomic<HINSTANCE> moduleInstance{nullptr};
}

// Every notification records the handle; the editor takes its window class, window and images from it.
// Loading makes the pictures compiled into the module findable under the handle. Unloading releases the
// images, film strips and fonts that every editor of the process shared, withdraws the pictures before their
// bytes go away with the module, and hands back the tables the platform layer made on first use: once the
// module is unmapped nothing would refer to them any more. A module that still has live objects (the process
// is ending while a host holds some) keeps everything, so that nothing is freed under them.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  moduleInstance.store(instance);
  if (reason == kDllProcessAttach) RegisterModuleResources(instance);
  if (reason == kDllProcessDetach && AAX_LiveObjects().load() == 0) {
    ReleaseEditorCaches();
    UnregisterModuleResources(instance);
    OrvoReleasePlatformTables();
  }
  return TRUE;
}

HINSTANCE ModuleInstance() { return moduleInstance.load(); }
