/*
 * Delays the input by the reported latency and blends it with the processed signal. TakeInput
 * moves each channel through its ring into delayed, and Mix then weighs delayed against the
 * processed samples in outputs, so TakeInput must come first with the same frame count. At either
 * end of a fade, Mix only copies or returns.
 */
#include "lv2/bypass_crossfade.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/host_float.h"

namespace orvo_lv2 {

// At 48000 Hz the fade is lround(0.03 × 48000) = 1440 frames; the floor of 1 keeps Mix's division
// defined, and starting at fadeFrames means fully processed.
BypassCrossfade::BypassCrossfade(int channelCount, double sampleRate, int32_t delayFrames, int32_t maxFrames)
    : channels(channelCount),
      delay(std::max(delayFrames, 0)),
      fadeFrames(std::max<int32_t>(1, static_cast<int32_t>(std::lround(kFadeSeconds * sampleRate)))),
      position(fadeFrames),
      line(static_cast<size_t>(channelCount) * static_cast<size_t>(delay), 0.0f),
      delayed(static_cast<size_t>(channelCount), std::vector<float>(static_cast<size_t>(maxFrames), 0.0f)) {}

void BypassCrossfade::Reset(bool active) {
  std::fill(line.begin(), line.end(), 0.0f);
  linePosition = 0;
  position = active ? fadeFrames : 0;
}

void BypassCrossfade::TakeInput(const float* const* inputs, int32_t frames) {
  for (int c = 0; c < channels; ++c) {
    const float* in = inputs[c];
    float* out = delayed[static_cast<size_t>(c)].data();
    // The dry path reaches the host as the processed one does, without subnormal values.
    if (delay == 0) {
      for (int32_t s = 0; s < frames; ++s) out[s] = ToHostFloat(in[s]);
      continue;
    }
    float* channelLine = line.data() + static_cast<size_t>(c) * static_cast<size_t>(delay);
    int32_t p = linePosition;
    // Each slot is read before it is overwritten, so with delay 3 the sample taken at frame 0
    // comes out at frame 3.
    for (int32_t s = 0; s < frames; ++s) {
      out[s] = channelLine[p];
      channelLine[p] = ToHostFloat(in[s]);
      if (++p == delay) p = 0;
    }
  }
  // Every channel advances alike, so the ring position moves once: from 2, with 5 frames and delay
  // 3, it goes to 1.
  if (delay > 0) linePosition = static_cast<int32_t>((linePosition + frames) % delay);
}

void BypassCrossfade::Mix(float* const* outputs, int32_t frames, bool active) {
  const int32_t target = active ? fadeFrames : 0;
  if (position == target) {
    if (active) return;
    for (int c = 0; c < channels; ++c)
      std::copy_n(delayed[static_cast<size_t>(c)].data(), frames, outputs[c]);
    return;
  }
  const int32_t step = active ? 1 : -1;
  for (int32_t s = 0; s < frames; ++s) {
    if (position != target) position += step;
    // Position moves one step per frame, so the weight goes from 0 at position 0 through 0.5
    // halfway to 1 at fadeFrames, and a change mid-fade turns back from the current position.
    const double weight = 0.5 - 0.5 * std::cos(std::numbers::pi * position / fadeFrames);
    for (int c = 0; c < channels; ++c) {
      float& out = outputs[c][s];
      const double dry = delayed[static_cast<size_t>(c)][static_cast<size_t>(s)];
      out = ToHostFloat(weight * out + (1.0 - weight) * dry);
    }
  }
}

}  // namespace orvo_lv2
