// The folders the window class names, as the system reports them.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "editor/igraphics_win.h"

namespace {

std::string DirectoryOf(HMODULE module) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  // A result of MAX_PATH means the name was cut short, so it is treated like a failure and yields
  // an empty string.
  if (length == 0 || length >= MAX_PATH) return std::string();
  const std::string file(path, length);
  // Both separators are accepted, and a name with neither gives an empty string.
  const size_t slash = file.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

// A null module stands for the process's own executable.
void IGraphicsWin::HostFolder(std::string& out) { out = DirectoryOf(nullptr); }

void IGraphicsWin::PluginFolder(std::string& out) {
  HMODULE module = nullptr;
  // Looking up the address of a function in this file yields the module that holds this code. The
  // reference count is left unchanged, so nothing needs freeing, and on failure the module stays
  // null.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&Environment), &module);
  out = module != nullptr ? DirectoryOf(module) : std::string();
}

// An unset USERPROFILE leaves just "\Desktop".
void IGraphicsWin::DesktopFolder(std::string& out) { out = Environment("USERPROFILE") + "\\Desktop"; }

void IGraphicsWin::DocumentsFolder(std::string& out) { out = Environment("USERPROFILE") + "\\Documents"; }

void IGraphicsWin::AppDataFolder(std::string& out, bool allUsers) {
  // An unset variable yields an empty string.
  out = Environment(allUsers ? "PROGRAMDATA" : "APPDATA");
}

void IGraphicsWin::UserAppDataFolder(std::string& out) { AppDataFolder(out, false); }
