// The Legendre (optimum-L) low-pass design: an analog prototype normalised to 1 rad/s, mapped to the
// digital cutoff by a prewarped bilinear transform, and a chain of biquads with unity gain at 0 Hz.
#pragma once

#include <cstdint>

#include "engine/dsp/biquad_chain.h"
#include "engine/dsp/optimum_l.h"
#include "engine/dsp/param_info.h"
#include "engine/dsp/root_layout.h"

namespace Dsp::Legendre::Design {

// Everything of the low-pass design that does not depend on the largest order it was sized for.
class LowPassDesign {
 public:
  static int32_t KindCode() { return 0; }
  static const char* DisplayName() { return "Legendre Low Pass"; }
  static int32_t ParameterCount() { return 3; }
  // Settings in order: sample rate, order, cutoff frequency. Throws std::logic_error for other indices.
  static ParamInfo DescribeParameter(int32_t index);

  // Redesigns from the settings array (sample rate, order, cutoff).
  void ApplySettings(const double* settings);

  // Fills the analog layout for order n; keeps the previous prototype when n is unchanged.
  void DesignPrototype(int32_t order);
  // Fills the digital layout from the analog one; fc is the cutoff as a fraction of the sample rate.
  void TransformToDigital(double fc);

  int32_t MaxOrder() const { return maxOrder; }
  int32_t CachedOrder() const { return cachedOrder; }
  // How many prototypes have really been computed (not served from the cache).
  int64_t PrototypeComputations() const { return prototypeComputations; }
  const RootLayout& AnalogLayout() const { return analog; }
  const RootLayout& DigitalLayout() const { return digital; }
  const BiquadChain& Chain() const { return chain; }

 protected:
  explicit LowPassDesign(int32_t maxOrder) : maxOrder(maxOrder), chain((maxOrder + 1) / 2) {}

 private:
  int32_t maxOrder;
  RootLayout analog;
  RootLayout digital;
  int32_t cachedOrder = -1;
  int64_t prototypeComputations = 0;
  BiquadChain chain;
};

// A low-pass of order 1 ... HighestOrder.
template <int HighestOrder>
class LowPass : public LowPassDesign {
  static_assert(HighestOrder >= 1 && HighestOrder <= kMaxOrder, "the design supports orders 1 to 8");

 public:
  LowPass() : LowPassDesign(HighestOrder) {}
};

}  // namespace Dsp::Legendre::Design
