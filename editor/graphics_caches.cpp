#include "editor/graphics_caches.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <string>

#include "platform/win32.h"

namespace {

// A critical section made on first use and deleted at unload; after that the next use makes it again.
class CacheLock {
 public:
  void Enter() {
    InitOnceExecuteOnce(&once, &CacheLock::Init, this, nullptr);
    EnterCriticalSection(&section);
  }
  void Leave() { LeaveCriticalSection(&section); }
  void Delete() {
    std::atomic_ref<void*> state(once.Ptr);
    if (state.load(std::memory_order_acquire) == nullptr) return;
    DeleteCriticalSection(&section);
    state.store(nullptr, std::memory_order_release);
  }

 private:
  static BOOL CALLBACK Init(PINIT_ONCE, PVOID self, PVOID*) {
    InitializeCriticalSection(&static_cast<CacheLock*>(self)->section);
    return TRUE;
  }

  INIT_ONCE once = INIT_ONCE_STATIC_INIT;
  CRITICAL_SECTION section{};
};

class Hold {
 public:
  explicit Hold(CacheLock& lock) : lock(lock) { lock.Enter(); }
  ~Hold() { lock.Leave(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  CacheLock& lock;
};

struct ImageEntry {
  int32_t id;
  std::unique_ptr<LICE_IBitmap> bitmap;
};

struct StripEntry {
  int32_t id;
  std::string name;
  FrameStrip strip;
};

struct FontEntry {
  int32_t size;
  int32_t orientation;
  int32_t style;
  std::string face;
  std::unique_ptr<LICE_IFont> font;
};

// Deques: the strips and fonts handed out must keep their addresses while the caches grow. Each list is
// made on first use (under its lock) and never destroyed by the runtime, so the module's unload step
// decides when it goes, whatever order the process's static objects are torn down in.
template <class Entry>
class CacheList {
 public:
  std::deque<Entry>& Get() {
    if (!list) list = new std::deque<Entry>();
    return *list;
  }
  void Delete() {
    delete list;
    list = nullptr;
  }

 private:
  std::deque<Entry>* list = nullptr;
};

CacheLock imageLock;
CacheLock stripLock;
CacheLock fontLock;
CacheList<ImageEntry> imageList;
CacheList<StripEntry> stripList;
CacheList<FontEntry> fontList;

}  // namespace

namespace graphics_cache {

LICE_IBitmap* FindImage(int32_t id, bool* knownMissing) {
  Hold hold(imageLock);
  bool missing = false;
  for (const ImageEntry& entry : imageList.Get()) {
    if (entry.id != id) continue;
    if (entry.bitmap) return entry.bitmap.get();
    missing = true;
  }
  if (knownMissing != nullptr) *knownMissing = missing;
  return nullptr;
}

void AddImage(int32_t id, std::unique_ptr<LICE_IBitmap> bitmap) {
  Hold hold(imageLock);
  imageList.Get().push_back({id, std::move(bitmap)});
}

int32_t ImageCount() {
  Hold hold(imageLock);
  return static_cast<int32_t>(imageList.Get().size());
}

const FrameStrip* RegisterStrip(int32_t id, const char* name, const FrameStrip& strip) {
  Hold hold(stripLock);
  std::deque<StripEntry>& strips = stripList.Get();
  strips.push_back({id, name != nullptr ? name : "", strip});
  return &strips.back().strip;
}

int32_t StripCount() {
  Hold hold(stripLock);
  return static_cast<int32_t>(stripList.Get().size());
}

LICE_IFont* FindFont(int32_t size, int32_t orientation, int32_t style, const char* face) {
  Hold hold(fontLock);
  for (const FontEntry& entry : fontList.Get())
    if (entry.size == size && entry.orientation == orientation && entry.style == style && entry.face == face)
      return entry.font.get();
  return nullptr;
}

LICE_IFont* AddFont(int32_t size, int32_t orientation, int32_t style, const char* face,
                    std::unique_ptr<LICE_IFont> font) {
  Hold hold(fontLock);
  std::deque<FontEntry>& fonts = fontList.Get();
  fonts.push_back({size, orientation, style, face, std::move(font)});
  return fonts.back().font.get();
}

int32_t FontCount() {
  Hold hold(fontLock);
  return static_cast<int32_t>(fontList.Get().size());
}

}  // namespace graphics_cache

void ReleaseEditorCaches() {
  {
    Hold hold(imageLock);
    imageList.Delete();
  }
  imageLock.Delete();
  {
    Hold hold(stripLock);
    stripList.Delete();
  }
  stripLock.Delete();
  {
    Hold hold(fontLock);
    fontList.Delete();
  }
  fontLock.Delete();
}
