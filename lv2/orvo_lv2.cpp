// The LV2 adapter's instance side: creation, ports, activation and the audio path.
#include "lv2/orvo_lv2.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "engine/resampling_delay.h"

namespace orvo_lv2 {

namespace {

void* FindFeature(const LV2_Feature* const* features, const char* uri) {
  for (; features != nullptr && *features != nullptr; ++features)
    if (std::strcmp((*features)->URI, uri) == 0) return (*features)->data;
  return nullptr;
}

// The host's longest run, from the options it passes (maximum, else nominal block length); 0 when absent.
int32_t HostBlockLength(const LV2_Feature* const* features, LV2_URID_Map* map) {
  const auto* options = static_cast<const LV2_Options_Option*>(FindFeature(features, LV2_OPTIONS__options));
  if (options == nullptr || map == nullptr) return 0;
  const LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
  const LV2_URID maxKey = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
  const LV2_URID nominalKey = map->map(map->handle, LV2_BUF_SIZE__nominalBlockLength);
  int32_t maxLength = 0, nominal = 0;
  for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
    if (o->type != intType || o->size != sizeof(int32_t) || o->value == nullptr) continue;
    const int32_t value = *static_cast<const int32_t*>(o->value);
    if (o->key == maxKey) maxLength = value;
    if (o->key == nominalKey) nominal = value;
  }
  return maxLength > 0 ? maxLength : nominal;
}

}  // namespace

OrvoLv2::OrvoLv2(int channelCount, double rate, const LV2_Feature* const* features)
    : channels(channelCount), sampleRate(rate) {
  if (channels != 1 && channels != 2) throw std::invalid_argument("channel count");
  // The engine runs at a whole number of hertz; a host rate that is no such number is refused.
  if (!(rate >= 1.0 && rate <= 2147483647.0)) throw std::invalid_argument("sample rate");
  auto* map = static_cast<LV2_URID_Map*>(FindFeature(features, LV2_URID__map));
  if (map != nullptr) {
    documentKey = map->map(map->handle, kStateDocumentUri);
    stringType = map->map(map->handle, LV2_ATOM__String);
  }
  // Short host blocks need no larger buffers; longer ones are split, which the engine renders identically.
  const int32_t hostLength = HostBlockLength(features, map);
  if (hostLength > 0) blockFrames = std::min(hostLength, kMaxBlockFrames);
  seen.fill(std::numeric_limits<float>::quiet_NaN());
  plugin = CreatePlugin();
  // The latency the host is told, and by which the bypassed input is delayed, is what the resampling at
  // this rate measures.
  const int32_t delay = MeasureResamplingDelay(static_cast<int32_t>(rate), plugin->engine.oversampling);
  crossfade = std::make_unique<BypassCrossfade>(channels, rate, delay, blockFrames);
}

OrvoLv2::PluginPtr OrvoLv2::CreatePlugin() const {
  PluginPtr created(CreateEffectWithoutEditor());
  TarvikOrvo& p = *created;
  IPlugLockGuard guard(p);
  // The mono plug-in feeds the engine's second channel silence, and the engine hears a mono source.
  p.SetInputsConnected(0, p.InputCount(), true);
  p.SetInputsConnected(channels, p.InputCount() - channels, false);
  p.SetOutputsConnected(0, p.OutputCount(), true);
  p.SetOutputsConnected(channels, p.OutputCount() - channels, false);
  p.ChangeSampleRate(sampleRate);
  p.ChangeBlockSize(blockFrames);
  p.ResetProcessing();
  return created;
}

void OrvoLv2::ConnectPort(uint32_t port, void* data) {
  if (port < kParamPorts) {
    controls[port] = static_cast<const float*>(data);
  } else if (port == kEnabledPort) {
    enabled = static_cast<const float*>(data);
  } else if (port == kLatencyPort) {
    latency = static_cast<float*>(data);
  } else if (port >= kFirstAudioPort && port < PortCount(channels)) {
    const int index = static_cast<int>(port - kFirstAudioPort);
    if (index < channels)
      audioIn[static_cast<size_t>(index)] = static_cast<const float*>(data);
    else
      audioOut[static_cast<size_t>(index - channels)] = static_cast<float*>(data);
  }
}

void OrvoLv2::Activate() {
  if (!processedSinceReset) return;
  // A fresh plug-in clears every history the engine keeps; it takes over the current parameter values.
  PluginPtr fresh = CreatePlugin();
  {
    IPlugLockGuard guard(*fresh);
    for (int32_t i = 0; i < fresh->ParamCount(); ++i)
      fresh->ParamAt(i)->SetValue(plugin->ParamAt(i)->Value());
    fresh->NotifyAllParametersChanged(kChangeFromHost);
  }
  plugin = std::move(fresh);
  processedSinceReset = false;
}

void OrvoLv2::ApplyControlPorts() {
  for (uint32_t i = 0; i < kParamPorts; ++i) {
    if (controls[i] == nullptr) continue;
    const float value = *controls[i];
    // NaN and infinities are no position: the parameter keeps its value.
    if (!std::isfinite(value) || value == seen[i]) continue;
    seen[i] = value;
    const int32_t index = static_cast<int32_t>(i);
    plugin->SetParameterFromHost(index, PortPosition(*plugin->ParamAt(index), value));
  }
}

void OrvoLv2::MarkPortsSeen() {
  for (uint32_t i = 0; i < kParamPorts; ++i)
    if (controls[i] != nullptr) seen[i] = *controls[i];
}

void OrvoLv2::Run(uint32_t frames) {
  TarvikOrvo& p = *plugin;
  IPlugLockGuard guard(p);
  ApplyControlPorts();
  // The crossfade plays the foot switch's part, so the engine keeps processing and a switch either way
  // is as smooth and as late as the host's bypass.
  p.engine.bypass = false;
  if (latency != nullptr) *latency = static_cast<float>(crossfade->DelayFrames());
  // A host that leaves an audio port unconnected gets silence on the outputs it did connect.
  for (int c = 0; c < channels; ++c) {
    if (audioIn[static_cast<size_t>(c)] != nullptr && audioOut[static_cast<size_t>(c)] != nullptr) continue;
    for (float* out : audioOut)
      if (out != nullptr) std::fill(out, out + frames, 0.0f);
    return;
  }
  // The host's bypass (lv2:enabled at 0) and the plug-in's own Bypass both pass the input, delayed by the
  // latency; a fresh start takes the setting at once, later changes fade.
  const bool active = (enabled == nullptr || *enabled > 0.0f) && !(p.ParamAt(kBypass)->Value() >= 0.5);
  if (!processedSinceReset) crossfade->Reset(active);
  processedSinceReset = true;
  for (uint32_t done = 0; done < frames;) {
    const int32_t piece = static_cast<int32_t>(std::min<uint32_t>(frames - done, uint32_t(blockFrames)));
    float* in[2] = {const_cast<float*>(audioIn[0]) + done, nullptr};
    float* out[2] = {audioOut[0] + done, nullptr};
    if (channels == 2) {
      in[1] = const_cast<float*>(audioIn[1]) + done;
      out[1] = audioOut[1] + done;
    }
    crossfade->TakeInput(in, piece);
    p.ClearChannelBuffers();
    p.BindInputs(0, channels, in, piece);
    p.BindOutputs(0, p.OutputCount(), out);
    p.RunProcess(piece);
    crossfade->Mix(out, piece, active);
    done += static_cast<uint32_t>(piece);
  }
}

}  // namespace orvo_lv2
