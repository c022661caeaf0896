#include "host/cli/demo_synth.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "framework/host_float.h"

namespace orvo_cli {

namespace {

struct Pluck {
  double startSeconds;
  double frequency;
  double ringSeconds;  // decay time to -60 dB while the string is left ringing
  double holdSeconds;  // then the string is damped by the fretting hand
  double gain;
};

// E minor pentatonic run, then an E power chord held to the end.
const Pluck kPhrase[] = {
    {0.00, 164.81, 1.6, 0.45, 0.8}, {0.50, 196.00, 1.6, 0.45, 0.8}, {1.00, 220.00, 1.6, 0.45, 0.8},
    {1.50, 246.94, 1.8, 0.90, 0.9}, {2.50, 82.41, 4.0, 10.0, 1.0},  {2.52, 123.47, 3.6, 10.0, 0.8},
    {2.54, 164.81, 3.2, 10.0, 0.7},
};

// A small xorshift generator: the same sequence on every platform and library.
class NoiseSource {
 public:
  explicit NoiseSource(uint32_t seed) : state(seed) {}
  double Next() {  // uniform in [-1, 1)
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t state;
};

// One string: a delay line of one period whose output is averaged with the previous output and fed
// back with a loss chosen so the fundamental decays by 60 dB in ringSeconds.
void AddPluck(const Pluck& pluck, NoiseSource& noise, std::vector<double>& out) {
  const double rate = kDemoSampleRate;
  const size_t period = static_cast<size_t>(std::lround(rate / pluck.frequency));
  const double loopGain = std::pow(0.001, 1.0 / (pluck.ringSeconds * pluck.frequency));
  const double ringLoss = loopGain / std::cos(std::numbers::pi * pluck.frequency / rate);
  const double dampLoss = std::pow(0.001, 1.0 / (0.08 * pluck.frequency));  // 80 ms to silence

  // A softened noise burst: a one-pole low-pass takes the harshness off the pick attack.
  std::vector<double> line(period);
  double smooth = 0.0, mean = 0.0;
  for (double& s : line) {
    smooth += 0.5 * (noise.Next() - smooth);
    s = smooth;
    mean += smooth;
  }
  mean /= static_cast<double>(period);
  for (double& s : line) s = (s - mean) * pluck.gain;

  const size_t start = static_cast<size_t>(pluck.startSeconds * rate);
  const size_t hold = static_cast<size_t>(pluck.holdSeconds * rate);
  double previous = 0.0;
  for (size_t n = 0; start + n < out.size(); ++n) {
    const double loss = n < hold ? ringLoss : dampLoss;
    double& slot = line[n % period];
    const double current = slot;
    out[start + n] += current;
    slot = loss * 0.5 * (current + previous);
    previous = current;
  }
}

}  // namespace

AudioData SynthesiseGuitarPhrase() {
  std::vector<double> mix(static_cast<size_t>(kDemoSeconds * kDemoSampleRate), 0.0);
  NoiseSource noise(0x0DDBA11u);
  for (const Pluck& pluck : kPhrase) AddPluck(pluck, noise, mix);

  double peak = 0.0;
  for (double s : mix) peak = std::max(peak, std::abs(s));
  const double scale = peak > 0.0 ? 0.5 / peak : 0.0;
  AudioData audio;
  audio.channels = 1;
  audio.sampleRate = kDemoSampleRate;
  audio.samples.reserve(mix.size());
  for (double s : mix) audio.samples.push_back(ToHostFloat(s * scale));
  return audio;
}

}  // namespace orvo_cli
