// The LV2 plug-in's bypass: a crossfade between the processed signal and the input delayed by the reported
// latency, so that switching is free of clicks and both sides keep the same timing.
//
// The fade lasts 30 ms along a raised cosine. A hard switch jumps by the whole difference between the two
// signals; over 30 ms the weight's slope and curvature add so little that a low note's own sample-to-sample
// curvature stays the largest in the output (20 ms already came within 0.3% of it). It still sounds
// immediate, and automation that switches every 100 ms completes each fade. Once a fade has ended the
// output is the processed signal itself, or the delayed input itself, sample for sample.
//
// Buffers are sized at construction; Mix allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace orvo_lv2 {

class BypassCrossfade {
 public:
  static constexpr double kFadeSeconds = 0.03;

  BypassCrossfade(int channels, double sampleRate, int32_t delayFrames, int32_t maxFrames);

  int32_t DelayFrames() const { return delay; }
  // Clears the delay line and takes `active` at once, without a fade (a fresh start).
  void Reset(bool active);
  // Reads `frames` (at most maxFrames) input samples of every channel into the delay line; call it before
  // the processed signal overwrites the input (hosts may process in place).
  void TakeInput(const float* const* inputs, int32_t frames);
  // Turns the processed signal in outputs into the output: the processed signal where active, the delayed
  // input where not, and a crossfade after every change of `active`.
  void Mix(float* const* outputs, int32_t frames, bool active);

 private:
  const int channels;
  const int32_t delay;
  const int32_t fadeFrames;
  int32_t position;  // 0 (delayed input) .. fadeFrames (processed)
  int32_t linePosition = 0;
  std::vector<float> line;                  // channels x delay, the input of the last `delay` frames
  std::vector<std::vector<float>> delayed;  // the delayed input of the current piece, per channel
};

}  // namespace orvo_lv2
