/*
 * Keeps the three shared caches as deques of entries, each behind its own lock. Lookups scan from
 * the front and return the first match. Appends push at the back and hand out pointers that stay
 * valid as the cache grows, because push_back on a deque never moves existing elements. Each list
 * is created on its first Get. ReleaseEditorCaches deletes each list under its lock and then
 * deletes that lock.
 */
#include "editor/graphics_caches.h"

#include <cstring>
#include <deque>
#include <string>

#include "platform/once_lock.h"

namespace {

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
  // Callers hold the matching lock, so the list is created only once. After Delete, the next Get
  // starts a fresh, empty list.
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

constinit OnceLock imageLock;
constinit OnceLock stripLock;
constinit OnceLock fontLock;
CacheList<ImageEntry> imageList;
CacheList<StripEntry> stripList;
CacheList<FontEntry> fontList;

}  // namespace

namespace graphics_cache {

// The first entry with a bitmap wins. A null entry only sets missing, so a bitmap appended after a
// missing record is still found. knownMissing is written only on the path that returns null.
LICE_IBitmap* FindImage(int32_t id, bool* knownMissing) {
  OnceLockHold hold(imageLock);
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
  OnceLockHold hold(imageLock);
  imageList.Get().push_back({id, std::move(bitmap)});
}

int32_t ImageCount() {
  OnceLockHold hold(imageLock);
  return static_cast<int32_t>(imageList.Get().size());
}

// Every call appends, even for an id already registered, so StripCount counts registrations, not
// distinct images. A null name is stored as an empty string.
const FrameStrip* RegisterStrip(int32_t id, const char* name, const FrameStrip& strip) {
  OnceLockHold hold(stripLock);
  std::deque<StripEntry>& strips = stripList.Get();
  strips.push_back({id, name != nullptr ? name : "", strip});
  return &strips.back().strip;
}

int32_t StripCount() {
  OnceLockHold hold(stripLock);
  return static_cast<int32_t>(stripList.Get().size());
}

// All four keys must match, and face is compared by contents. Duplicates appended by racing
// editors sit behind the first match and are never returned.
LICE_IFont* FindFont(int32_t size, int32_t orientation, int32_t style, const char* face) {
  OnceLockHold hold(fontLock);
  for (const FontEntry& entry : fontList.Get())
    if (entry.size == size && entry.orientation == orientation && entry.style == style && entry.face == face)
      return entry.font.get();
  return nullptr;
}

LICE_IFont* AddFont(int32_t size, int32_t orientation, int32_t style, const char* face,
                    std::unique_ptr<LICE_IFont> font) {
  OnceLockHold hold(fontLock);
  std::deque<FontEntry>& fonts = fontList.Get();
  fonts.push_back({size, orientation, style, face, std::move(font)});
  return fonts.back().font.get();
}

int32_t FontCount() {
  OnceLockHold hold(fontLock);
  return static_cast<int32_t>(fontList.Get().size());
}

}  // namespace graphics_cache

// For each cache, the list is deleted inside a scope that holds its lock. The lock itself is
// deleted only after that scope has released it.
void ReleaseEditorCaches() {
  {
    OnceLockHold hold(imageLock);
    imageList.Delete();
  }
  imageLock.Delete();
  {
    OnceLockHold hold(stripLock);
    stripList.Delete();
  }
  stripLock.Delete();
  {
    OnceLockHold hold(fontLock);
    fontList.Delete();
  }
  fontLock.Delete();
}
