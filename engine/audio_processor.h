// The processing frame around the effect's per-sample algorithm.
//
// Lifecycle: the owner constructs the frame (filters designed for 44100 Hz, buffers for 512 frames), then
// calls Prepare with the host's rate and block size: SetSampleRate, SetBlockSize, then SetOversampling with
// the factor the rate calls for, which alone makes the new rate and size take effect (Reconfigure) and
// asks the subclass for its rate-dependent coefficients (UpdateCoefficients).
// After that any number of ProcessFrames calls follow, each with two channels of doubles at the base rate.
// SetMix and the gain setters may be called between blocks. The owner serialises every call with its own
// lock; ProcessFrames itself allocates nothing and takes no lock. bufferLock is held only while the
// sample arrays are resized.
//
// One block: input gain, zero-stuffing by the oversampling factor and the anti-imaging low-pass, a dry
// copy, the subclass's ProcessOversampled on the wet signal, the dry/wet mix, the output gain, and the
// anti-aliasing low-pass followed by decimation back to the base rate.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/dsp/legendre_filter.h"
#include "platform/win32.h"

#ifdef ORVO_EXACT_ARITHMETIC
constexpr bool kExactArithmeticByDefault = true;
#else
constexpr bool kExactArithmeticByDefault = false;
#endif

class AudioProcessor {
 public:
  // The pair of eighth-order low-passes that raise and lower the rate.
  using ResamplingFilter = Dsp::FilterDesign<Dsp::Legendre::Design::LowPass<8>, 2, Dsp::DirectFormII>;

  AudioProcessor();
  AudioProcessor(const AudioProcessor&) = delete;
  AudioProcessor& operator=(const AudioProcessor&) = delete;

  virtual void SetOversampling(int factor);
  virtual void SetInputGainDb(double dB);
  virtual void SetOutputGainDb(double dB);
  virtual void SetMix(double wet);
  virtual void SetSampleRate(int hz);
  virtual void SetBlockSize(int frames);
  // Processes `count` samples of channels[0] and channels[1] in place at the oversampled rate. The array
  // also holds the two dry buffers at [2] and [3]; the subclass uses only the first two.
  virtual void ProcessOversampled(double** channels, int count) = 0;
  // Recomputes everything that depends on the oversampled rate sampleRate * oversampling.
  virtual void UpdateCoefficients() = 0;

  // The oversampling factor for a base rate: the oversampled rate is 176.4 kHz or just below it, and rates
  // above 176.4 kHz run at their own rate. A rate that is not positive has no factor and gets 0 (which
  // SetOversampling raises to 1) instead of a division by zero.
  static int OversamplingFor(int32_t rate);
  // Takes a new base rate and block size in the order the frame expects, with the rate's oversampling.
  void Prepare(int32_t rate, int32_t frames);

  // Processes one block of two channels in place at the base rate.
  void ProcessFrames(double** channels, int frames);
  // Designs both filters for the current rates and sizes the sample arrays.
  void Reconfigure();

  int32_t sampleRate = 44100;
  int32_t oversampling = 1;
  int32_t blockSize = 512;
  double outputGain = 1.0;
  double inputGain = 1.0;
  double mix = 1.0;
  // Runs the frame and the voicing with the reference arithmetic (the resampling filters' operations in
  // their defining order, the C library's tanh, the gain law's divisions one by one), somewhat slower;
  // the default arithmetic differs from it by an ulp or two per step. Builds configured with
  // ORVO_EXACT_ARITHMETIC start every instance with it.
  bool exactArithmetic = kExactArithmeticByDefault;
  std::unique_ptr<ResamplingFilter> upFilter;
  std::unique_ptr<ResamplingFilter> downFilter;
  std::array<std::vector<double>, 2> dryBuffers;
  std::array<std::vector<double>, 2> wetBuffers;
  CRITICAL_SECTION bufferLock;

 protected:
  // Not virtual: the frame is always destroyed through its most derived type, never through a pointer to
  // the frame, so the destructor is kept out of reach of such a delete.
  ~AudioProcessor();

 private:
  void ProcessChunk(double** channels, int frames);
  // The dry copy, the subclass's processing and the mix of `n` oversampled samples of the four arrays.
  void ProcessPiece(double** wet, int n);
};
