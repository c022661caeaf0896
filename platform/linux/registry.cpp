// The registry as a set of key paths per root. An opened key is a heap record naming its full path.
#include <atomic>
#include <cctype>
#include <mutex>
#include <set>
#include <string>

#include "platform/win32_registry.h"

namespace {

struct OpenKey {
  std::string path;  // "<root>\\lower\\case\\path"
};

// The keys and the open handles exist from their first use until the module's unload step frees them
// (registryLock held); never static objects, which the runtime destroys at process exit before that step.
struct Registry {
  std::set<std::string> keys;
  std::set<OpenKey*> open;
};

constinit std::mutex registryLock;
Registry* registry = nullptr;
std::atomic<long> openCount{0};

Registry& TheRegistry() {
  if (!registry) registry = new Registry();
  return *registry;
}

std::set<std::string>& Keys() { return TheRegistry().keys; }
std::set<OpenKey*>& OpenKeys() { return TheRegistry().open; }

bool IsRoot(HKEY key) {
  auto v = reinterpret_cast<uintptr_t>(key);
  return v >= 0x80000000u && v <= 0x80000003u;
}

// Lower-cased, without empty parts; "" when the base is not a root or an open key.
std::string FullPath(HKEY base, LPCSTR sub) {
  std::string path;
  if (IsRoot(base)) {
    path = std::to_string(reinterpret_cast<uintptr_t>(base));
  } else if (OpenKeys().count(reinterpret_cast<OpenKey*>(base))) {
    path = reinterpret_cast<OpenKey*>(base)->path;
  } else {
    return std::string();
  }
  std::string part;
  for (const char* c = sub ? sub : "";; ++c) {
    if (*c == '\\' || *c == 0) {
      if (!part.empty()) path += "\\" + part;
      part.clear();
      if (*c == 0) break;
    } else {
      part += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
  }
  return path;
}

}  // namespace

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, HKEY* result) {
  openCount.fetch_add(1);
  if (!result) return ERROR_INVALID_HANDLE;
  *result = nullptr;
  std::lock_guard<std::mutex> hold(registryLock);
  std::string path = FullPath(key, subKey);
  if (path.empty()) return ERROR_INVALID_HANDLE;
  // A root itself always exists; any other path only once created.
  if (path.find('\\') != std::string::npos && !Keys().count(path)) return ERROR_FILE_NOT_FOUND;
  auto* open = new OpenKey{path};
  OpenKeys().insert(open);
  *result = reinterpret_cast<HKEY>(open);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (IsRoot(key)) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> hold(registryLock);
  auto* open = reinterpret_cast<OpenKey*>(key);
  if (!OpenKeys().erase(open)) return ERROR_INVALID_HANDLE;
  delete open;
  return ERROR_SUCCESS;
}

void OrvoRegistryCreateKey(HKEY root, LPCSTR path) {
  std::lock_guard<std::mutex> hold(registryLock);
  std::string full = FullPath(root, path);
  // Every ancestor of a key exists too.
  for (size_t at = full.find('\\'); at != std::string::npos; at = full.find('\\', at + 1)) {
    Keys().insert(full.substr(0, at));
  }
  if (!full.empty()) Keys().insert(full);
}

void OrvoRegistryDeleteKey(HKEY root, LPCSTR path) {
  std::lock_guard<std::mutex> hold(registryLock);
  std::string full = FullPath(root, path);
  auto& keys = Keys();
  for (auto it = keys.begin(); it != keys.end();) {
    bool below =
        it->compare(0, full.size(), full) == 0 && (it->size() == full.size() || (*it)[full.size()] == '\\');
    it = below ? keys.erase(it) : std::next(it);
  }
}

long OrvoRegistryOpenCount() { return openCount.load(); }

BOOL OrvoReleaseRegistry() {
  std::lock_guard<std::mutex> hold(registryLock);
  if (registry && !registry->open.empty()) return FALSE;
  delete registry;
  registry = nullptr;
  return TRUE;
}
