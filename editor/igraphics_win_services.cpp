// The window class's services that this editor never asks for: value entry boxes, popup menus, message
// boxes, folders, file and colour choosers, web addresses and the clipboard. Every control keeps its value
// entry disabled, so none of them is reached; each answers the way a user who dismissed it would see it,
// and the folders name the usual places of a Linux desktop.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/igraphics_win.h"

namespace {

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? home : "";
}

}  // namespace

void IGraphicsWin::CancelValueEntry() {}

void IGraphicsWin::ChangeSize(int32_t newWidth, int32_t newHeight) {
  IGraphics::ChangeSize(newWidth, newHeight);
  // The window keeps its size; the new back buffer is drawn in full at the next tick.
  MarkAllDirty();
  if (window != nullptr) InvalidateRect(window, nullptr, FALSE);
}

// No box is shown: the text goes to stderr and 0 says that no button was pressed.
int32_t IGraphicsWin::PresentMessageBox(const char* text, const char* caption, int32_t) {
  std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
  return 0;
}

// Dismissed: no item chosen.
IPopupMenu* IGraphicsWin::ShowPopupMenu(IPopupMenu*, const ControlRect&) { return nullptr; }

void IGraphicsWin::OpenTextEntry(IControl*, const TextStyle&, const ControlRect&, const char*, PluginParam*) {
}

void IGraphicsWin::HostFolder(std::string& out) {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  out = length > 0 ? DirectoryOf(std::string(path, static_cast<size_t>(length))) : std::string();
}

void IGraphicsWin::PluginFolder(std::string& out) {
  Dl_info info{};
  const bool found = dladdr(reinterpret_cast<void*>(&DirectoryOf), &info) != 0 && info.dli_fname != nullptr;
  out = found ? DirectoryOf(info.dli_fname) : std::string();
}

void IGraphicsWin::DesktopFolder(std::string& out) { out = HomeFolder() + "/Desktop"; }

void IGraphicsWin::DocumentsFolder(std::string& out) { out = HomeFolder() + "/Documents"; }

void IGraphicsWin::AppDataFolder(std::string& out, bool allUsers) {
  if (allUsers) {
    out = "/etc/xdg";
    return;
  }
  const char* config = std::getenv("XDG_CONFIG_HOME");
  out = config != nullptr && config[0] == '/' ? config : HomeFolder() + "/.config";
}

void IGraphicsWin::UserAppDataFolder(std::string& out) { AppDataFolder(out, false); }

// Cancelled: no file chosen, the directory unchanged.
void IGraphicsWin::ChooseFile(std::string& fileName, int32_t, std::string&, const char*) { fileName.clear(); }

bool IGraphicsWin::PickColour(RgbaColor&, const char*) { return false; }

bool IGraphicsWin::OpenWebAddress(const char*, const char*, const char*, const char*) { return false; }

bool IGraphicsWin::ReadClipboardText(std::string& out) {
  out.clear();
  return false;
}
