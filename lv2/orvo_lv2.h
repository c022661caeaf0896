// The LV2 adapter: one instance owns one TarvikOrvo and answers every LV2 call for it, as the AAX adapter
// does for its host. The plug-in, its framework and its engine know nothing of LV2.
//
// Lifecycle, by LV2's threading classes:
// - instantiate (host thread): creates the plug-in, marks the second channel unconnected for the mono
//   plug-in, takes the sample rate, sizes the blocks once from the host's maximum block length (options,
//   buf-size) and prepares the engine with ResetProcessing. No later call changes the block size.
// - connect_port (any time outside run): stores the host's buffer for a port.
// - activate / deactivate: activate after a deactivate starts from a fresh engine (filter histories,
//   envelope and hiss sequence as at instantiation) that keeps the parameter values, so an activated
//   instance renders exactly what a new one would.
// - run (audio thread): under the plug-in's lock, applies every control port whose value changed since the
//   last look (so parameters change between the host's sub-blocks, never inside one), then processes the
//   frames in pieces of at most the block size through the plug-in's channel plumbing. The host's bypass
//   and the plug-in's Bypass crossfade to the input delayed by the latency (lv2/bypass_crossfade.h); the
//   latency port reports the delay the resampling measures at the instance's rate. Nothing is allocated
//   and no lock but the plug-in's own is taken.
// - state: the property kStateDocumentUri holds the JSON state document. Save may come from another thread
//   while run is going on; under the plug-in's lock it first applies control-port values that run has not
//   seen yet, so the document agrees with the ports, and writes the settings of one moment between two runs.
//   Restore never comes during run; the effect reads the document with its strict check, which applies it
//   only when the whole document is sound, so a damaged value leaves the plug-in as it was. Control ports
//   whose value the host keeps unchanged do not override what a restore set.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <array>
#include <cstdint>
#include <memory>

#include "lv2/bypass_crossfade.h"
#include "lv2/lv2_ports.h"
#include "plugin/tarvik_orvo.h"

namespace orvo_lv2 {

class OrvoLv2 {
 public:
  // The longest piece handed to the plug-in at once; longer runs are processed in pieces of this size.
  static constexpr int32_t kMaxBlockFrames = 512;

  // channels is 1 or 2. Throws for another channel count, a sample rate that is not a positive number of
  // hertz, or when the plug-in cannot be created.
  OrvoLv2(int channels, double sampleRate, const LV2_Feature* const* features);

  void ConnectPort(uint32_t port, void* data);
  void Activate();
  void Deactivate() {}
  void Run(uint32_t frames);

  LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle);
  LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

  TarvikOrvo& Plugin() { return *plugin; }
  int32_t BlockFrames() const { return blockFrames; }

 private:
  // The plug-in is reference-counted through its host-object side; the adapter holds the one reference.
  struct ReleasePlugin {
    void operator()(TarvikOrvo* p) const { p->Release(); }
  };
  using PluginPtr = std::unique_ptr<TarvikOrvo, ReleasePlugin>;

  PluginPtr CreatePlugin() const;
  void ApplyControlPorts();
  // After a restore, the values the ports hold now count as seen, so only a later change overrides.
  void MarkPortsSeen();

  const int channels;
  const double sampleRate;
  int32_t blockFrames = kMaxBlockFrames;
  PluginPtr plugin;
  std::unique_ptr<BypassCrossfade> crossfade;
  bool processedSinceReset = false;

  std::array<const float*, kParamPorts> controls{};
  // The last value seen at each control port; NaN until the first run, so that run applies every port.
  std::array<float, kParamPorts> seen{};
  const float* enabled = nullptr;
  float* latency = nullptr;
  std::array<const float*, 2> audioIn{};
  std::array<float*, 2> audioOut{};

  uint32_t documentKey = 0;  // URIDs; 0 when the host maps no URIs, and then there is no state
  uint32_t stringType = 0;
};

}  // namespace orvo_lv2
