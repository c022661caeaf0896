/*
 * Links the six PNG files into the module's read-only data with the assembler's .incbin and lists
 * them by resource id with their bytes. Each one is registered through OrvoRegisterResource as a
 * "PNG" resource so FindResourceA can find it, and UnregisterModuleResources drops them all for
 * the module in one call.
 */
#include "resources/module_resources.h"

#include "platform/win32_resources.h"

// Each picture is assembled as-is into read-only data between two labels; the labels stay local to this
// object, so nothing of them is exported from the module.
#define ORVO_EMBED(name, file)                                                                               \
  __asm__(".pushsection .rodata.orvo_" #name ",\"a\",@progbits\n" #name "_begin:\n.incbin \"" ORVO_IMAGE_DIR \
          "/" file "\"\n" #name "_end:\n.popsection\n");                                                     \
  extern "C" __attribute__((visibility("hidden"))) const unsigned char name##_begin[];                       \
  extern "C" __attribute__((visibility("hidden"))) const unsigned char name##_end[];

// ORVO_IMAGE_DIR has to be a string literal naming the directory of the files, because it is
// pasted into the assembler text.
ORVO_EMBED(orvo_png_bkg, "bkg.png")
ORVO_EMBED(orvo_png_knob, "knob.png")
ORVO_EMBED(orvo_png_knob2, "knob2.png")
ORVO_EMBED(orvo_png_on_off, "on-off.png")
ORVO_EMBED(orvo_png_led, "led.png")
ORVO_EMBED(orvo_png_white_knob, "white-knob.png")

namespace {

// The two labels bracket the included file, so their distance is the file's size in bytes.
std::span<const unsigned char> Bytes(const unsigned char* begin, const unsigned char* end) {
  return {begin, static_cast<size_t>(end - begin)};
}

}  // namespace

std::span<const ModuleImage> ModuleImages() {
  // Built once, on the first call; the spans point into the embedded data and stay valid as long
  // as the module is loaded.
  static const ModuleImage images[] = {
      {kBackgroundId, "resources/img/bkg.png", Bytes(orvo_png_bkg_begin, orvo_png_bkg_end)},
      {kKnobId, "resources/img/knob.png", Bytes(orvo_png_knob_begin, orvo_png_knob_end)},
      {kMediumKnobId, "resources/img/knob2.png", Bytes(orvo_png_knob2_begin, orvo_png_knob2_end)},
      {kSwitchId, "resources/img/on-off.png", Bytes(orvo_png_on_off_begin, orvo_png_on_off_end)},
      {kLampId, "resources/img/led.png", Bytes(orvo_png_led_begin, orvo_png_led_end)},
      {kSmallKnobId, "resources/img/white-knob.png",
       Bytes(orvo_png_white_knob_begin, orvo_png_white_knob_end)},
  };
  return images;
}

void RegisterModuleResources(HMODULE module) {
  for (const ModuleImage& image : ModuleImages()) {
    OrvoRegisterResource(module, image.id, "PNG", image.bytes.data(), static_cast<DWORD>(image.bytes.size()));
  }
}

void UnregisterModuleResources(HMODULE module) { OrvoUnregisterResources(module); }
