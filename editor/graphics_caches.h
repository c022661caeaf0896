// The three process-wide caches every editor in the process shares: decoded images by resource id, the
// registry of film strips made over them, and fonts by (size, orientation, style, face). Each has its own
// lock. A cache is never searched and extended under one continuous hold: the caller searches, loads the
// image or makes the font outside the lock, and appends; two editors loading the same id at the same moment
// may both append, and lookups take the first entry. Everything lives until the module is unloaded, when
// ReleaseEditorCaches deletes it (and each lock; a later use starts afresh).
#pragma once

#include <cstdint>
#include <memory>

#include "editor/editor_types.h"
#include "raster/bitmap.h"
#include "raster/cached_font.h"

namespace graphics_cache {

// The image cached for id, or none. *knownMissing tells whether the id was looked up before and found
// missing, so that a missing image is reported once per process.
LICE_IBitmap* FindImage(int32_t id, bool* knownMissing);
// Appends (id, bitmap), taking ownership; a null bitmap records the id as missing.
void AddImage(int32_t id, std::unique_ptr<LICE_IBitmap> bitmap);

// Appends a strip record and returns the registry's copy, which lives until unload.
const FrameStrip* RegisterStrip(int32_t id, const char* name, const FrameStrip& strip);
int32_t StripCount();

// The first font made for this key, or none.
LICE_IFont* FindFont(int32_t size, int32_t orientation, int32_t style, const char* face);
// Appends a font under its key, taking ownership, and returns it.
LICE_IFont* AddFont(int32_t size, int32_t orientation, int32_t style, const char* face,
                    std::unique_ptr<LICE_IFont> font);
int32_t FontCount();
int32_t ImageCount();

}  // namespace graphics_cache

// Called from the module's unload path: deletes the cached images, strips and fonts and the caches' locks.
// No editor may be alive.
void ReleaseEditorCaches();
