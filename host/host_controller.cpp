/*
 * Implements the per-instance objects a module calls back into. The controller reports sample
 * rate, stem formats and latency. It hands out its embedded transport and automation delegate when
 * they are queried, and both send reference counting and further queries back to the controller,
 * so the three share one lifetime. The automation delegate logs posted values under a mutex and
 * confirms each set-value request at once through UpdatePosition on whatever instance is attached.
 * The view container records the modifiers, size and parameter mouse-downs an editor reports.
 */
#include "host/host_controller.h"

namespace orvo_host {

// The transport and automation delegate live inside their controller and share its reference count.
AAX_Result HostTransport::QueryInterface(const AAX_Uid& iid, void** out) {
  // Forwarding keeps a single reference count and lets a module reach the controller's other
  // interfaces from the transport.
  return owner_.QueryInterface(iid, out);
}
uint32_t HostTransport::AddRef() { return owner_.AddRef(); }
uint32_t HostTransport::Release() { return owner_.Release(); }

AAX_Result HostTransport::GetTempo(double* bpm) {
  // Each getter rejects a null out pointer and otherwise reads the shared TransportState live,
  // including what RenderBlock has advanced.
  if (!bpm) return aax_status::kHostObjectMissing;
  *bpm = state_.tempo;
  return aax_status::kOk;
}

AAX_Result HostTransport::GetMeter(int32_t* numerator, int32_t* denominator) {
  if (!numerator || !denominator) return aax_status::kHostObjectMissing;
  *numerator = state_.numerator;
  *denominator = state_.denominator;
  return aax_status::kOk;
}

AAX_Result HostTransport::IsPlaying(bool* playing) {
  if (!playing) return aax_status::kHostObjectMissing;
  *playing = state_.playing;
  return aax_status::kOk;
}

AAX_Result HostTransport::GetTickPosition(int64_t* ticks) {
  if (!ticks) return aax_status::kHostObjectMissing;
  *ticks = state_.tickPosition;
  return aax_status::kOk;
}

AAX_Result HostTransport::GetLoop(bool* enabled, int64_t* startTick, int64_t* endTick) {
  if (!enabled || !startTick || !endTick) return aax_status::kHostObjectMissing;
  *enabled = state_.loopEnabled;
  *startTick = state_.loopStartTick;
  *endTick = state_.loopEndTick;
  return aax_status::kOk;
}

AAX_Result HostTransport::GetSampleLocation(int64_t* sample) {
  if (!sample) return aax_status::kHostObjectMissing;
  *sample = state_.sampleLocation;
  return aax_status::kOk;
}

AAX_Result HostAutomation::QueryInterface(const AAX_Uid& iid, void** out) {
  return owner_.QueryInterface(iid, out);
}
uint32_t HostAutomation::AddRef() { return owner_.AddRef(); }
uint32_t HostAutomation::Release() { return owner_.Release(); }

namespace {

// Once a log holds kPendingValueLimit entries, further posts are dropped until the consumer takes
// it. requestCount_ still counts them.
void Append(PostedValues& log, const char* id, double normalised) {
  if (log.size() < kPendingValueLimit) log.emplace_back(id, normalised);
}

}  // namespace

// The request is counted and logged under the lock, but UpdatePosition runs after the lock is
// released, so a module that posts again from inside it does not block on mutex_. Without an
// attached instance, the request is still logged and kHostObjectMissing is returned.
AAX_Result HostAutomation::PostSetValueRequest(const char* id, double normalised) {
  if (!id) return aax_status::kNoSuchParameter;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    ++requestCount_;
    Append(requests_, id, normalised);
  }
  AAX_IEffectParameters* instance = owner_.Instance();
  if (!instance) return aax_status::kHostObjectMissing;
  return instance->UpdatePosition(id, normalised, 0);
}

// Current values are only logged: nothing reaches the instance.
AAX_Result HostAutomation::PostCurrentValue(const char* id, double normalised) {
  if (!id) return aax_status::kNoSuchParameter;
  std::lock_guard<std::mutex> guard(mutex_);
  Append(currentValues_, id, normalised);
  return aax_status::kOk;
}

int64_t HostAutomation::SetValueRequestCount() {
  std::lock_guard<std::mutex> guard(mutex_);
  return requestCount_;
}

void HostAutomation::TakeSetValueRequests(PostedValues& into) { Take(requests_, into); }
void HostAutomation::TakeCurrentValues(PostedValues& into) { Take(currentValues_, into); }

// Whatever into held before is discarded, and into leaves holding the log's entries.
void HostAutomation::Take(PostedValues& log, PostedValues& into) {
  into.clear();  // outside the lock: a post never waits on the consumer's old entries going
  std::lock_guard<std::mutex> guard(mutex_);
  log.swap(into);
}

// Touches and releases only count, under the lock, whatever the identifier.
AAX_Result HostAutomation::PostTouchRequest(const char*) {
  std::lock_guard<std::mutex> guard(mutex_);
  ++touches;
  return aax_status::kOk;
}

AAX_Result HostAutomation::PostReleaseRequest(const char*) {
  std::lock_guard<std::mutex> guard(mutex_);
  ++releases;
  return aax_status::kOk;
}

HostController::HostController(float sampleRate, int32_t inputStem, int32_t outputStem,
                               TransportState& transport)
    : HostObject({aax_uid::kController, aax_uid::kController2}),
      sampleRate_(sampleRate),
      inputStem_(inputStem),
      outputStem_(outputStem),
      transport_(*this, transport),
      automation_(*this) {}

// For the transport and automation identifiers, the returned pointer is into this object, and the
// controller's own count is raised. The effect-parameters identifier goes to the attached instance
// if there is one. Everything else falls back to HostObject, constructed with the two controller
// identifiers.
AAX_Result HostController::QueryInterface(const AAX_Uid& iid, void** out) {
  if (out && (iid == aax_uid::kTransport || iid == aax_uid::kTransport2)) {
    *out = static_cast<AAX_ITransportHost*>(&transport_);
    AddRef();
    return aax_status::kOk;
  }
  // An editor binding reaches its effect instance through the controller.
  if (out && (iid == aax_uid::kEffectParameters) && instance_) return instance_->QueryInterface(iid, out);
  if (out && iid == aax_uid::kAutomationDelegate) {
    *out = static_cast<AAX_IAutomationDelegateHost*>(&automation_);
    AddRef();
    return aax_status::kOk;
  }
  return HostObject::QueryInterface(iid, out);
}

AAX_Result HostController::GetSampleRate(float* rate) {
  if (!rate) return aax_status::kHostObjectMissing;
  *rate = sampleRate_;
  return aax_status::kOk;
}

AAX_Result HostController::GetInputStemFormat(int32_t* stem) {
  if (!stem) return aax_status::kHostObjectMissing;
  *stem = inputStem_;
  return aax_status::kOk;
}

AAX_Result HostController::GetOutputStemFormat(int32_t* stem) {
  if (!stem) return aax_status::kHostObjectMissing;
  *stem = outputStem_;
  return aax_status::kOk;
}

// The value is stored unchecked for EffectInstance::Latency to read.
AAX_Result HostController::SetSignalLatency(int32_t samples) {
  latency_ = samples;
  return aax_status::kOk;
}

AAX_Result HostViewContainer::GetModifiers(uint32_t* out) {
  if (!out) return aax_status::kHostObjectMissing;
  *out = modifiers;
  return aax_status::kOk;
}

AAX_Result HostViewContainer::SetViewSize(float vertical, float horizontal) {
  size = {vertical, horizontal};
  return aax_status::kOk;
}

// This host has no parameter context menus, so it never takes the click: the editor handles it.
AAX_Result HostViewContainer::ParameterMouseDown(const char* id, uint32_t) {
  // A null identifier is stored as an empty string.
  ++mouseDowns;
  lastMouseDown = id ? id : "";
  return aax_status::kNotSupported;
}

}  // namespace orvo_host
