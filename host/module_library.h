// The system's loader as the host uses it: dlopen on Linux, LoadLibrary on Windows.
#pragma once

#include <string>

namespace orvo_host {

// The loaded library, or null with the loader's reason in why.
void* OpenModuleLibrary(const std::string& path, std::string& why);
void* ModuleLibrarySymbol(void* library, const char* name);
void CloseModuleLibrary(void* library);

}  // namespace orvo_host
