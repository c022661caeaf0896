// One engine instance processing 512-frame blocks at the common base rates, stereo and mono (the second
// channel silent and the detector in its mono mode), with saturation and hiss on and off. The counter
// "realtime" is seconds of audio per CPU second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/orvo.h"

namespace {

constexpr int kBlock = 512;

void EngineBlocks(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const bool stereo = state.range(1) == 2;
  Orvo orvo;
  orvo.Prepare(rate, kBlock);
  orvo.level = 0.5;
  orvo.sustain = 0.5;
  orvo.SetAttackMs(400);
  orvo.saturate = state.range(2) != 0;
  orvo.hiss = state.range(3) != 0;
  orvo.monoInput = !stereo;
  orvo.SetMix(1.0);

  // A plucked-string-like test signal: a decaying tone restarted every second.
  std::vector<double> source(static_cast<size_t>(rate));
  for (size_t i = 0; i < source.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    source[i] = 0.4 * std::exp(-3.0 * t) * std::sin(2 * 3.141592653589793 * 196.0 * t);
  }
  std::vector<double> left(kBlock), right(kBlock);
  double* channels[2] = {left.data(), right.data()};
  size_t position = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBlock; ++i) {
      left[i] = source[position];
      right[i] = stereo ? source[position] : 0.0;
      position = position + 1 == source.size() ? 0 : position + 1;
    }
    orvo.ProcessFrames(channels, kBlock);
    benchmark::DoNotOptimize(left.data());
    benchmark::ClobberMemory();
  }
  const double audioSeconds = static_cast<double>(state.iterations()) * kBlock / rate;
  // Divided by the CPU time of the run: seconds of audio per CPU second.
  state.counters["realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * kBlock);
}

BENCHMARK(EngineBlocks)
    ->ArgNames({"rate", "ch", "sat", "hiss"})
    ->ArgsProduct({{44100, 48000, 96000}, {2, 1}, {1}, {1}})
    ->Args({44100, 2, 0, 0})
    ->Args({44100, 2, 0, 1})
    ->Args({44100, 2, 1, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
