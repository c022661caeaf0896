// `orvo-host snapshot`: the editor drawn through the built module into a PNG; the same arguments give the
// same bytes, settings show in the picture, and a failure leaves no file.
#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "host/cli/cli_error.h"
#include "tests/cli/cli_run_support.h"

namespace orvo_cli {
namespace {

using ::testing::HasSubstr;

// Pixels are stored row by row, width times height of them, with the alpha byte masked off; a PNG
// that cairo cannot load leaves the picture at zero size with no pixels.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

// Cairo's stride is in bytes, so dividing by 4 gives the row length in 32-bit pixels; only the
// first width pixels of each row are copied, which skips any row padding.
Picture ReadPicture(const std::string& path) {
  Picture p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s) / 4;
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) p.pixels.push_back(data[y * stride + x] & 0xFFFFFF);
  }
  cairo_surface_destroy(s);
  return p;
}

// Averages the red channel over a 6 by 6 block (36 pixels, columns 156 to 161, rows 36 to 41) that
// lies inside the lamp area excluded below; the picture must be at least 162 wide and 42 high, and
// the result runs from 0 to 255.
int LampRed(const Picture& p) {
  int sum = 0;
  for (int y = 36; y < 42; ++y)
    for (int x = 156; x < 162; ++x) sum += (p.pixels[static_cast<size_t>(y) * p.width + x] >> 16) & 0xFF;
  return sum / 36;
}

TEST(Snapshot, SameArgumentsSameBytesAndSettingsShow) {
  ScratchDir dir;
  const std::string first = dir / "a.png", second = dir / "b.png", bypassed = dir / "c.png";
  const RunResult a = RunInProcess({"snapshot", first});
  ASSERT_EQ(a.status, kExitOk) << a.err;
  EXPECT_THAT(a.out, HasSubstr("wrote the editor (410 x 460) to " + first));
  // A second run in a fresh process: nothing in the first one's caches helps it.
  const RunResult b = RunProgram(dir, {"snapshot", second});
  ASSERT_EQ(b.status, kExitOk) << b.err;
  // The whole PNG files are compared byte for byte, so both the drawing and its encoding must
  // repeat exactly across processes.
  EXPECT_EQ(ReadWholeText(first), ReadWholeText(second));

  const Picture plain = ReadPicture(first);
  ASSERT_EQ(plain.width, 410);
  ASSERT_EQ(plain.height, 460);

  // Bypass and Level are the two settings whose controls are masked out in the pixel comparison
  // further down.
  const RunResult c = RunInProcess({"snapshot", bypassed, "--set", "Bypass=on", "--set", "Level=0"});
  ASSERT_EQ(c.status, kExitOk) << c.err;
  EXPECT_THAT(c.out, HasSubstr("settings: set Bypass=on; set Level=0"));
  const Picture changed = ReadPicture(bypassed);
  ASSERT_EQ(changed.pixels.size(), plain.pixels.size());
  // Averaging first means a margin of 60 still holds if a few pixels in the block keep some red.
  EXPECT_GT(LampRed(plain), LampRed(changed) + 60);  // the lamp is dark while bypassed
  // Only the lamp and the Level knob differ.
  for (int y = 0; y < 460; ++y) {
    for (int x = 0; x < 410; ++x) {
      // The lamp box is 16 by 16 at (151, 31), which contains the block LampRed samples; the Level
      // box is 100 by 100 at (15, 19).
      const bool lamp = x >= 151 && x < 167 && y >= 31 && y < 47;
      const bool level = x >= 15 && x < 115 && y >= 19 && y < 119;
      if (lamp || level) continue;
      // The index uses the width of 410 asserted earlier for the plain picture; the changed
      // picture has the same pixel count.
      ASSERT_EQ(plain.pixels[y * 410 + x], changed.pixels[y * 410 + x]) << x << "," << y;
    }
  }
}

TEST(Snapshot, FailuresLeaveNoFile) {
  ScratchDir dir;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string messagePart;
  } cases[] = {
      {{"snapshot", dir / "no/such/dir/x.png"},
       kExitProcessing,
       "cannot write '" + dir / "no/such/dir/x.png"},
      {{"snapshot", dir / "x.png", "--set", "Level=loud"}, kExitUsage, "cannot read 'loud' for Level"},
      {{"snapshot", dir / "x.png", "--load-state", dir / "missing.state"}, kExitProcessing, "missing.state"},
      {{"snapshot", dir / "x.png", "--module", dir / "none.aaxplugin"}, kExitProcessing, "none.aaxplugin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.messagePart);
    const RunResult r = RunInProcess(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_THAT(r.err, HasSubstr(c.messagePart));
    // Each failure must be reported as a single line on stderr.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The scratch directory stays empty after every case, so no failing run, whether it stopped at
    // arguments, state, module or the write, left a partial PNG behind.
    EXPECT_TRUE(dir.Entries().empty());
  }
}

}  // namespace
}  // namespace orvo_cli
