// Descriptors of a filter's settings: range, default, the mapping to a control position and a text form.
#pragma once

#include <cstdint>
#include <string>

namespace Dsp {

struct ParamInfo {
  int32_t id;
  const char* shortName;
  const char* longName;
  double minValue;
  double maxValue;
  double defaultValue;
  double (*toControl)(const ParamInfo& info, double nativeValue);
  double (*fromControl)(const ParamInfo& info, double controlValue);
  std::string (*toText)(const ParamInfo& info, double nativeValue);
};

// Identifiers of the settings a filter can describe.
enum ParamId : int32_t {
  idSampleRate = 0,
  idFrequency = 1,
  idOrder = 7,
};

ParamInfo SampleRateParam();
ParamInfo OrderParam();
ParamInfo CutoffFrequencyParam();

}  // namespace Dsp
