// Where threads meet: blocks render on one thread while the host updates parameters, the editor drags a
// control and the host saves and recalls the state on others. Run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "plugin/tarvik_orvo.h"
#include "tests/aax/aax_test_support.h"

namespace {

TEST(Threads, RenderingMeetsUpdatesGesturesAndChunks) {
  auto* orvo = static_cast<TarvikOrvo*>(CreateEffectInstance());
  aax_test::TestInstance fx(orvo, 2);
  fx.captureStdout = false;  // the capture redirects a process-wide descriptor; keep it to one thread
  const int32_t id = static_cast<int32_t>(AAX_FourCC("Orvo"));
  std::atomic<bool> running{true};

  std::thread host([&] {
    for (int i = 0; running && i < 400; ++i) {
      fx.params.UpdatePosition(std::to_string(1 + i % 8).c_str(), (i % 10) / 9.0, 0);
      fx.params.UpdatePosition("", i % 3 == 0 ? 1.0 : 0.0, 0);
    }
  });
  std::thread editor([&] {
    for (int i = 0; running && i < 200; ++i) orvo->SetParameterFromGUI(i % 3, (i % 7) / 6.0);
  });
  std::thread state([&] {
    for (int i = 0; running && i < 20; ++i) {
      uint32_t size = 0;
      fx.params.MeasureChunk(id, &size);
      std::vector<unsigned char> record(sizeof(AAX_ChunkHeader) + size + 64);
      auto* header = reinterpret_cast<AAX_ChunkHeader*>(record.data());
      header->id = id;
      if (fx.params.FillChunk(id, header) == 0) fx.params.LoadChunk(id, header);
    }
  });

  std::vector<std::vector<float>> in(2, std::vector<float>(256, 0.3f)), out = in;
  bool finite = true;
  for (int block = 0; block < 200; ++block) {
    fx.Render(in, out, block % 5 == 4 ? 128 : 256);
    for (const auto& channel : out)
      for (float v : channel) finite = finite && std::isfinite(v);
  }
  running = false;
  host.join();
  editor.join();
  state.join();
  EXPECT_TRUE(finite);
}

}  // namespace
