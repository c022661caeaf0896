// One plug-in parameter: its definition, its current plain value, the mapping between plain values and the
// normalised positions 0..1 that the host and the editor exchange, and its display text.
// The record takes no lock; its owner (IPlugBase) serialises access.
#pragma once

#include <cstdint>
#include <vector>

// Kind codes; consumers (host bridge, text entry) branch on them.
enum ParamKind : int32_t {
  kParamUnset = 0,
  kParamBoolean = 1,
  kParamInteger = 2,
  kParamEnumerated = 3,
  kParamFloat = 4,
};

// Text shown in place of a particular integer value ("on", "off").
struct ValueText {
  int32_t value;
  char text[32];
};

class PluginParam {
 public:
  PluginParam() = default;

  void DefineFloat(const char* name, double defaultValue, double min, double max, double step,
                   const char* label, const char* group, double curve);
  void DefineBoolean(const char* name, bool defaultOn, const char* label, const char* group);
  void SetCurve(double c);
  void AddValueText(int32_t v, const char* text);

  double ToNormalised(double plain) const;
  double NormalisedValue() const { return ToNormalised(value); }
  // Positions outside 0..1 are held to the range; NaN leaves the value as it is.
  void SetFromNormalised(double normalised);
  // Plain value as stored, neither clamped nor quantised; restores clamp before calling it.
  void SetValue(double plain) { value = plain; }
  // Plain value clamped into min..max; NaN counts as below the range.
  double Clamp(double plain) const { return !(plain >= min) ? min : (plain < max ? plain : max); }

  // Writes the display text of x into out (a 32-byte buffer).
  void FormatValue(double x, bool isNormalised, char* out, bool useValueTexts) const;
  const char* ValueTextFor(int32_t v) const;
  const char* ValueTextAt(int32_t i, int32_t* outValue) const;
  int32_t ValueTextCount() const { return static_cast<int32_t>(valueTexts.size()); }
  bool FindValueForText(const char* text, int32_t* outValue) const;
  const char* HostLabel() const;

  const char* Name() const { return name; }
  const char* Label() const { return label; }
  const char* Group() const { return group; }
  double Value() const { return value; }
  double Min() const { return min; }
  double Max() const { return max; }
  double Step() const { return step; }
  double Curve() const { return curve; }
  double DefaultValue() const { return defaultValue; }
  int32_t Decimals() const { return decimals; }
  int32_t Kind() const { return kind; }
  bool Automatable() const { return automatable; }
  bool ShowNegated() const { return showNegated; }
  void SetShowNegated(bool negated) { showNegated = negated; }

 private:
  int32_t kind = kParamUnset;
  double value = 0.0;
  double min = 0.0;
  double max = 1.0;
  double step = 1.0;
  double curve = 1.0;
  double defaultValue = 0.0;
  int32_t decimals = 0;
  char name[32] = {};
  char label[32] = {};
  char group[32] = {};
  bool showNegated = false;
  bool automatable = true;
  std::vector<ValueText> valueTexts;
};

// Truncates toward zero into int32, saturating at the ends (NaN gives 0), so that display and value-text
// lookups of any double stay defined.
int32_t TruncateToInt32(double x);

// Copies text into a fixed buffer of `size` bytes, cutting it to size - 1 characters; null counts as empty.
void CopyFixedText(char* dest, int size, const char* text);
