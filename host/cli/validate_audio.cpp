// Audio checks: every layout at every supported rate, with fixed and changing block sizes, fed noise,
// silence, DC, a full-scale square, a note that ends in silence, denormal-level input and input holding NaN
// and infinities, once with the three switches (Analog Saturation, Analog Hiss, Bright Mod) on and once
// with them off, since the hiss's noise hides whatever a decay leaves. Outputs, as the host receives them,
// must hold no NaN, infinity or subnormal value anywhere. Latency: what the module reports at each rate,
// beside the delay of its impulse response, as information.
#include <cmath>
#include <cstdio>
#include <limits>

#include "host/cli/validate.h"

namespace orvo_cli {
namespace {

using orvo_host::Layout;

enum class Signal { kNoise, kSilence, kDc, kSquare, kNoteEnd, kDenormal, kNanInf };

const Signal kSignals[] = {Signal::kNoise,   Signal::kSilence,  Signal::kDc,    Signal::kSquare,
                           Signal::kNoteEnd, Signal::kDenormal, Signal::kNanInf};

const char* SignalName(Signal signal) {
  switch (signal) {
    case Signal::kNoise:
      return "noise";
    case Signal::kSilence:
      return "silence";
    case Signal::kDc:
      return "DC 0.5";
    case Signal::kSquare:
      return "full-scale square";
    case Signal::kNoteEnd:
      return "note, then silence";
    case Signal::kDenormal:
      return "denormal-level noise";
    case Signal::kNanInf:
      return "NaN/Inf then noise";
  }
  return "";
}

std::vector<std::vector<float>> MakeSignal(Signal signal, int channels, int64_t frames, double rate,
                                           std::mt19937& rng) {
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  std::vector<std::vector<float>> input(static_cast<size_t>(channels),
                                        std::vector<float>(static_cast<size_t>(frames), 0.0f));
  for (int c = 0; c < channels; ++c) {
    std::vector<float>& x = input[static_cast<size_t>(c)];
    for (int64_t i = 0; i < frames; ++i) {
      switch (signal) {
        case Signal::kNoise:
        case Signal::kNanInf:
          x[i] = uniform(rng);
          break;
        case Signal::kSilence:
          break;
        case Signal::kDc:
          x[i] = 0.5f;
          break;
        case Signal::kSquare:
          x[i] = (i / 50) % 2 == 0 ? 1.0f : -1.0f;
          break;
        case Signal::kNoteEnd:
          // A plucked 220 Hz note over the first fifth; its tail then decays in silence.
          if (i < frames / 5) {
            const double t = static_cast<double>(i) / rate;
            x[i] =
                static_cast<float>(0.5 * std::exp(-20.0 * t) * std::sin(2.0 * 3.141592653589793 * 220.0 * t));
          }
          break;
        case Signal::kDenormal:
          // Below the smallest normal float (1.2e-38): every sample is subnormal or zero.
          x[i] = uniform(rng) * 1e-38f;
          break;
      }
    }
    if (signal == Signal::kNanInf) {
      // The bad values sit in the first 64 frames, where the first block of every pattern holds them.
      const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
      for (int64_t i = 0; i < std::min<int64_t>(frames, 64); i += 7) x[i] = bad[(i / 7) % 3];
    }
  }
  return input;
}

struct BlockPattern {
  int32_t fixed;  // 0: sizes that change between calls
  std::string Name() const { return fixed > 0 ? "blocks of " + std::to_string(fixed) : "changing blocks"; }
};

std::function<int32_t()> BlockSource(const BlockPattern& pattern, std::mt19937& rng) {
  if (pattern.fixed > 0) return [size = pattern.fixed] { return size; };
  // Sizes a workstation uses, and odd ones between them.
  return [&rng] {
    static const int32_t kSizes[] = {1, 32, 64, 333, 512, 1024, 4096};
    const uint32_t pick = rng() % 10;
    return pick < 7 ? kSizes[pick] : static_cast<int32_t>(1 + rng() % 4096);
  };
}

// The three switches all on, or all off.
void SetSwitches(orvo_host::EffectInstance& effect, bool on) {
  for (const char* name : {"Analog Saturation", "Analog Hiss", "Bright Mod"})
    effect.SetParameter(name, on ? "on" : "off");
}

void CheckSignal(orvo_host::Module& module, Layout layout, double rate, const BlockPattern& pattern,
                 bool switchesOn, Signal signal, int64_t frames, std::mt19937& rng,
                 ValidationReport& report) {
  std::unique_ptr<orvo_host::EffectInstance> effect = module.CreateInstance(layout, rate);
  SetSwitches(*effect, switchesOn);
  const int channels = effect->InputChannels();
  const std::vector<std::vector<float>> input = MakeSignal(signal, channels, frames, rate, rng);
  const std::vector<std::vector<float>> output = RenderPlanar(*effect, input, BlockSource(pattern, rng));

  SampleCounts counts;
  for (const std::vector<float>& channel : output) counts.Add(channel.data(), frames);
  char name[192];
  std::snprintf(name, sizeof name, "audio %s %.0f Hz, %s, switches %s, %s", LayoutName(layout), rate,
                pattern.Name().c_str(), switchesOn ? "on" : "off", SignalName(signal));
  report.Check(counts.Clean(), name, counts.Describe());
}

// The latency the module reports at one rate, beside the delay its impulse response shows (where the
// response peaks), as information: a host compensates by the reported figure.
void ReportLatency(orvo_host::Module& module, Layout layout, double rate, ValidationReport& report) {
  std::unique_ptr<orvo_host::EffectInstance> effect = module.CreateInstance(layout, rate);
  const int channels = effect->InputChannels();
  const int64_t frames = static_cast<int64_t>(rate / 10);
  std::vector<std::vector<float>> input(static_cast<size_t>(channels),
                                        std::vector<float>(static_cast<size_t>(frames), 0.0f));
  for (auto& channel : input) channel[0] = 0.5f;
  effect->SetParameter("Analog Hiss", "off");
  const auto output = RenderPlanar(*effect, input, [] { return 512; });
  int64_t peakAt = 0;
  for (int64_t i = 1; i < frames; ++i)
    if (std::fabs(output[0][i]) > std::fabs(output[0][peakAt])) peakAt = i;
  char name[96], figures[160];
  std::snprintf(name, sizeof name, "latency %s %.0f Hz", LayoutName(layout), rate);
  std::snprintf(figures, sizeof figures, "reported %d samples, measured %lld (the impulse response's peak)",
                effect->Latency(), static_cast<long long>(peakAt));
  report.Info(name, figures);
}

}  // namespace

void ValidateAudio(orvo_host::Module& module, const ValidateOptions& options, ValidationReport& report) {
  const std::vector<double> rates =
      options.quick ? std::vector<double>{22050, 48000, 192000}
                    : std::vector<double>{22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
  const std::vector<BlockPattern> patterns =
      options.quick ? std::vector<BlockPattern>{{1}, {64}, {333}, {4096}, {0}}
                    : std::vector<BlockPattern>{{1}, {32}, {64}, {333}, {512}, {1024}, {4096}, {0}};
  std::mt19937 rng(options.seed);
  for (Layout layout : {Layout::Mono, Layout::Stereo}) {
    for (double rate : rates) {
      for (const BlockPattern& pattern : patterns) {
        // A tenth of a second (half a second in the full run); single-frame blocks are held shorter, as
        // each is a whole host call.
        int64_t frames = static_cast<int64_t>(rate / (options.quick ? 10 : 2));
        if (pattern.fixed == 1) frames = std::min<int64_t>(frames, options.quick ? 2048 : 8192);
        for (bool switchesOn : {true, false})
          for (Signal signal : kSignals)
            CheckSignal(module, layout, rate, pattern, switchesOn, signal, frames, rng, report);
      }
      ReportLatency(module, layout, rate, report);
    }
  }
}

}  // namespace orvo_cli
