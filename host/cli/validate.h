// orvo-host validate: drives the module the way the strictest plug-in validators do and reports one line
// per check with its figures, then the totals. The groups of checks live in their own files:
//   validate_audio.cpp     layouts, rates, block sizes, switches and hostile signals; latency (information)
//   validate_state.cpp     random automation, hostile positions, state round trips, odd chunk data
//   validate_realtime.cpp  heap allocations on the render path, render and host threads together
//   validate_editor.cpp    opening and closing the editor, its first frame, and careless hosts
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "host/orvo_host.h"

namespace orvo_cli {

struct ValidateOptions {
  bool quick = false;  // a smaller matrix that runs in a few seconds (part of the test suite)
  uint32_t seed = 1;   // every random input, position and block size follows from it
};

class ValidationReport {
 public:
  explicit ValidationReport(std::ostream& out) : out_(out) {}
  // One line: "PASS  name: figures" or "FAIL  name: figures".
  void Check(bool passed, const std::string& name, const std::string& figures);
  void Skip(const std::string& name, const std::string& why);
  // "INFO  name: figures", a measurement that is no check and counts in no total.
  void Info(const std::string& name, const std::string& figures);
  int Passed() const { return passed_; }
  int Failed() const { return static_cast<int>(failures_.size()); }
  int Skipped() const { return skipped_; }
  const std::vector<std::string>& Failures() const { return failures_; }

 private:
  std::ostream& out_;
  int passed_ = 0;
  int skipped_ = 0;
  std::vector<std::string> failures_;
};

// What a run of output samples holds.
struct SampleCounts {
  int64_t frames = 0;
  int64_t notFinite = 0;
  int64_t subnormal = 0;
  float peak = 0.0f;
  void Add(const float* samples, int64_t count);
  bool Clean() const { return notFinite == 0 && subnormal == 0; }
  std::string Describe() const;
};

// One block's planar buffers (noise in, output out) and the pointer arrays the host library takes.
struct BlockBuffers {
  BlockBuffers(int channels, int32_t frames);
  void Noise(std::mt19937& rng);  // fills the inputs with uniform noise in -0.5 .. 0.5
  void Render(orvo_host::EffectInstance& effect);
  std::vector<std::vector<float>> in, out;
  std::vector<const float*> inPointers;
  std::vector<float*> outPointers;
};

// Renders frames of planar input (one vector per channel) in blocks whose sizes come from nextBlock and
// returns the planar output.
std::vector<std::vector<float>> RenderPlanar(orvo_host::EffectInstance& effect,
                                             const std::vector<std::vector<float>>& input,
                                             const std::function<int32_t()>& nextBlock);

void ValidateAudio(orvo_host::Module& module, const ValidateOptions& options, ValidationReport& report);
void ValidateAutomationAndState(orvo_host::Module& module, const ValidateOptions& options,
                                ValidationReport& report);
void ValidateRealtime(orvo_host::Module& module, const ValidateOptions& options, ValidationReport& report);
void ValidateEditor(orvo_host::Module& module, const ValidateOptions& options, ValidationReport& report);

const char* LayoutName(orvo_host::Layout layout);

}  // namespace orvo_cli
