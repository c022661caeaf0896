#include "aax/module_entry.h"

#include <atomic>

#include "editor/graphics_caches.h"

namespace {
std::atomic<HINSTANCE> moduleInstance{nullptr};
}

// Every notification records the handle; the editor takes its window class, window and images from it.
// Unloading releases the images, film strips and fonts that every editor of the process shared.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  moduleInstance.store(instance);
  if (reason == kDllProcessDetach) ReleaseEditorCaches();
  return TRUE;
}

HINSTANCE ModuleInstance() { return moduleInstance.load(); }
