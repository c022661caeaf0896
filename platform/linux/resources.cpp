// Module resources as a table filled by registration: (module, id, type) -> bytes.
#include <strings.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32_resources.h"

namespace {

struct ResourceEntry {
  HMODULE module;
  WORD id;
  std::string type;
  const void* bytes;
  DWORD size;
};

// An HRSRC is an entry's address. The table exists while anything is registered: the module's unload
// withdraws its pictures, and the last withdrawal frees the table, which nothing else would.
constinit std::mutex tableLock;
std::vector<std::unique_ptr<ResourceEntry>>* table = nullptr;  // guarded by tableLock

bool SameType(const std::string& a, LPCSTR b) {
  if (IS_INTRESOURCE(b)) return false;
  return strcasecmp(a.c_str(), b) == 0;
}

// The entry behind a handle, or null for one that is not (or no longer) registered (lock held).
ResourceEntry* Entry(HRSRC resource) {
  if (!resource || !table) return nullptr;
  for (const auto& e : *table) {
    if (reinterpret_cast<HRSRC>(e.get()) == resource) return e.get();
  }
  return nullptr;
}

}  // namespace

void OrvoRegisterResource(HMODULE module, WORD id, LPCSTR type, const void* bytes, DWORD size) {
  if (!type || IS_INTRESOURCE(type)) return;
  std::lock_guard<std::mutex> hold(tableLock);
  if (!table) table = new std::vector<std::unique_ptr<ResourceEntry>>();
  for (const auto& e : *table) {
    if (e->module == module && e->id == id && SameType(e->type, type)) {
      e->bytes = bytes;
      e->size = size;
      return;
    }
  }
  table->push_back(std::make_unique<ResourceEntry>(ResourceEntry{module, id, type, bytes, size}));
}

void OrvoUnregisterResources(HMODULE module) {
  std::lock_guard<std::mutex> hold(tableLock);
  if (!table) return;
  std::erase_if(*table, [module](const auto& e) { return e->module == module; });
  if (!table->empty()) return;
  delete table;
  table = nullptr;
}

// Only integer ids are stored; a string name finds nothing.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!IS_INTRESOURCE(name) || !type) return nullptr;
  WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
  std::lock_guard<std::mutex> hold(tableLock);
  if (!table) return nullptr;
  for (const auto& e : *table) {
    if (e->module == module && e->id == id && SameType(e->type, type)) {
      return reinterpret_cast<HRSRC>(e.get());
    }
  }
  return nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  std::lock_guard<std::mutex> hold(tableLock);
  const ResourceEntry* e = Entry(resource);
  return e ? e->size : 0;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  std::lock_guard<std::mutex> hold(tableLock);
  const ResourceEntry* e = Entry(resource);
  return e ? const_cast<void*>(e->bytes) : nullptr;
}

LPVOID LockResource(HGLOBAL data) { return data; }
