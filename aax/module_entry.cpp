#include "aax/module_entry.h"

#include <atomic>

namespace {
std::atomic<HINSTANCE> moduleInstance{nullptr};
}

// Every notification records the handle; the editor takes its window class, window and images from it.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  moduleInstance.store(instance);
  return TRUE;
}

HINSTANCE ModuleInstance() { return moduleInstance.load(); }
