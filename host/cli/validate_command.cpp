// orvo-host validate: the report, the shared helpers of the check groups, and the command itself.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "host/cli/cli_error.h"
#include "host/cli/commands.h"
#include "host/cli/validate.h"

namespace orvo_cli {

// A pass only bumps the counter, while a failure keeps its name, so Failed() is the size of
// failures_ and RunValidate can quote the first failing check.
void ValidationReport::Check(bool passed, const std::string& name, const std::string& figures) {
  out_ << (passed ? "PASS  " : "FAIL  ") << name << ": " << figures << "\n";
  if (passed) {
    ++passed_;
  } else {
    failures_.push_back(name);
  }
}

// Skips count only toward Skipped(), never toward passes or failures.
void ValidationReport::Skip(const std::string& name, const std::string& why) {
  out_ << "SKIP  " << name << ": " << why << "\n";
  ++skipped_;
}

void ValidationReport::Info(const std::string& name, const std::string& figures) {
  out_ << "INFO  " << name << ": " << figures << "\n";
}

// frames grows by count whatever the values. Non-finite samples are kept out of both the subnormal
// count and the peak. For example, {NaN, 1e-40f, -0.8f} gives notFinite 1, subnormal 1 and peak
// 0.8.
void SampleCounts::Add(const float* samples, int64_t count) {
  frames += count;
  for (int64_t i = 0; i < count; ++i) {
    const float v = samples[i];
    if (!std::isfinite(v)) {
      ++notFinite;
    } else {
      if (std::fpclassify(v) == FP_SUBNORMAL) ++subnormal;
      peak = std::max(peak, std::fabs(v));
    }
  }
}

std::string SampleCounts::Describe() const {
  char text[160];
  std::snprintf(text, sizeof text, "%lld samples, peak %.3f, %lld NaN/Inf, %lld subnormal",
                static_cast<long long>(frames), peak, static_cast<long long>(notFinite),
                static_cast<long long>(subnormal));
  return text;
}

std::vector<std::vector<float>> RenderPlanar(orvo_host::EffectInstance& effect,
                                             const std::vector<std::vector<float>>& input,
                                             const std::function<int32_t()>& nextBlock) {
  const size_t channels = input.size();
  // The frame count comes from channel 0 alone. An empty input renders nothing and returns an
  // empty output.
  const int64_t frames = channels > 0 ? static_cast<int64_t>(input[0].size()) : 0;
  std::vector<std::vector<float>> output(channels, std::vector<float>(static_cast<size_t>(frames), 0.0f));
  std::vector<const float*> in(channels);
  std::vector<float*> out(channels);
  // The output pointers point into the result itself, so the effect writes there directly. The
  // last block is clipped to what remains: 1000 frames in blocks of 333 render as 333, 333, 333
  // and 1.
  for (int64_t done = 0; done < frames;) {
    const int32_t block = static_cast<int32_t>(std::min<int64_t>(nextBlock(), frames - done));
    for (size_t c = 0; c < channels; ++c) {
      in[c] = input[c].data() + done;
      out[c] = output[c].data() + done;
    }
    effect.RenderBlock(in.data(), out.data(), block);
    done += block;
  }
  return output;
}

// out copies in's shape. The pointers are taken once, after both vectors have their final sizes,
// and Render reuses them for every block.
BlockBuffers::BlockBuffers(int channels, int32_t frames)
    : in(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames))), out(in) {
  for (size_t c = 0; c < in.size(); ++c) {
    inPointers.push_back(in[c].data());
    outPointers.push_back(out[c].data());
  }
}

void BlockBuffers::Noise(std::mt19937& rng) {
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  for (auto& channel : in)
    for (float& x : channel) x = uniform(rng);
}

void BlockBuffers::Render(orvo_host::EffectInstance& effect) {
  // The block length is channel 0's size, or 0 when there are no channels.
  effect.RenderBlock(inPointers.data(), outPointers.data(),
                     static_cast<int32_t>(in.empty() ? 0 : in[0].size()));
}

const char* LayoutName(orvo_host::Layout layout) {
  return layout == orvo_host::Layout::Mono ? "mono" : "stereo";
}

// The groups run in a fixed order. A HostError ends the remaining groups and counts as a single
// failed "host calls" check. Any other exception is not caught here.
void RunValidate(const CommandLine& line, const CliEnvironment& env, std::ostream& out) {
  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<orvo_host::Module> module = OpenModule(line, env);
  ValidateOptions options;
  options.quick = line.quick;
  options.seed = line.seed;
  out << "validating " << ModulePath(line, env) << " (" << (options.quick ? "quick" : "full") << " run, seed "
      << options.seed << ")\n";
  ValidationReport report(out);
  try {
    ValidateAudio(*module, options, report);
    ValidateAutomationAndState(*module, options, report);
    ValidateRealtime(*module, options, report);
    ValidateEditor(*module, options, report);
  } catch (const orvo_host::HostError& e) {
    report.Check(false, "host calls", e.what());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char totals[160];
  // This total includes skips, while the error message's count below leaves them out.
  std::snprintf(totals, sizeof totals, "totals: %d checks, %d passed, %d failed, %d skipped in %.1f s\n",
                report.Passed() + report.Failed() + report.Skipped(), report.Passed(), report.Failed(),
                report.Skipped(), seconds);
  // The totals are written and flushed before the throw, so the whole report is out before the
  // error is reported.
  out << totals;
  out.flush();
  if (report.Failed() > 0) {
    throw ProcessingError("validation failed: " + std::to_string(report.Failed()) + " of " +
                          std::to_string(report.Passed() + report.Failed()) + " checks failed, the first '" +
                          report.Failures().front() + "'");
  }
}

}  // namespace orvo_cli
