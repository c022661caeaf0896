#include "engine/dsp/param_info.h"

#include <cmath>
#include <cstdio>

namespace Dsp {

namespace {

double LinearToControl(const ParamInfo& info, double x) {
  return (x - info.minValue) / (info.maxValue - info.minValue);
}

double LinearFromControl(const ParamInfo& info, double p) {
  return (info.maxValue - info.minValue) * p + info.minValue;
}

double IntegerFromControl(const ParamInfo& info, double p) {
  return std::floor((info.maxValue - info.minValue) * p + info.minValue + 0.5);
}

// Frequencies move on a base-1.5 logarithmic scale so that the control spends its travel evenly per
// musical interval.
double Log15(double v) { return std::log(v) / std::log(1.5); }

double Log15ToControl(const ParamInfo& info, double x) {
  return (Log15(x) - Log15(info.minValue)) / (Log15(info.maxValue) - Log15(info.minValue));
}

double Log15FromControl(const ParamInfo& info, double p) {
  return std::pow(1.5, (Log15(info.maxValue) - Log15(info.minValue)) * p + Log15(info.minValue));
}

// Truncated toward zero; formatted from the double so that values beyond any integer type (or not finite)
// still give a text instead of undefined behaviour.
std::string IntegerText(const ParamInfo&, double x) {
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", std::trunc(x) + 0.0);
  return text;
}

std::string HertzText(const ParamInfo& info, double x) { return IntegerText(info, x) + " Hz"; }

}  // namespace

ParamInfo SampleRateParam() {
  return ParamInfo{idSampleRate,      "Fs",     "Sample Rate", 11025, 192000, 44100, LinearToControl,
                   LinearFromControl, HertzText};
}

ParamInfo OrderParam() {
  return ParamInfo{idOrder, "Order", "Order", 1, 8, 2, LinearToControl, IntegerFromControl, IntegerText};
}

ParamInfo CutoffFrequencyParam() {
  return ParamInfo{idFrequency, "Fc",           "Cutoff Frequency", 10,       22040,
                   2000,        Log15ToControl, Log15FromControl,   HertzText};
}

}  // namespace Dsp
