#pragma once
// The live path of `orvo-host play`: a JACK client whose process callback renders each period through an
// effect instance, straight from the input ports' buffers into the output ports'.
//
// Real time: the callback allocates nothing, prints nothing and takes no lock of its own; the only lock
// it meets is the plug-in's, which the module's render takes for the block and which the interface thread
// holds only while it sets one value (an editor gesture) or reads the state. The effect's
// per-block diagnostic line must go somewhere cheap (the play command points standard output at
// /dev/null) and the module must be opened verbose, so the host library captures nothing per block.
//
// Preparing: a period of a new length makes the module resize its buffers (allocations), and a new rate
// needs a new instance. So the callback renders only through an effect prepared for the period and rate
// it is handed; on a mismatch it outputs silence and asks for preparation, which the interface thread
// does (Prepare) while the callback stays silent. The two hand the effect over through one atomic stage.
//
// Threads: construction, Prepare, Activate, Connect*, the readers and destruction on the interface
// thread; the callbacks on JACK's threads.

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "host/cli/play_callback_times.h"
#include "host/orvo_host.h"

namespace OrvoCli {

// True on the thread running the play callback while it runs, so that an allocation counter can tell
// the callback's allocations from everyone else's.
bool InPlayCallback();

// The server runs a graph's callbacks one after another, ordered through semaphores in shared memory that
// ThreadSanitizer does not see. Callbacks of clients in one process (a test's beside the play client)
// call these at their start and end so that it sees the order too; they do nothing in other builds.
void EnterGraphCallback();
void LeaveGraphCallback();

class PlayJackClient {
 public:
  static constexpr const char* kClientName = "TarvikOrvo";

  // Opens the client named TarvikOrvo on the server (empty: the default one) with inputs input ports
  // (1 or 2) and two outputs. Never starts a server: without one, a ProcessingError saying how to start
  // one.
  PlayJackClient(const std::string& serverName, int inputs);
  ~PlayJackClient();
  PlayJackClient(const PlayJackClient&) = delete;
  PlayJackClient& operator=(const PlayJackClient&) = delete;

  const std::string& Name() const { return name_; }  // as the server gave it
  int ServerRate() const { return serverRate_.load(std::memory_order_relaxed); }
  int ServerPeriod() const { return serverPeriod_.load(std::memory_order_relaxed); }

  // True while the callback waits for Prepare (a new period or rate).
  bool NeedsPrepare() const { return stage_.load(std::memory_order_acquire) == kNeedsPrepare; }
  // Renders one silent period of the server's length through effect, so that the module sizes itself
  // here rather than in the callback, and hands the effect to the callback. Only while NeedsPrepare.
  // The effect must run at ServerRate(); it stays in use until the next Prepare or destruction.
  void Prepare(orvo_host::EffectInstance& effect);

  // Before Activate: the callback also measures its thread's CPU time and context switches (two more
  // system calls a period), for Costs.
  void MeasureCosts() { measureCosts_ = true; }
  void Activate();
  // Locks the process's pages in memory, the client's threads' stacks included, so that no period waits
  // for a page to come back; after Activate and once everything the callback touches is in place. False
  // when the system refuses (the locked-memory limit, ulimit -l): playing goes on unlocked.
  bool LockMemory();
  // Connects each source to one of the inputs in order (the last source feeds any inputs left), and the
  // outputs in order to the destinations. Empty lists: the first physical capture and playback ports.
  void ConnectInputs(std::vector<std::string> sources);
  void ConnectOutputs(std::vector<std::string> destinations);

  // Latency of the output ports behind the input ports, as the server reports it to other clients.
  int32_t ReportedLatency() const;

  // Read by the interface thread as it likes: peaks since the last call (linear), the highest share of a
  // period the callback took since the last call and since the start, xruns, and whether the server went
  // away (with its reason).
  float TakeInputPeak() { return inPeak_.exchange(0.0f); }
  float TakeOutputPeak() { return outPeak_.exchange(0.0f); }
  float TakeLoad() { return recentLoad_.exchange(0.0f); }
  float HighestLoad() const { return highestLoad_.load(std::memory_order_relaxed); }
  int Xruns() const { return xruns_.load(std::memory_order_relaxed); }
  bool ServerGone() const { return serverGone_.load(std::memory_order_acquire); }
  const char* ServerGoneReason() const { return goneReason_; }

  // Stops the callbacks (once the server has gone, by closing the client); after it, Costs may be read.
  void Deactivate();
  const CallbackCosts& Costs() const {
    periods_.load(std::memory_order_acquire);  // everything the callbacks wrote happened before this
    return costs_;
  }

  // The handler registered for the server's new sample rate; public so that a test can call it as the
  // server would (a server with the dummy backend cannot change its rate while it runs).
  static int OnSampleRate(jack_nframes_t rate, void* self);

 private:
  enum Stage { kNeedsPrepare, kRunning };

  int Process(jack_nframes_t frames);
  void Latency(jack_latency_callback_mode_t mode);
  void Connect(const char* from, const char* to);

  static int OnProcess(jack_nframes_t frames, void* self);
  static int OnBufferSize(jack_nframes_t frames, void* self);
  static int OnXrun(void* self);
  static void OnShutdown(jack_status_t code, const char* reason, void* self);
  static void OnLatency(jack_latency_callback_mode_t mode, void* self);

  jack_client_t* client_ = nullptr;
  std::string name_;
  std::vector<jack_port_t*> inputs_, outputs_;
  bool active_ = false;

  std::atomic<int> stage_{kNeedsPrepare};
  // Written by Prepare before the stage turns kRunning, read by the callback after it has seen it.
  orvo_host::EffectInstance* effect_ = nullptr;
  int preparedFrames_ = 0;
  int preparedRate_ = 0;
  std::atomic<int> effectLatency_{0};  // read by the latency callback on another thread

  std::atomic<int> serverRate_{0};
  std::atomic<int> serverPeriod_{0};
  std::atomic<float> inPeak_{0.0f}, outPeak_{0.0f}, recentLoad_{0.0f}, highestLoad_{0.0f};
  std::atomic<int> xruns_{0};
  std::atomic<bool> serverGone_{false};
  char goneReason_[160] = {};
  bool measureCosts_ = false;  // set before the callbacks start
  CallbackCosts costs_;
  std::atomic<int64_t> periods_{0};  // counted at the end of each callback, after its times
};

}  // namespace OrvoCli
