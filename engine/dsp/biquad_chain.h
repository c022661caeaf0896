// A cascade of second-order stages built from a digital root layout, with its frequency response.
#pragma once

#include <array>
#include <cstdint>

#include "engine/dsp/complex_math.h"
#include "engine/dsp/root_layout.h"

namespace Dsp {

constexpr int kMaxStages = (kMaxPoles + 1) / 2;

// One stage, (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2), stored divided by a0.
struct BiquadCoefficients {
  double a0 = 1.0;
  double a1 = 0.0;
  double a2 = 0.0;
  double b1 = 0.0;
  double b2 = 0.0;
  double b0 = 1.0;

  void Set(double na0, double na1, double na2, double nb0, double nb1, double nb2);
};

class BiquadChain {
 public:
  explicit BiquadChain(int32_t capacity = kMaxStages) : capacity(capacity) {}

  // Rebuilds the stages from a digital layout, one per pair, and scales stage 0 so that the chain has
  // the layout's reference gain at its reference frequency.
  void Build(const RootLayout& layout);
  // Response at f cycles per sample.
  Complex Response(double f) const;

  int32_t StageCount() const { return stageCount; }
  int32_t Capacity() const { return capacity; }
  const BiquadCoefficients& Stage(int index) const { return stages[index]; }

 private:
  int32_t stageCount = 0;
  int32_t capacity;
  std::array<BiquadCoefficients, kMaxStages> stages{};
};

}  // namespace Dsp
