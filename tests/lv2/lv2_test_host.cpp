/*
 * Implements the test host: a URID map that numbers URIs in order of first request, a state store
 * that copies each property's bytes, type and flags under its key, and a TestInstance that builds
 * the feature list, sets the controls, connects ports and activates the adapter. Render then
 * drives the adapter in pieces, connecting the audio ports at each piece's offset before every
 * run. Save and Restore hand the store's static callbacks to the adapter with the store as handle.
 * TestSignal gives a repeatable input from a fixed seed.
 */
#include "tests/lv2/lv2_test_host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <cmath>
#include <cstring>

namespace lv2_test {

UridMap::UridMap() : map{this, MapUri} {}

uint32_t UridMap::Map(const std::string& uri) {
  auto found = ids.find(uri);
  if (found != ids.end()) return found->second;
  // Ids start at 1 because 0 is not a valid URID; the first new URI gets 1, the second 2, and a
  // repeated URI gets its old id back.
  const uint32_t id = static_cast<uint32_t>(ids.size()) + 1;
  ids.emplace(uri, id);
  return id;
}

LV2_URID UridMap::MapUri(LV2_URID_Map_Handle handle, const char* uri) {
  return static_cast<UridMap*>(handle)->Map(uri);
}

LV2_State_Status StoredState::Store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                                    uint32_t type, uint32_t flags) {
  Value& v = static_cast<StoredState*>(handle)->values[key];
  v.bytes.assign(static_cast<const char*>(value), static_cast<const char*>(value) + size);
  v.type = type;
  v.flags = flags;
  return LV2_STATE_SUCCESS;
}

const void* StoredState::Retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                  uint32_t* flags) {
  auto& values = static_cast<StoredState*>(handle)->values;
  auto found = values.find(key);
  // A missing key returns null and leaves size, type and flags untouched.
  if (found == values.end()) return nullptr;
  *size = found->second.bytes.size();
  *type = found->second.type;
  *flags = found->second.flags;
  return found->second.bytes.data();
}

TestInstance::TestInstance(int channelCount, double rate, HostOptions options) : channels(channelCount) {
  const int32_t blockLength = options.maxBlockLength;
  const LV2_Options_Option optionList[] = {
      {LV2_OPTIONS_INSTANCE, 0, uris.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
       uris.Map(LV2_ATOM__Int), &blockLength},
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
  };
  // These features and the option list are locals, so their addresses are only valid while this
  // constructor runs.
  const LV2_Feature mapFeature{LV2_URID__map, uris.Feature()};
  const LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(optionList)};
  std::vector<const LV2_Feature*> features;
  if (options.mapUris) features.push_back(&mapFeature);
  // With the default maxBlockLength of 0, no options feature is passed at all.
  if (blockLength > 0) features.push_back(&optionsFeature);
  // LV2 feature arrays end with a null entry.
  features.push_back(nullptr);
  adapter = std::make_unique<orvo_lv2::OrvoLv2>(channels, rate, features.data());

  // Hosts start every control port at its default.
  for (uint32_t i = 0; i < orvo_lv2::kParamPorts; ++i) {
    controls[i] = static_cast<float>(adapter->Plugin().ParamAt(static_cast<int32_t>(i))->DefaultValue());
  }
  // The loop above covers only the parameter ports, so Enabled is set on here separately.
  controls[orvo_lv2::kEnabledPort] = 1.0f;
  for (uint32_t i = 0; i < controls.size(); ++i) adapter->ConnectPort(i, &controls[i]);
  adapter->ConnectPort(orvo_lv2::kLatencyPort, &latency);
  adapter->Activate();
}

Channels TestInstance::Render(const Channels& input, const std::vector<int>& pieces) {
  // Output starts as silence, sized like the input; the input needs at least one channel, and
  // every channel must have the same length.
  Channels output(input.size(), std::vector<float>(input[0].size(), 0.0f));
  const size_t frames = input[0].size();
  size_t next = 0;
  for (size_t done = 0; done < frames;) {
    // Lengths cycle through pieces, and the last is cut to what is left: 100 frames with pieces
    // {64} run as 64, then 36.
    const size_t piece = std::min(frames - done, static_cast<size_t>(pieces[next++ % pieces.size()]));
    for (int c = 0; c < channels; ++c) {
      adapter->ConnectPort(orvo_lv2::AudioInPort(c), const_cast<float*>(input[c].data() + done));
      adapter->ConnectPort(orvo_lv2::AudioOutPort(channels, c), output[c].data() + done);
    }
    adapter->Run(static_cast<uint32_t>(piece));
    done += piece;
  }
  return output;
}

LV2_State_Status TestInstance::Save(StoredState& state) { return adapter->Save(StoredState::Store, &state); }

LV2_State_Status TestInstance::Restore(StoredState& state) {
  return adapter->Restore(StoredState::Retrieve, &state);
}

std::vector<double> TestInstance::Values() {
  std::vector<double> values;
  TarvikOrvo& plugin = adapter->Plugin();
  for (int32_t i = 0; i < plugin.ParamCount(); ++i) values.push_back(plugin.ParamAt(i)->Value());
  return values;
}

Channels TestSignal(int channels, int rate, int frames) {
  Channels signal(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
  uint32_t seed = 2024;
  const double chord[3] = {82.41, 123.47, 164.81};
  // The pluck restarts every third of a second: at 44100 Hz, every 14700 frames.
  const int pluck = rate / 3;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i % pluck) / rate;
    for (int c = 0; c < channels; ++c) {
      seed = seed * 22695477u + 1u;
      // The top 23 bits, divided by 2^22, give a value in [0, 2); subtracting 1 puts the noise in
      // [-1, 1).
      const double noise = static_cast<double>(seed >> 9) / 4194304.0 - 1.0;
      double x = 0.0;
      // Each channel is detuned by 1% per channel index, so the channels differ.
      for (double f : chord) x += std::sin(2.0 * M_PI * f * (1.0 + 0.01 * c) * t);
      signal[c][i] = static_cast<float>(0.3 * x * std::exp(-4.0 * t) + 0.01 * noise);
    }
  }
  return signal;
}

}  // namespace lv2_test
