// A small LV2 host for the adapter's tests: URID map, the options a host passes, control and audio port
// buffers, block-wise rendering with the audio ports connected anew for every run (as hosts that split
// blocks at automation points do), and a state store.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lv2/orvo_lv2.h"

namespace lv2_test {

using Channels = std::vector<std::vector<float>>;

class UridMap {
 public:
  UridMap();
  uint32_t Map(const std::string& uri);
  LV2_URID_Map* Feature() { return &map; }

 private:
  static LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri);
  std::map<std::string, uint32_t> ids;
  LV2_URID_Map map;
};

// Properties as a host stores them, keyed by URID.
struct StoredState {
  struct Value {
    std::vector<char> bytes;
    uint32_t type = 0;
    uint32_t flags = 0;
  };
  std::map<uint32_t, Value> values;

  static LV2_State_Status Store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                                uint32_t type, uint32_t flags);
  static const void* Retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                              uint32_t* flags);
};

struct HostOptions {
  bool mapUris = true;
  int32_t maxBlockLength = 0;  // 0: no options are passed
};

class TestInstance {
 public:
  TestInstance(int channels, double rate, HostOptions options = {});

  // Sets a control port (a parameter index, or kEnabledPort).
  void SetControl(uint32_t port, float value) { controls[port] = value; }
  // Renders the input in runs whose lengths cycle through `pieces`.
  Channels Render(const Channels& input, const std::vector<int>& pieces);
  Channels Render(const Channels& input, int piece) { return Render(input, std::vector<int>{piece}); }

  LV2_State_Status Save(StoredState& state);
  LV2_State_Status Restore(StoredState& state);
  // Plain values of every plug-in parameter.
  std::vector<double> Values();

  UridMap uris;
  const int channels;
  std::array<float, orvo_lv2::kLatencyPort> controls{};
  float latency = -1.0f;
  std::unique_ptr<orvo_lv2::OrvoLv2> adapter;
};

// A guitar-like test signal from a fixed seed: decaying plucks on a low chord with a little noise,
// different on each channel.
Channels TestSignal(int channels, int rate, int frames);

}  // namespace lv2_test
