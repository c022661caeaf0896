// The folders the window class names, as the usual places of a Linux desktop.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "editor/igraphics_win.h"

namespace {

// Keeps everything before the last slash: "/usr/bin/app" gives "/usr/bin", but "/app" and a name
// with no slash give an empty string.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // An unset HOME gives an empty string, so the folders below become "/Desktop" and the like.
  return home != nullptr ? home : "";
}

}  // namespace

void IGraphicsWin::HostFolder(std::string& out) {
  char path[PATH_MAX];
  // readlink adds no terminator, so the string is built from the returned length; a failure
  // returns -1 and leaves the result empty.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  out = length > 0 ? DirectoryOf(std::string(path, static_cast<size_t>(length))) : std::string();
}

void IGraphicsWin::PluginFolder(std::string& out) {
  Dl_info info{};
  // Looking up the address of a function in this file names the shared object that holds this
  // code, not the host executable.
  const bool found = dladdr(reinterpret_cast<void*>(&DirectoryOf), &info) != 0 && info.dli_fname != nullptr;
  out = found ? DirectoryOf(info.dli_fname) : std::string();
}

void IGraphicsWin::DesktopFolder(std::string& out) { out = HomeFolder() + "/Desktop"; }

void IGraphicsWin::DocumentsFolder(std::string& out) { out = HomeFolder() + "/Documents"; }

void IGraphicsWin::AppDataFolder(std::string& out, bool allUsers) {
  if (allUsers) {
    // Every user shares one fixed system folder.
    out = "/etc/xdg";
    return;
  }
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // The variable counts only when it holds an absolute path; an empty or relative value falls back
  // to ~/.config.
  out = config != nullptr && config[0] == '/' ? config : HomeFolder() + "/.config";
}

void IGraphicsWin::UserAppDataFolder(std::string& out) { AppDataFolder(out, false); }
