// What the render tests compare orvo-host against: a fixed-seed test signal, and the same effect driven
// directly through the host library in this process, rendering the same blocks in memory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/cli/audio_file.h"
#include "host/cli/cli_args.h"
#include "host/cli/effect_session.h"
#include "host/orvo_host.h"

namespace orvo_cli {

// A plucked-like test signal from a fixed seed: decaying tones with noise, different on each channel.
inline AudioData TestSignal(int channels, int rate, double seconds) {
  AudioData audio;
  audio.channels = channels;
  audio.sampleRate = rate;
  uint32_t state = 12345;
  const int frames = static_cast<int>(seconds * rate);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    for (int c = 0; c < channels; ++c) {
      state = state * 1664525u + 1013904223u;
      const double noise = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
      const double tone = std::sin(2.0 * 3.14159265358979 * (110.0 + 55.0 * c) * t) * std::exp(-3.0 * t);
      audio.samples.push_back(static_cast<float>(0.5 * tone + 0.05 * noise));
    }
  }
  return audio;
}

// The same processing without the command line: the host library's instance in this process, given the
// state bytes and settings orvo-host would give it, rendering the same blocks.
inline AudioData RenderDirectly(const AudioData& input, int block, const std::vector<ParamSetting>& settings,
                                const std::vector<uint8_t>* state) {
  auto module = orvo_host::Module::Open(std::string(ORVO_BIN_DIR) + "/" + kModuleFileName);
  auto effect = module->CreateInstance(
      input.channels == 1 ? orvo_host::Layout::Mono : orvo_host::Layout::Stereo, input.sampleRate);
  if (state) effect->LoadState(*state);
  for (const ParamSetting& s : settings) effect->SetParameter(s.name, s.value);
  const int64_t frames = input.Frames();
  std::vector<std::vector<float>> in(input.channels, std::vector<float>(frames)), out = in;
  for (int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < input.channels; ++c) in[c][i] = input.samples[i * input.channels + c];
  }
  for (int64_t done = 0; done < frames; done += block) {
    const float* inputs[2] = {in[0].data() + done, in.back().data() + done};
    float* outputs[2] = {out[0].data() + done, out.back().data() + done};
    effect->Render(inputs, outputs, static_cast<int32_t>(std::min<int64_t>(block, frames - done)));
  }
  AudioData result = input;
  for (int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < input.channels; ++c) result.samples[i * input.channels + c] = out[c][i];
  }
  effect.reset();
  return result;
}

inline void ExpectSameSamples(const AudioData& got, const AudioData& want) {
  ASSERT_EQ(got.channels, want.channels);
  ASSERT_EQ(got.sampleRate, want.sampleRate);
  ASSERT_EQ(got.samples.size(), want.samples.size());
  for (size_t i = 0; i < got.samples.size(); ++i)
    ASSERT_EQ(got.samples[i], want.samples[i]) << "sample " << i;
}

}  // namespace orvo_cli
