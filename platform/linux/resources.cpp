// Module resources as a table filled by registration: (module, id, type) -> bytes.
#include <strings.h>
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

std::mutex tableLock;

// Entries are never erased, only emptied, so an HRSRC (an entry's address) stays valid for the process.
std::vector<ResourceEntry*>& Table() {
  static auto* table = new std::vector<ResourceEntry*>();
  return *table;
}

bool SameType(const std::string& a, LPCSTR b) {
  if (IS_INTRESOURCE(b)) return false;
  return strcasecmp(a.c_str(), b) == 0;
}

}  // namespace

void OrvoRegisterResource(HMODULE module, WORD id, LPCSTR type, const void* bytes, DWORD size) {
  std::lock_guard<std::mutex> hold(tableLock);
  for (ResourceEntry* e : Table()) {
    if ((e->module == module && e->id == id && SameType(e->type, type)) || !e->bytes) {
      *e = ResourceEntry{module, id, type, bytes, size};
      return;
    }
  }
  Table().push_back(new ResourceEntry{module, id, type, bytes, size});
}

void OrvoUnregisterResources(HMODULE module) {
  std::lock_guard<std::mutex> hold(tableLock);
  for (ResourceEntry* e : Table()) {
    if (e->module == module) *e = ResourceEntry{nullptr, 0, std::string(), nullptr, 0};
  }
}

// Only integer ids are stored; a string name finds nothing.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!IS_INTRESOURCE(name) || !type) return nullptr;
  WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
  std::lock_guard<std::mutex> hold(tableLock);
  for (ResourceEntry* e : Table()) {
    if (e->bytes && e->module == module && e->id == id && SameType(e->type, type)) {
      return reinterpret_cast<HRSRC>(e);
    }
  }
  return nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  if (!resource) return 0;
  std::lock_guard<std::mutex> hold(tableLock);
  return reinterpret_cast<ResourceEntry*>(resource)->size;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) return nullptr;
  std::lock_guard<std::mutex> hold(tableLock);
  return const_cast<void*>(reinterpret_cast<ResourceEntry*>(resource)->bytes);
}

LPVOID LockResource(HGLOBAL data) { return data; }
