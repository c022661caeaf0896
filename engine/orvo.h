// The feedback compressor-sustainer that runs inside the processing frame at the oversampled rate.
//
// The owner (the plug-in) writes the settings fields below directly, under its own lock, between blocks,
// sets the attack time through SetAttackMs (which keeps attackCoeff in step with it) and drives the
// frame's setters (Prepare for a new rate or block size); the frame calls UpdateCoefficients after every
// SetOversampling and ProcessOversampled once per block.
//
// Per sample: optional input saturation, a pre-emphasis built on a 10 kHz low-pass, the loop gain left by
// the previous sample, optional saturation, optional hiss, an optional 1 kHz tone low-pass, then a detector
// against a fixed threshold that drives the gain envelope (fast release, attack-time rise), the gain law
// for the next sample, the output level and an optional final saturation.
#pragma once

#include <cstdint>

#include "engine/audio_processor.h"
#include "engine/first_order_section.h"
#include "engine/hiss_generator.h"

class Orvo final : public AudioProcessor {
 public:
  Orvo();
  ~Orvo() = default;

  void ProcessOversampled(double** channels, int count) override;
  void UpdateCoefficients() override;

  // The largest s for which s * scale, rounded, does not exceed the detector's threshold. Rounding a
  // product is monotonic in s, so the scaled value exceeds the threshold exactly when s exceeds this.
  static double DetectorLimit(double scale);
  // Smoothing coefficient of the rising envelope for an attack time in milliseconds at `rate` Hz.
  static double AttackCoeffFor(double attackMs, int32_t rate);
  // Sets attackMs and recomputes attackCoeff for it at the current oversampled rate.
  void SetAttackMs(double ms);
  // Restarts the hiss generator from `seed` (instances start from the same default seed).
  void SeedHiss(uint32_t seed) { hissGenerator.Seed(seed); }

  double level = 0.0;
  double attackMs = 100.0;
  double sustain = 0.0;
  double loopGain = 1.0;
  bool saturate = true;
  bool hiss = true;
  bool monoInput = false;
  bool bright = false;
  bool bypass = false;
  double envelope = 0.0;
  int32_t oversampledRate = 44100;
  double attackCoeff;
  double releaseCoeff;
  FirstOrderSection emphasis;
  FirstOrderSection tone;

 private:
  template <bool Exact>
  void RunVoicing(double* left, double* right, int count);
  template <bool Tone, bool Exact>
  void RunSaturation(double* left, double* right, int count);
  template <bool Saturate, bool Hiss, bool Tone, bool Exact>
  void Run(double* left, double* right, int count);

  HissGenerator hissGenerator;
  // The default arithmetic's drive at the end of the last block and the gain factor it was scaled by.
  double carriedDrive = 0.0;
  double carriedFactor = 0.0;
};
