// The per-instance host objects: the controller (sample rate, stem formats, latency), which also answers
// the transport and automation-delegate identifiers; the transport node of the render context; and the
// view container an editor is embedded in.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/host_object.h"
#include "host/orvo_host.h"

namespace orvo_host {

class HostController;

// Reports the host's transport from a TransportState the host owns.
class HostTransport : public AAX_ITransportHost {
 public:
  HostTransport(HostController& owner, TransportState& state) : owner_(owner), state_(state) {}
  AAX_Result QueryInterface(const AAX_Uid& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  AAX_Result GetTempo(double* bpm) override;
  AAX_Result GetMeter(int32_t* numerator, int32_t* denominator) override;
  AAX_Result IsPlaying(bool* playing) override;
  AAX_Result GetTickPosition(int64_t* ticks) override;
  AAX_Result GetLoop(bool* enabled, int64_t* startTick, int64_t* endTick) override;
  AAX_Result GetSampleLocation(int64_t* sample) override;

 private:
  HostController& owner_;
  TransportState& state_;
};

// Confirms every set-value request at once with the update query, as a workstation confirms automation;
// touches, releases, requests and the current values the module reports are recorded (under a mutex:
// requests come from several threads). The module posts while it holds its own lock, so a post only
// appends to a log its consumer takes, never one that grows with the session.
class HostAutomation : public AAX_IAutomationDelegateHost {
 public:
  explicit HostAutomation(HostController& owner) : owner_(owner) {}
  AAX_Result QueryInterface(const AAX_Uid& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  AAX_Result PostSetValueRequest(const char* id, double normalised) override;
  AAX_Result PostCurrentValue(const char* id, double normalised) override;
  AAX_Result PostTouchRequest(const char* id) override;
  AAX_Result PostReleaseRequest(const char* id) override;

  int64_t SetValueRequestCount();
  // The values posted since the last take (at most kPendingValueLimit), moved into `into`, which trades
  // places with the log: taking into the same vector each time lets posting reuse its capacity.
  void TakeSetValueRequests(PostedValues& into);
  void TakeCurrentValues(PostedValues& into);  // what the module reported as each value

  int touches = 0;
  int releases = 0;

 private:
  void Take(PostedValues& log, PostedValues& into);

  HostController& owner_;
  std::mutex mutex_;
  int64_t requestCount_ = 0;
  PostedValues requests_;
  PostedValues currentValues_;
};

class HostController : public HostObject<AAX_IControllerHost> {
 public:
  HostController(float sampleRate, int32_t inputStem, int32_t outputStem, TransportState& transport);

  AAX_Result QueryInterface(const AAX_Uid& iid, void** out) override;
  AAX_Result GetSampleRate(float* rate) override;
  AAX_Result GetInputStemFormat(int32_t* stem) override;
  AAX_Result GetOutputStemFormat(int32_t* stem) override;
  AAX_Result SetSignalLatency(int32_t samples) override;

  // The instance whose requests the automation delegate confirms (not referenced: it outlives its use).
  void Attach(AAX_IEffectParameters* instance) { instance_ = instance; }
  AAX_IEffectParameters* Instance() const { return instance_; }
  HostTransport& Transport() { return transport_; }
  HostAutomation& Automation() { return automation_; }
  int32_t Latency() const { return latency_; }

 private:
  float sampleRate_;
  int32_t inputStem_;
  int32_t outputStem_;
  int32_t latency_ = 0;
  AAX_IEffectParameters* instance_ = nullptr;
  HostTransport transport_;
  HostAutomation automation_;
};

// The transport node of a render context: no MIDI packets, the controller's transport.
class HostTransportNode : public AAX_IMidiNodeHost {
 public:
  explicit HostTransportNode(AAX_ITransportHost* transport) : transport_(transport) {}
  virtual ~HostTransportNode() = default;
  AAX_MidiPacketBuffer* PacketBuffer() override { return &empty_; }
  AAX_ITransportHost* Transport() override { return transport_; }

 private:
  AAX_ITransportHost* transport_;
  AAX_MidiPacketBuffer empty_{0, nullptr};
};

// The view an editor binding embeds its window in.
class HostViewContainer : public HostObject<AAX_IViewContainerHost> {
 public:
  explicit HostViewContainer(void* nativeView)
      : HostObject({aax_uid::kViewContainer}), nativeView_(nativeView) {}
  void* NativeView() override { return nativeView_; }
  AAX_Result GetModifiers(uint32_t* modifiers) override;
  AAX_Result SetViewSize(float vertical, float horizontal) override;
  AAX_Result ParameterMouseDown(const char* id, uint32_t modifiers) override;

  uint32_t modifiers = 0;
  AAX_Point size{0.0f, 0.0f};
  int mouseDowns = 0;
  std::string lastMouseDown;  // the identifier of the latest

 private:
  void* nativeView_;
};

}  // namespace orvo_host
