#include "engine/audio_processor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/denormal_guard.h"

namespace {

// ln(10) / 20: turns decibels into a linear factor.
constexpr double kDbToLog = 0.1151292546497;
constexpr double kFilterOrder = 8.0;
// The sample arrays grow in steps of 4096 bytes.
constexpr size_t kGrowthStep = 4096 / sizeof(double);
// Base-rate frames per piece of a chunk: a piece's samples stay in the first-level cache between stages.
constexpr int kPieceFrames = 32;
// The oversampled rate the voicing is made for.
constexpr double kTargetRate = 176400.0;

void ResizeSamples(std::vector<double>& samples, size_t count) {
  if (count > samples.capacity()) samples.reserve((count + kGrowthStep - 1) / kGrowthStep * kGrowthStep);
  samples.resize(count);
}

}  // namespace

AudioProcessor::AudioProcessor()
    : upFilter(std::make_unique<ResamplingFilter>()), downFilter(std::make_unique<ResamplingFilter>()) {
  InitializeCriticalSection(&bufferLock);
  Reconfigure();
}

AudioProcessor::~AudioProcessor() { DeleteCriticalSection(&bufferLock); }

void AudioProcessor::SetOversampling(int factor) {
  oversampling = factor < 1 ? 1 : factor;
  Reconfigure();
  UpdateCoefficients();
}

void AudioProcessor::SetInputGainDb(double dB) { inputGain = std::exp(dB * kDbToLog); }

void AudioProcessor::SetOutputGainDb(double dB) { outputGain = std::exp(dB * kDbToLog); }

void AudioProcessor::SetMix(double wet) { mix = wet; }

void AudioProcessor::SetSampleRate(int hz) { sampleRate = hz; }

void AudioProcessor::SetBlockSize(int frames) { blockSize = frames; }

int AudioProcessor::OversamplingFor(int32_t rate) {
  return rate > 0 ? static_cast<int>(std::floor(kTargetRate / rate)) : 0;
}

void AudioProcessor::Prepare(int32_t rate, int32_t frames) {
  SetSampleRate(rate);
  SetBlockSize(frames);
  SetOversampling(OversamplingFor(rate));
}

void AudioProcessor::Reconfigure() {
  // The cutoff sits at the base rate's Nyquist frequency, so the pair of filters removes everything the
  // base rate cannot carry.
  double settings[Dsp::kMaxSettings] = {};
  settings[0] = static_cast<double>(sampleRate * oversampling);
  settings[1] = kFilterOrder;
  settings[2] = sampleRate * 0.5;
  upFilter->Configure(settings);
  downFilter->Configure(settings);

  // At least one frame's worth, so that ProcessFrames always has room to work in.
  const size_t samples = static_cast<size_t>(std::max(blockSize, 1)) * static_cast<size_t>(oversampling);
  EnterCriticalSection(&bufferLock);
  for (int c = 0; c < 2; ++c) {
    ResizeSamples(wetBuffers[c], samples);
    ResizeSamples(dryBuffers[c], samples);
  }
  LeaveCriticalSection(&bufferLock);
}

void AudioProcessor::ProcessFrames(double** channels, int frames) {
  const DenormalGuard guard;
  // A block longer than the arrays were sized for (at the last Reconfigure) is run in pieces that fit;
  // every stage works sample by sample, so the result is the same as one pass would give.
  const int chunk = static_cast<int>(wetBuffers[0].size() / static_cast<size_t>(oversampling));
  for (int done = 0; done < frames; done += chunk) {
    double* pieces[2] = {channels[0] + done, channels[1] + done};
    ProcessChunk(pieces, std::min(chunk, frames - done));
  }
}

void AudioProcessor::ProcessChunk(double** channels, int frames) {
  const int factor = oversampling;
  const int n = frames * factor;
  double* wet[4] = {wetBuffers[0].data(), wetBuffers[1].data(), dryBuffers[0].data(), dryBuffers[1].data()};

  // A sample that is not finite (NaN or infinite, from the host or from the gain) becomes silence here:
  // past this point it would settle in every recursive state and never leave, and a NaN would even hold
  // the loop gain at its maximum. The comparison is false for NaN, so one test catches all three.
  for (int c = 1; c >= 0; --c) {
    double* io = channels[c];
    for (int i = 0; i < frames; ++i) {
      const double v = io[i] * inputGain;
      io[i] = std::fabs(v) <= DBL_MAX ? v : 0.0;
    }
  }

  if (factor == 1) {
    for (int c = 1; c >= 0; --c) std::copy(channels[c], channels[c] + frames, wet[c]);
    ProcessPiece(wet, n);
    for (int c = 1; c >= 0; --c) std::copy(wet[c], wet[c] + n, channels[c]);
    return;
  }

  // The stuffed sample carries the factor to restore the level that the inserted zeros take away.
  const double stuffGain = factor;
  for (int c = 0; c < 2; ++c) {
    const double* in = channels[c];
    double* out = wet[c];
    std::fill(out, out + n, 0.0);
    for (int i = 0; i < frames; ++i) out[i * factor] = stuffGain * in[i];
  }

  // The chunk runs in pieces, and the down filter of one piece runs in the same pass as the up filter of
  // the next: two independent pairs of recurrences side by side. Every stage works sample by sample, so
  // the result is the same as whole-chunk passes give.
  const int piece = kPieceFrames * factor;
  const bool reordered = !exactArithmetic;
  if (reordered) {
    upFilter->FilterBlockReordered(std::min(piece, n), wet);
  } else {
    upFilter->FilterBlock(std::min(piece, n), wet);
  }
  for (int start = 0; start < n; start += piece) {
    const int length = std::min(piece, n - start);
    double* part[4] = {wet[0] + start, wet[1] + start, wet[2] + start, wet[3] + start};
    ProcessPiece(part, length);
    const int next = start + length;
    const int nextLength = std::min(piece, n - next);
    double* ahead[2] = {wet[0] + next, wet[1] + next};
    if (nextLength > 0) downFilter->FilterBlockAlongside(*upFilter, nextLength, part, ahead, reordered);
    if (nextLength < length) {
      double* rest[2] = {part[0] + nextLength, part[1] + nextLength};
      if (reordered) {
        downFilter->FilterBlockReordered(length - nextLength, rest);
      } else {
        downFilter->FilterBlock(length - nextLength, rest);
      }
    }
  }
  for (int c = 0; c < 2; ++c) {
    const double* in = wet[c];
    double* out = channels[c];
    for (int i = 0; i < frames; ++i) out[i] = in[i * factor];
  }
}

void AudioProcessor::ProcessPiece(double** wet, int n) {
  for (int c = 1; c >= 0; --c) std::copy(wet[c], wet[c] + n, wet[c + 2]);

  ProcessOversampled(wet, n);

  // Mix and output gain in one pass; the per-sample arithmetic is that of the separate passes.
  const double wetShare = mix;
  const double dryShare = 1.0 - mix;
  const double gain = outputGain;
  for (int c = 0; c < 2; ++c) {
    double* out = wet[c];
    const double* dry = wet[c + 2];
    for (int i = 0; i < n; ++i) out[i] = (out[i] * wetShare + dry[i] * dryShare) * gain;
  }
}
