/*
 * Parameter records hold a plain value inside min..max, with a step, a curve and optional texts
 * for whole values. DefineFloat or DefineBoolean set the range and work out how many decimals to
 * show. SetFromNormalised and ToNormalised map between a 0..1 position and the plain value through
 * the power curve. FormatValue, HostLabel and the value-text lookups turn values into display
 * text. The plug-in base also uses CopyFixedText for its names.
 */
#include "framework/plugin_param.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

// Saturates instead of overflowing the cast: NaN gives 0, values past either limit give that
// limit, and anything else truncates toward zero, so -2.7 gives -2.
int32_t TruncateToInt32(double x) {
  if (std::isnan(x)) return 0;
  if (x <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  if (x >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(x);
}

// Copies at most size - 1 bytes and always terminates: with size 4, "abcdef" becomes "abc".
void CopyFixedText(char* dest, int size, const char* text) {
  if (size <= 0) return;
  if (text == nullptr) text = "";
  size_t n = std::strlen(text);
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(dest, text, n);
  dest[n] = '\0';
}

void PluginParam::DefineFloat(const char* newName, double newDefault, double newMin, double newMax,
                              double newStep, const char* newLabel, const char* newGroup, double newCurve) {
  if (kind == kParamUnset) kind = kParamFloat;
  CopyFixedText(name, sizeof name, newName);
  CopyFixedText(label, sizeof label, newLabel);
  CopyFixedText(group, sizeof group, newGroup);
  min = newMin;
  step = newStep;
  value = newDefault;
  defaultValue = newDefault;
  decimals = 0;
  // A range narrower than one step would make the normalised mapping divide by (nearly) nothing.
  max = newMax > newMin + newStep ? newMax : newMin + newStep;
  // Counts the decimals the step needs, at most 6: a step of 0.25 becomes 2.5, then 25, giving 2;
  // a step of 1 gives 0.
  double x = newStep;
  while (std::floor(x) != x && decimals < 6) {
    ++decimals;
    x *= 10.0;
  }
  SetCurve(newCurve);
}

void PluginParam::DefineBoolean(const char* newName, bool defaultOn, const char* newLabel,
                                const char* newGroup) {
  if (kind == kParamUnset) kind = kParamBoolean;
  DefineFloat(newName, defaultOn ? 1.0 : 0.0, 0.0, 1.0, 0.1, newLabel, newGroup, 1.0);
  AddValueText(0, "off");
  AddValueText(1, "on");
}

// A zero curve is refused because ToNormalised raises to 1 / curve.
void PluginParam::SetCurve(double c) {
  if (c != 0.0) curve = c;
}

void PluginParam::AddValueText(int32_t v, const char* text) {
  ValueText entry{v, {}};
  CopyFixedText(entry.text, sizeof entry.text, text);
  valueTexts.push_back(entry);
}

double PluginParam::ToNormalised(double plain) const {
  double x = plain < min ? min : std::fmin(plain, max);
  // With min 0, max 100 and curve 2, plain 25 maps to sqrt(0.25) = 0.5, and SetFromNormalised(0.5)
  // maps back to 0.5^2 * 100 = 25.
  double n = std::pow((x - min) / (max - min), 1.0 / curve);
  return std::fmin(std::fmax(0.0, n), 1.0);
}

void PluginParam::SetFromNormalised(double normalised) {
  // A position is held to 0..1 where it enters; one that is not a number changes nothing.
  if (std::isnan(normalised)) return;
  normalised = std::fmin(std::fmax(normalised, 0.0), 1.0);
  double v = std::pow(normalised, curve) * (max - min) + min;
  if (kind != kParamFloat) {
    // Non-float kinds snap to the nearest multiple of step counted from zero; the fmin below keeps
    // an upward snap from passing max.
    v = std::floor(v / step + 0.5) * step;
  } else if (step == 1.0) {
    v = std::round(v);  // halves away from zero
  }
  value = std::fmin(v, max);
}

void PluginParam::FormatValue(double x, bool isNormalised, char* out, bool useValueTexts) const {
  if (isNormalised) x = std::pow(x, curve) * (max - min) + min;
  // Value texts are looked up by the truncated plain value before negation; with no match the
  // number is printed instead. out must hold 32 bytes.
  if (useValueTexts && !valueTexts.empty()) {
    const char* text = ValueTextFor(TruncateToInt32(x));
    if (text[0] != '\0') {
      CopyFixedText(out, 32, text);
      return;
    }
  }
  if (showNegated) x = -x;
  if (decimals == 0) {
    std::snprintf(out, 32, "%d", TruncateToInt32(x));
  } else {
    std::snprintf(out, 32, "%.*f", decimals, x);
  }
}

const char* PluginParam::ValueTextFor(int32_t v) const {
  for (const ValueText& entry : valueTexts)
    if (entry.value == v) return entry.text;
  return "";
}

const char* PluginParam::ValueTextAt(int32_t i, int32_t* outValue) const {
  const ValueText& entry = valueTexts[static_cast<size_t>(i)];
  if (outValue != nullptr) *outValue = entry.value;
  return entry.text;
}

bool PluginParam::FindValueForText(const char* text, int32_t* outValue) const {
  if (text == nullptr) return false;
  for (const ValueText& entry : valueTexts) {
    if (std::strcmp(entry.text, text) == 0) {
      *outValue = entry.value;
      return true;
    }
  }
  return false;
}

const char* PluginParam::HostLabel() const {
  // No label is given while the current whole value has a text of its own, so the host shows that
  // text without a unit.
  return ValueTextFor(TruncateToInt32(value))[0] != '\0' ? "" : label;
}
