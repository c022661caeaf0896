/*
 * Wraps the Windows loader behind the same three functions, passing the module handle as an
 * untyped pointer and reporting a failed load by its numeric error code.
 */
#include <windows.h>

#include "host/module_library.h"

namespace orvo_host {

void* OpenModuleLibrary(const std::string& path, std::string& why) {
  HMODULE library = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) why = "error " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(library);
}

void* ModuleLibrarySymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseModuleLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace orvo_host
