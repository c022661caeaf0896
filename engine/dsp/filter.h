// The filter interface and the templates that assemble a filter from a design, a channel count and a
// per-channel state form. A redesign (ApplySettings) never touches the channel states; only ClearState
// clears their histories.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/dsp/param_info.h"
#include "engine/dsp/root_layout.h"

namespace Dsp {

constexpr int kMaxSettings = 8;

class Filter {
 public:
  virtual ~Filter() = default;

  virtual int32_t KindCode() const = 0;
  virtual std::string DisplayName() const = 0;
  virtual int32_t ParameterCount() const = 0;
  virtual ParamInfo DescribeParameter(int32_t index) const = 0;
  virtual std::vector<RootPair> PoleZeroPairs() const = 0;
  // Response at f cycles per sample.
  virtual std::complex<double> FrequencyResponse(double f) const = 0;
  virtual int32_t ChannelCount() const = 0;
  virtual void ClearState() = 0;
  virtual void FilterBlock(int32_t count, double* const* channels) = 0;
  virtual void FilterBlockFloat(int32_t count, float* const* channels) = 0;
  virtual void ApplySettings(const double* newSettings) = 0;

  // Stores the settings (in the design's parameter order) and redesigns the filter.
  void Configure(const double newSettings[kMaxSettings]) {
    for (int i = 0; i < kMaxSettings; ++i) settings[i] = newSettings[i];
    ApplySettings(settings);
  }

  double settings[kMaxSettings] = {};
};

template <class DesignClass>
class FilterDesignBase : public Filter {
 public:
  int32_t KindCode() const override { return DesignClass::KindCode(); }
  std::string DisplayName() const override { return DesignClass::DisplayName(); }
  int32_t ParameterCount() const override { return DesignClass::ParameterCount(); }
  ParamInfo DescribeParameter(int32_t index) const override { return DesignClass::DescribeParameter(index); }
  std::vector<RootPair> PoleZeroPairs() const override {
    const RootLayout& layout = design.DigitalLayout();
    return std::vector<RootPair>(layout.pairs.begin(), layout.pairs.begin() + layout.PairCount());
  }
  std::complex<double> FrequencyResponse(double f) const override { return design.Chain().Response(f); }
  void ApplySettings(const double* newSettings) override { design.ApplySettings(newSettings); }

  const DesignClass& Design() const { return design; }

 protected:
  DesignClass design;
};

template <class DesignClass, int Channels, class StateType>
class FilterDesign final : public FilterDesignBase<DesignClass> {
 public:
  int32_t ChannelCount() const override { return Channels; }
  void ClearState() override {
    for (StateType& s : state) s.Clear();
  }
  void FilterBlock(int32_t count, double* const* channels) override { Run(count, channels); }
  void FilterBlockFloat(int32_t count, float* const* channels) override { Run(count, channels); }
  // FilterBlock with the state type's quicker order of operations (DirectFormII: offsetFirst).
  void FilterBlockReordered(int32_t count, double* const* channels) {
    StateType::Process(state.data(), Channels, this->design.Chain(), count, channels, true);
  }
  // Filters `mine` with this filter and `theirs` with `other`, `count` samples of two channels each, in
  // one pass; each result is what its filter gives on its own (FilterBlock, or with `reordered`
  // FilterBlockReordered).
  void FilterBlockAlongside(FilterDesign& other, int32_t count, double* const* mine, double* const* theirs,
                            bool reordered) requires(Channels == 2) {
    StateType::ProcessAlongside(state.data(), this->design.Chain(), mine, other.state.data(),
                                other.design.Chain(), theirs, count, reordered);
  }

 private:
  template <typename Sample>
  void Run(int32_t count, Sample* const* channels) {
    StateType::Process(state.data(), Channels, this->design.Chain(), count, channels);
  }

  std::array<StateType, Channels> state{};
};

}  // namespace Dsp
