// The PNG pictures compiled into the module, and their registration as the module's resources of type
// "PNG" under ids 100 to 105, where FindResourceA finds them. The module's entry point registers them when
// the module is loaded and removes them when it is unloaded.
#pragma once

#include <cstddef>
#include <span>

#include "platform/win32_types.h"

// The resource ids of the six pictures.
enum ModuleImageId : WORD {
  kBackgroundId = 100,
  kKnobId = 101,
  kMediumKnobId = 102,
  kSwitchId = 103,
  kLampId = 104,
  kSmallKnobId = 105,
};

struct ModuleImage {
  WORD id;
  const char* file;  // path below the source tree, for messages and tests
  std::span<const unsigned char> bytes;
};

// The six images in id order.
std::span<const ModuleImage> ModuleImages();

void RegisterModuleResources(HMODULE module);
void UnregisterModuleResources(HMODULE module);
