/*
 * Implements PlayJackClient. The constructor opens the client and registers its ports and all
 * callbacks, and it closes the client again if any step is refused. Prepare renders one silent
 * period on the interface thread and publishes the effect through stage_ with release; Process
 * loads stage_ with acquire before it touches effect_. Process times each period, renders or
 * writes silence, and raises the shared peak and load atomics. It counts the period last with
 * release, so Costs, read after Deactivate, sees everything written. The buffer-size, rate, xrun,
 * shutdown and latency handlers only store into atomics or set port latencies.
 */
#include "host/cli/play_jack_client.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include <sys/mman.h>
#include <sys/resource.h>

#include "host/cli/cli_error.h"

#if defined(__SANITIZE_THREAD__)
#define ORVO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVO_THREAD_SANITIZER 1
#endif
#endif
#ifdef ORVO_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace OrvoCli {

namespace {

// Per thread, so setting it in Process marks only the audio thread.
thread_local bool inPlayCallback = false;
// Its value is never used; only its address serves as the object of ThreadSanitizer's acquire and
// release annotations.
[[maybe_unused]] char graphOrder;  // what the graph's callbacks hand over to one another

// libjack reports failures it can recover from (no server to connect to, say) on stderr by default; the
// command says what went wrong itself, in one line.
void Quiet(const char*) {}

int64_t Nanoseconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  // For example, 2 s and 5 ns give 2000000005; an int64_t holds about 292 years of nanoseconds.
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

float Peak(const float* samples, jack_nframes_t frames) {
  float peak = 0.0f;
  // fabs makes negative swings count; a silent buffer gives 0.
  for (jack_nframes_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(samples[i]));
  return peak;
}

// Raises a level the interface thread takes (and zeroes) now and then.
void RaiseTo(std::atomic<float>& level, float value) {
  float current = level.load(std::memory_order_relaxed);
  // On failure compare_exchange_weak reloads current, so the loop ends as soon as the stored level
  // is at least value, whoever raised it. A smaller value never lowers the level.
  while (value > current && !level.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
  }
}

}  // namespace

bool InPlayCallback() { return inPlayCallback; }

#ifdef ORVO_THREAD_SANITIZER
void EnterGraphCallback() { __tsan_acquire(&graphOrder); }
void LeaveGraphCallback() { __tsan_release(&graphOrder); }
#else
void EnterGraphCallback() {}
void LeaveGraphCallback() {}
#endif

PlayJackClient::PlayJackClient(const std::string& serverName, int inputs) {
  jack_set_error_function(Quiet);
  jack_set_info_function(Quiet);
  jack_status_t status{};
  const auto options =
      static_cast<jack_options_t>(JackNoStartServer | (serverName.empty() ? 0 : JackServerName));
  client_ = jack_client_open(kClientName, options, &status, serverName.c_str());
  if (!client_) {
    // JackServerFailed means there was no server to reach; any other failure is a server that
    // refused.
    if (status & JackServerFailed)
      throw ProcessingError(
          "no JACK server is running" + (serverName.empty() ? std::string() : " as '" + serverName + "'") +
          "; start one (jackd -d alsa, or PipeWire with its JACK library: pw-jack orvo-host play), or try "
          "--server dummy");
    throw ProcessingError("the JACK server refused the client (status 0x" + std::to_string(status) + ")");
  }
  name_ = jack_get_client_name(client_);
  serverRate_ = static_cast<int>(jack_get_sample_rate(client_));
  serverPeriod_ = static_cast<int>(jack_get_buffer_size(client_));

  // Two names each: inputs must be 1 or 2.
  const char* inNames[] = {"in_1", "in_2"};
  const char* outNames[] = {"out_1", "out_2"};
  for (int c = 0; c < inputs; ++c)
    inputs_.push_back(jack_port_register(client_, inNames[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
  // Always two outputs, whatever the number of inputs.
  for (const char* n : outNames)
    outputs_.push_back(jack_port_register(client_, n, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
  // jack_port_register returns null when the server refuses a port.
  const bool registered = std::none_of(inputs_.begin(), inputs_.end(), [](auto* p) { return !p; }) &&
                          std::none_of(outputs_.begin(), outputs_.end(), [](auto* p) { return !p; });
  // Each setter returns nonzero on failure; the || stops at the first one refused.
  if (!registered || jack_set_process_callback(client_, OnProcess, this) ||
      jack_set_buffer_size_callback(client_, OnBufferSize, this) ||
      jack_set_sample_rate_callback(client_, OnSampleRate, this) ||
      jack_set_xrun_callback(client_, OnXrun, this) || jack_set_latency_callback(client_, OnLatency, this)) {
    // Closed here because the destructor does not run for a constructor that throws.
    jack_client_close(client_);
    throw ProcessingError("the JACK server refused the client's ports or callbacks");
  }
  // The info variant of the shutdown handler also passes the server's reason text.
  jack_on_info_shutdown(client_, OnShutdown, this);
}

PlayJackClient::~PlayJackClient() {
  // Deactivate first, so no callback runs into a closed client; it may itself close the client and
  // null client_.
  Deactivate();
  if (client_) jack_client_close(client_);
}

void PlayJackClient::Prepare(orvo_host::EffectInstance& effect) {
  const int frames = ServerPeriod();
  std::vector<float> silence(static_cast<size_t>(frames), 0.0f);
  std::vector<std::vector<float>> rendered(static_cast<size_t>(effect.OutputChannels()), silence);
  // The one silent buffer feeds both inputs. With a single output channel, rendered.back() is
  // rendered[0] and both outputs share it.
  const float* in[2] = {silence.data(), silence.data()};
  float* out[2] = {rendered[0].data(), rendered.back().data()};
  // This render runs on the interface thread, so whatever the module allocates for this period
  // length is allocated here and not in the callback.
  effect.Render(in, out, frames);
  effect_ = &effect;
  preparedFrames_ = frames;
  preparedRate_ = ServerRate();
  effectLatency_ = effect.Latency();
  // Release: effect_, preparedFrames_, preparedRate_ and effectLatency_ are visible to the
  // callback once it loads kRunning with acquire.
  stage_.store(kRunning, std::memory_order_release);
  // Makes the server run the latency callback again with the new effectLatency_; before activation
  // this is skipped.
  if (active_) jack_recompute_total_latencies(client_);
}

void PlayJackClient::Activate() {
  if (jack_activate(client_)) throw ProcessingError("the JACK server would not start the client");
  active_ = true;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVO_SANITIZER_SHADOW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVO_SANITIZER_SHADOW 1
#endif
#endif

bool PlayJackClient::LockMemory() {
#ifdef ORVO_SANITIZER_SHADOW
  return false;  // locking would fault in the sanitizer's shadow memory, terabytes of reserved addresses
#else
  // MCL_CURRENT locks only pages mapped by now, which is why this call comes after everything the
  // callback touches is in place.
  return mlockall(MCL_CURRENT) == 0;
#endif
}

void PlayJackClient::Deactivate() {
  if (!active_) return;
  // Cleared first, so a second call (the destructor after RunPlay's own) returns at once.
  active_ = false;
  if (!ServerGone()) {
    jack_deactivate(client_);
    return;
  }
  // Without a server there is nothing to deactivate with, but the client's own threads may still be
  // finishing a period; closing the client waits for them.
  jack_client_close(client_);
  // Nulled so that the destructor does not close the client a second time.
  client_ = nullptr;
}

int PlayJackClient::Process(jack_nframes_t frames) {
  inPlayCallback = true;
  EnterGraphCallback();
  // The switches are counted around the CPU time, the CPU time around the wall time.
  rusage before{};
  int64_t cpuStart = 0;
  if (measureCosts_) {
    getrusage(RUSAGE_THREAD, &before);
    cpuStart = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
  }
  const int64_t start = Nanoseconds(CLOCK_MONOTONIC);
  const float* in[2];
  float* out[2];
  // At most two ports of each kind, so the fixed arrays of two suffice.
  for (size_t c = 0; c < inputs_.size(); ++c)
    in[c] = static_cast<const float*>(jack_port_get_buffer(inputs_[c], frames));
  for (size_t c = 0; c < outputs_.size(); ++c)
    out[c] = static_cast<float*>(jack_port_get_buffer(outputs_[c], frames));

  int stage = stage_.load(std::memory_order_acquire);
  // For example, prepared at 256 frames and handed 128: the period becomes 128, the stage turns
  // kNeedsPrepare, and outputs stay silent until the next Prepare.
  if (stage == kRunning && (static_cast<int>(frames) != preparedFrames_ ||
                            serverRate_.load(std::memory_order_relaxed) != preparedRate_)) {
    serverPeriod_.store(static_cast<int>(frames), std::memory_order_relaxed);
    stage_.store(kNeedsPrepare, std::memory_order_release);
    stage = kNeedsPrepare;
  }
  if (stage == kRunning) {
    // effect_ is read only after kRunning was seen with acquire, so Prepare's writes are visible.
    effect_->Render(in, out, static_cast<int32_t>(frames));
    // The mono component has one output; both ports carry it.
    if (effect_->OutputChannels() == 1) std::memcpy(out[1], out[0], sizeof(float) * frames);
  } else {
    // Silence covers every period between the mismatch and Prepare, so the ports never carry
    // whatever was left in their buffers.
    for (float* o : out) std::memset(o, 0, sizeof(float) * frames);
  }

  float inPeak = 0.0f, outPeak = 0.0f;
  for (size_t c = 0; c < inputs_.size(); ++c) inPeak = std::max(inPeak, Peak(in[c], frames));
  for (float* o : out) outPeak = std::max(outPeak, Peak(o, frames));
  RaiseTo(inPeak_, inPeak);
  RaiseTo(outPeak_, outPeak);
  const int64_t elapsed = Nanoseconds(CLOCK_MONOTONIC) - start;
  // Only wallNs is set; without measureCosts_ the other fields stay zero, and CallbackCosts then
  // counts no waits or switches.
  CallbackCost cost{elapsed};
  if (measureCosts_) {
    cost.cpuNs = Nanoseconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    cost.voluntary = after.ru_nvcsw - before.ru_nvcsw;
    cost.involuntary = after.ru_nivcsw - before.ru_nivcsw;
    // Minor and major faults together.
    cost.faults = after.ru_minflt + after.ru_majflt - before.ru_minflt - before.ru_majflt;
  }
  costs_.Add(cost);
  const int rate = serverRate_.load(std::memory_order_relaxed);
  // The share of the period spent rendering: at 48000 Hz and 256 frames a period lasts 5.33 ms, so
  // 0.5 ms elapsed gives 0.5e-3 * 48000 / 256 = 0.094, shown as 9.4%.
  const float load = rate > 0 ? static_cast<float>(elapsed * 1e-9 * rate / frames) : 0.0f;
  RaiseTo(recentLoad_, load);
  RaiseTo(highestLoad_, load);
  // Release after costs_.Add, paired with the acquire load in Costs.
  periods_.fetch_add(1, std::memory_order_release);
  LeaveGraphCallback();
  inPlayCallback = false;
  return 0;
}

// Ports downstream see the effect's latency added to what reaches the inputs; ports upstream see it added
// to what lies behind the outputs.
void PlayJackClient::Latency(jack_latency_callback_mode_t mode) {
  // Capture latency flows from the inputs to the outputs, playback latency from the outputs back
  // to the inputs.
  const std::vector<jack_port_t*>& from = mode == JackCaptureLatency ? inputs_ : outputs_;
  const std::vector<jack_port_t*>& to = mode == JackCaptureLatency ? outputs_ : inputs_;
  // min starts at its largest value so that the first port's range replaces it.
  jack_latency_range_t total{UINT32_MAX, 0};
  for (jack_port_t* p : from) {
    jack_latency_range_t range{};
    jack_port_get_latency_range(p, mode, &range);
    total.min = std::min(total.min, range.min);
    total.max = std::max(total.max, range.max);
  }
  // A negative effect latency adds nothing.
  const auto added = static_cast<jack_nframes_t>(std::max(effectLatency_.load(), 0));
  total.min += added;
  total.max += added;
  for (jack_port_t* p : to) jack_port_set_latency_range(p, mode, &total);
}

int32_t PlayJackClient::ReportedLatency() const {
  jack_latency_range_t out{}, in{};
  jack_port_get_latency_range(outputs_[0], JackCaptureLatency, &out);
  jack_port_get_latency_range(inputs_[0], JackCaptureLatency, &in);
  // What the effect adds as other clients see it: with 0 frames at the input and 64 at the output,
  // 64.
  return static_cast<int32_t>(out.max) - static_cast<int32_t>(in.max);
}

void PlayJackClient::Connect(const char* from, const char* to) {
  const int result = jack_connect(client_, from, to);
  // EEXIST means already connected, which counts as success.
  if (result != 0 && result != EEXIST)
    throw ProcessingError(std::string("cannot connect ") + from + " to " + to +
                          " (jack_lsp lists the ports there are)");
}

void PlayJackClient::ConnectInputs(std::vector<std::string> sources) {
  if (sources.empty()) {
    if (const char** found = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                            JackPortIsPhysical | JackPortIsOutput)) {
      // jack_get_ports returns a null-terminated list freed with jack_free; at most as many
      // physical ports are taken as there are inputs.
      for (size_t i = 0; found[i] && i < inputs_.size(); ++i) sources.emplace_back(found[i]);
      jack_free(found);
    }
  }
  // Only an explicit --in list can be too long, since the physical ports found are capped above.
  if (sources.size() > inputs_.size())
    throw UsageError("--in given " + std::to_string(sources.size()) + " times for " +
                     std::to_string(inputs_.size()) + " input" + (inputs_.size() == 1 ? "" : "s"));
  // With one source and two inputs, c = 1 gives min(1, 0) = 0, so the one source feeds both. An
  // empty list (no physical ports) connects nothing.
  for (size_t c = 0; c < inputs_.size() && !sources.empty(); ++c)
    Connect(sources[std::min(c, sources.size() - 1)].c_str(), jack_port_name(inputs_[c]));
}

void PlayJackClient::ConnectOutputs(std::vector<std::string> destinations) {
  if (destinations.empty()) {
    if (const char** found =
            jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput)) {
      for (size_t i = 0; found[i] && i < outputs_.size(); ++i) destinations.emplace_back(found[i]);
      jack_free(found);
    }
  }
  if (destinations.size() > outputs_.size())
    throw UsageError("--out given " + std::to_string(destinations.size()) + " times for 2 outputs");
  // Only as many outputs as destinations are connected: one destination leaves out_2 unconnected.
  for (size_t c = 0; c < destinations.size(); ++c)
    Connect(jack_port_name(outputs_[c]), destinations[c].c_str());
}

int PlayJackClient::OnProcess(jack_nframes_t frames, void* self) {
  return static_cast<PlayJackClient*>(self)->Process(frames);
}

int PlayJackClient::OnBufferSize(jack_nframes_t frames, void* self) {
  // The callback also compares each period's length with preparedFrames_, so a change is caught
  // there even before this store.
  static_cast<PlayJackClient*>(self)->serverPeriod_.store(static_cast<int>(frames));
  return 0;
}

int PlayJackClient::OnSampleRate(jack_nframes_t rate, void* self) {
  static_cast<PlayJackClient*>(self)->serverRate_.store(static_cast<int>(rate));
  return 0;
}

int PlayJackClient::OnXrun(void* self) {
  static_cast<PlayJackClient*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

void PlayJackClient::OnShutdown(jack_status_t, const char* reason, void* self) {
  auto& client = *static_cast<PlayJackClient*>(self);
  // snprintf truncates to the buffer and always terminates the string; a null reason leaves it
  // empty.
  std::snprintf(client.goneReason_, sizeof client.goneReason_, "%s", reason ? reason : "");
  // Release after the reason is written, so anyone who sees ServerGone true through its acquire
  // load also sees the reason.
  client.serverGone_.store(true, std::memory_order_release);
}

void PlayJackClient::OnLatency(jack_latency_callback_mode_t mode, void* self) {
  static_cast<PlayJackClient*>(self)->Latency(mode);
}

}  // namespace OrvoCli
