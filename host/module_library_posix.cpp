/*
 * Wraps the POSIX loader: libraries open with every symbol resolved at once and kept local, and a
 * failure's reason comes from dlerror or a fallback text.
 */
#include <dlfcn.h>

#include "host/module_library.h"

namespace orvo_host {

void* OpenModuleLibrary(const std::string& path, std::string& why) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* error = dlerror();
    why = error ? error : "unknown error";
  }
  return library;
}

void* ModuleLibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseModuleLibrary(void* library) { dlclose(library); }

}  // namespace orvo_host
