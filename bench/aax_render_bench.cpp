// The effect rendered through the adapter's process procedure, as the host calls it: stereo and mono
// 512-frame blocks at 44.1 kHz, the master bypass off and on. Compare with engine_bench for the adapter's
// share (float conversion, channel binding, the per-block diagnostic line). "realtime" is seconds of audio
// per CPU second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "module/aax_describe.h"
#include "plugin/tarvik_orvo.h"

namespace {

constexpr int32_t kBlock = 512;
constexpr float kRate = 44100.0f;

// The least a host must answer for rendering: the rate and the stems of the chosen layout.
class BenchController : public AAX_IControllerHost {
 public:
  explicit BenchController(int32_t stem) : stem_(stem) {}
  AAX_Result QueryInterface(const AAX_Uid& iid, void** out) override {
    *out = iid == aax_uid::kController ? this : nullptr;
    return *out ? aax_status::kOk : aax_status::kNoInterface;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  AAX_Result GetSampleRate(float* rate) override { return *rate = kRate, aax_status::kOk; }
  AAX_Result GetInputStemFormat(int32_t* stem) override { return *stem = stem_, aax_status::kOk; }
  AAX_Result GetOutputStemFormat(int32_t* stem) override { return *stem = stem_, aax_status::kOk; }
  AAX_Result SetSignalLatency(int32_t) override { return aax_status::kOk; }

 private:
  int32_t stem_;
};

void RenderBlocks(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const bool bypassed = state.range(1) != 0;
  BenchController controller(channels == 1 ? aax_stem::kMono : aax_stem::kStereo);
  TarvikOrvo* orvo = CreateEffectInstance();
  AAX_CIPlugParameters* instance = orvo;
  instance->Initialise(&controller);
  for (int i = 1; i <= 8; ++i) {
    double position = 0.0;
    const std::string id = std::to_string(i);
    instance->Position(id.c_str(), &position);
    instance->UpdatePosition(id.c_str(), position, 0);
  }
  instance->UpdatePosition("", bypassed ? 1.0 : 0.0, 0);

  std::vector<std::vector<float>> in(static_cast<size_t>(channels), std::vector<float>(kBlock));
  std::vector<std::vector<float>> out = in;
  for (auto& channel : in)
    for (int32_t s = 0; s < kBlock; ++s) channel[s] = 0.3f * std::sin(0.05f * s);
  float* inputs[2] = {in[0].data(), in.back().data()};
  float* outputs[2] = {out[0].data(), out.back().data()};
  int32_t frames = kBlock;
  AAX_CIPlugParameters* self = instance;
  AAX_RenderContext context{};
  context.field[aax_field::kAudioIn] = inputs;
  context.field[aax_field::kAudioOut] = outputs;
  context.field[aax_field::kBufferLength] = &frames;
  context.field[aax_field::kInstance] = &self;
  AAX_RenderContext* contexts[1] = {&context};

  // The per-block diagnostic line goes to /dev/null, as a host that does not show it would send it.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  for (auto _ : state) {
    RenderAllInstances(contexts, contexts + 1);
    benchmark::DoNotOptimize(out[0][kBlock - 1]);
  }
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(null);

  instance->Uninitialise();
  instance->Release();
  state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate,
                                                  benchmark::Counter::kIsRate);
}

BENCHMARK(RenderBlocks)->ArgNames({"channels", "bypass"})->Args({2, 0})->Args({1, 0})->Args({2, 1});

}  // namespace
