// The pictures compiled into the module: the entry point registers them at load under their ids and the
// "PNG" type, byte for byte the committed files, and withdraws them at unload.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "aax/module_entry.h"
#include "platform/win32_resources.h"
#include "raster/png_image.h"
#include "resources/module_resources.h"

namespace {

// One row per picture the module must carry: its resource id, the committed file's path relative
// to the source root, and the width and height the decoded image must have.
struct Expected {
  WORD id;
  const char* file;
  int width, height;
};

// Row i is compared with the i-th entry of ModuleImages(), so this list has to follow the module's
// own registration order, not just contain the same ids.
const Expected kImages[] = {
    {100, "resources/img/bkg.png", 410, 460},   {101, "resources/img/knob.png", 100, 10000},
    {102, "resources/img/knob2.png", 80, 8000}, {103, "resources/img/on-off.png", 90, 32},
    {104, "resources/img/led.png", 16, 32},     {105, "resources/img/white-knob.png", 32, 3200},
};

// Resolves the path against ORVO_SOURCE_DIR, or the working directory when that variable is unset;
// a file that cannot be opened yields an empty vector, which then fails the size comparison.
std::vector<unsigned char> FileBytes(const char* file) {
  const char* root = std::getenv("ORVO_SOURCE_DIR");
  std::ifstream in(std::filesystem::path(root ? root : ".") / file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ModuleResources, LoadRegistersEveryPictureAndUnloadWithdrawsThem) {
  HINSTANCE module = reinterpret_cast<HINSTANCE>(0x7e570000);
  // Attaching records the module handle and registers the pictures; every lookup below depends on
  // this call coming first.
  DllMain(module, kDllProcessAttach, nullptr);
  EXPECT_EQ(ModuleInstance(), module);
  ASSERT_EQ(ModuleImages().size(), std::size(kImages));
  for (size_t i = 0; i < std::size(kImages); ++i) {
    const Expected& e = kImages[i];
    SCOPED_TRACE(e.file);
    EXPECT_EQ(ModuleImages()[i].id, e.id);
    EXPECT_STREQ(ModuleImages()[i].file, e.file);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(e.id), "PNG");
    ASSERT_NE(found, nullptr);
    const std::vector<unsigned char> file = FileBytes(e.file);
    ASSERT_EQ(SizeofResource(module, found), file.size());
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
    // std::equal reads file.size() bytes from the resource, so this comparison relies on the size
    // assertion just above having passed.
    EXPECT_TRUE(std::equal(file.begin(), file.end(), bytes));
    std::unique_ptr<LICE_IBitmap> image(LoadPngResource(module, e.id, nullptr));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), e.width);
    EXPECT_EQ(image->Height(), e.height);
  }
  // Another type name or another module finds nothing.
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(100), "BMP"), nullptr);
  // A handle the entry point never attached must find nothing, even for an id registered under the
  // attached one.
  EXPECT_EQ(FindResourceA(reinterpret_cast<HINSTANCE>(0x7e580000), MAKEINTRESOURCEA(100), "PNG"), nullptr);

  // Detaching must withdraw every id found above, leaving no picture behind under the same handle.
  DllMain(module, kDllProcessDetach, nullptr);
  for (const Expected& e : kImages) EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(e.id), "PNG"), nullptr);
}

}  // namespace
