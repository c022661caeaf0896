// IPlugAAX construction and the parameter bridge: host parameters built from the plug-in parameters, and
// the two directions of value flow.
#include "aax/iplug_aax.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "framework/trace.h"

IPlugAAX::IPlugAAX(HINSTANCE, int32_t paramCount, const char* channelString, int32_t presetCount,
                   const char* effectName, const char* productName, const char* manufacturerName,
                   int32_t vendorVersion, int32_t uniqueId, int32_t manufacturerId, int32_t latency,
                   bool doesMidi, bool reservedFlag1, bool reservedFlag2, int32_t)
    : IPlugBase(paramCount, channelString, presetCount, effectName, productName, manufacturerName,
                vendorVersion, uniqueId, manufacturerId, latency, doesMidi, reservedFlag1, reservedFlag2,
                kApiAAX) {
  TracePoint("IPlugAAX::IPlugAAX", 127, "%s%s", effectName, channelString ? channelString : "");
  SetInputsConnected(0, InputCount(), true);
  SetOutputsConnected(0, OutputCount(), true);
  // A delay line from the input count to the output count, sized by the declared latency, exists
  // only when the plug-in has inputs.
  if (InputCount() > 0) InstallDelayLine(std::make_unique<DelayLine>(InputCount(), OutputCount(), latency));
  ChangeBlockSize(1024);
  // Every input was connected just above, so the count matches what RenderBlock will compare until
  // DefineHostParameters recounts.
  inputsAtReset = InputCount();
  SetHost("ProTools", vendorVersion);
}

IPlugAAX::~IPlugAAX() = default;

// Reads an optional sign and decimal digits, then subtracts 1: "12" gives 11 and "-5" gives -6.
// Text with no digits, "0" and an empty identifier give -1.
int32_t IPlugAAX::ParamIndexFromId(const char* id) {
  // The identifier's leading decimal digits, as atoi reads them; text without digits reads as 0.
  if (!id) return -1;
  while (std::isspace(static_cast<unsigned char>(*id))) ++id;
  bool negative = false;
  if (*id == '+' || *id == '-') negative = *id++ == '-';
  int64_t number = 0;
  // The loop stops one digit after the value passes INT32_MAX, so the 64-bit product cannot
  // overflow.
  for (; std::isdigit(static_cast<unsigned char>(*id)) && number <= INT32_MAX; ++id)
    number = number * 10 + (*id - '0');
  if (negative) number = -number;
  // The lower limit is INT32_MIN + 1 so that subtracting 1 below stays within int32.
  if (number > INT32_MAX || number < INT32_MIN + 1) return -1;
  return static_cast<int32_t>(number) - 1;
}

AAX_Result IPlugAAX::Uninitialise() {
  // RenderBlock holds this lock for a whole block and silences its outputs once masterBypass is
  // null, so a block never loses the parameter halfway through.
  IPlugLockGuard guard(*this);  // a block in flight reads the master bypass
  masterBypass = nullptr;
  return AAX_CIPlugParameters::Uninitialise();
}

AAX_Result IPlugAAX::DefineHostParameters() {
  AAX_CString bypassId;
  MasterBypassId(&bypassId);
  auto bypass = std::make_unique<AAX_CParameter<bool>>(bypassId.Get(), "Master Bypass", false,
                                                       AAX_CBinaryTaperDelegate(),
                                                       AAX_CBinaryDisplayDelegate("bypass", "on"), true);
  // The bypass is a two-step discrete switch whose default is off.
  bypass->SetStepCount(2);
  bypass->SetType(aax_param_type::kDiscrete);
  parameters.Add(std::move(bypass));
  // A second initialisation finds the first master bypass in place and keeps using it.
  masterBypass = dynamic_cast<AAX_CParameter<bool>*>(parameters.Find(bypassId.Get()));

  // Each plug-in parameter i gets host identifier i + 1.
  for (int32_t i = 0; i < ParamCount(); ++i) AddHostParameter(i);

  float rate = 0.0f;
  // The sample rate changes only when a controller answers with kOk.
  if (controller && controller->GetSampleRate(&rate) == aax_status::kOk) ChangeSampleRate(rate);
  // The lock covers the output count, ResetProcessing and the input recount, all of which
  // RenderBlock also reads under it.
  IPlugLockGuard guard(*this);
  int32_t outputStem = 0;
  if (controller && controller->GetOutputStemFormat(&outputStem) == aax_status::kOk)
    outputsAtInit = aax_stem::ChannelCount(outputStem);
  ResetProcessing();
  inputsAtReset = 0;
  // RenderBlock resets again only when the connected count differs from this.
  for (int32_t i = 0; i < InputCount(); ++i) inputsAtReset += IsInputConnected(i) ? 1 : 0;
  return aax_status::kOk;
}

void IPlugAAX::AddHostParameter(int32_t index) {
  char id[16];
  // Index 0 gives "1"; ParamIndexFromId maps it back. Sixteen bytes hold any int32 in decimal.
  std::snprintf(id, sizeof id, "%i", index + 1);
  // The identifier is stored before the kind is checked, so position i in hostParamIds is always
  // plug-in parameter i, even for a parameter with no host parameter.
  hostParamIds.emplace_back(id);
  const PluginParam& p = *ParamAt(index);
  switch (p.Kind()) {
    case kParamBoolean:
    case kParamEnumerated: {
      std::vector<std::pair<int32_t, std::string>> texts;
      for (int32_t t = 0; t < p.ValueTextCount(); ++t) {
        int32_t value = 0;
        const char* text = p.ValueTextAt(t, &value);
        texts.emplace_back(value, text);
      }
      auto host = std::make_unique<AAX_CParameter<int32_t>>(
          id, p.Name(), static_cast<int32_t>(p.DefaultValue()),
          AAX_CLinearTaperDelegate(static_cast<int32_t>(p.Min()), static_cast<int32_t>(p.Max())),
          AAX_CStringDisplayDelegate(texts), p.Automatable());
      // One step per value text, so a switch with two texts has two steps.
      host->SetStepCount(static_cast<uint32_t>(p.ValueTextCount()));
      host->SetType(aax_param_type::kDiscrete);
      parameters.Add(std::move(host));
      break;
    }
    case kParamInteger: {
      auto host = std::make_unique<AAX_CParameter<int32_t>>(
          id, p.Name(), static_cast<int32_t>(p.DefaultValue()),
          AAX_CLinearTaperDelegate(static_cast<int32_t>(p.Min()), static_cast<int32_t>(p.Max())),
          AAX_CUnitDisplayDelegateDecorator<int32_t>(AAX_CNumberDisplayDelegate<int32_t>(), p.HostLabel()),
          p.Automatable());
      // Integers and floats both offer the host 128 steps over a continuous range.
      host->SetStepCount(128);
      host->SetType(aax_param_type::kContinuous);
      parameters.Add(std::move(host));
      break;
    }
    case kParamFloat: {
      // Floats map positions through the plug-in parameter's own min, max and curve.
      auto host = std::make_unique<AAX_CParameter<double>>(
          id, p.Name(), p.DefaultValue(), AAX_CIPlugTaperDelegate(p.Min(), p.Max(), p.Curve()),
          AAX_CUnitDisplayDelegateDecorator<double>(AAX_CNumberDisplayDelegate<double>(), p.HostLabel()),
          p.Automatable());
      host->SetStepCount(128);
      host->SetType(aax_param_type::kContinuous);
      parameters.Add(std::move(host));
      break;
    }
    default:
      break;  // a parameter of no known kind has no host parameter
  }
}

AAX_Result IPlugAAX::ApplyHostValue(const char* id, double normalised, int32_t) {
  AAX_IParameter* host = parameters.Find(id);
  if (!host) return aax_status::kNoSuchParameter;
  // A position is held to 0..1 where it enters; NaN is no change at all.
  if (std::isnan(normalised)) return aax_status::kOk;
  // For example 1.3 becomes 1.0 and -0.2 becomes 0.0.
  normalised = std::fmin(std::fmax(normalised, 0.0), 1.0);
  host->UpdateNormalisedValue(normalised);
  const int32_t index = ParamIndexFromId(id);
  // Identifiers that name no plug-in parameter update only the host parameter.
  if (index >= 0 && index < ParamCount()) {
    // A switch takes the position of the step the host parameter landed on (0.7 is "off" there), so that
    // what the host shows, what the engine plays and what the state saves agree.
    if (host->Type() == aax_param_type::kDiscrete) normalised = host->NormalisedValue();
    SetParameterFromHost(index, normalised);
  }
  // Every accepted update counts as a state change, including the bypass.
  ++changeCount;
  return aax_status::kOk;
}

// Editor gestures on plug-in parameter index touch, set and release host identifier index + 1.
// Indexes outside hostParamIds are ignored.
void IPlugAAX::BeginHostEdit(int32_t index) {
  if (index >= 0 && index < static_cast<int32_t>(hostParamIds.size()))
    TouchParameter(hostParamIds[static_cast<size_t>(index)].c_str());
}

void IPlugAAX::NotifyHostOfValue(int32_t index, double normalised) {
  if (index >= 0 && index < static_cast<int32_t>(hostParamIds.size()))
    SetPosition(hostParamIds[static_cast<size_t>(index)].c_str(), normalised);
}

void IPlugAAX::EndHostEdit(int32_t index) {
  if (index >= 0 && index < static_cast<int32_t>(hostParamIds.size()))
    ReleaseParameter(hostParamIds[static_cast<size_t>(index)].c_str());
}
