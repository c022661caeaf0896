// The substitute host: loads an effect module with dlopen and answers every host call a workstation would.
//
// Lifecycle: Module::Open loads the module, starts it and reads its description; Module::CreateInstance
// builds an effect instance on the mono or stereo component, initialises it with a controller at the
// chosen sample rate and sends every parameter's value through the update query, so the engine starts
// from its parameters. Instances must be destroyed before their Module. Every failure is a HostError
// whose message names the bad value and what would be accepted.
//
// The module writes two diagnostic lines to standard output (one per described layout, one per block);
// unless the module is opened verbose they are captured and kept (Module::Diagnostics,
// EffectInstance::LastRenderDiagnostic) instead of reaching the caller's standard output. A single
// render is captured on its own; a long render of many blocks goes inside a RenderRun, which captures
// once for the whole run rather than redirecting standard output around every block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class AAX_IEffectParameters;

namespace orvo_host {

// Values the module posted to the host, as (identifier, position), oldest first.
using PostedValues = std::vector<std::pair<std::string, double>>;
// How many posted values wait for their consumer between two takes; later ones are counted but not kept, so
// a session nobody reads from stays within a fixed size and no post copies a long history.
inline constexpr size_t kPendingValueLimit = 1024;

class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One processing component of the description.
struct ComponentInfo {
  int32_t inputStem = 0;  // stem code; the low 16 bits are the channel count
  int32_t outputStem = 0;
  uint32_t nativeTypeId = 0;
  uint32_t audioSuiteTypeId = 0;  // 0 when the component leaves it out
  uint32_t manufacturerId = 0;
  uint32_t productId = 0;
  std::vector<std::pair<uint32_t, int32_t>> properties;  // in the order the module added them
  int InputChannels() const { return inputStem & 0xFFFF; }
  int OutputChannels() const { return outputStem & 0xFFFF; }
};

struct EffectDescription {
  std::string effectId;
  std::vector<std::string> names;
  std::vector<std::string> packageNames;
  std::string manufacturer;
  uint32_t packageVersion = 0;
  std::vector<uint32_t> categories;
  std::vector<ComponentInfo> components;
  std::vector<int32_t> creationProcIds;
};

// One host parameter as the host reads it through the effect-parameters interface.
struct ParameterInfo {
  int32_t index = 0;  // host-facing index: 0 is the master bypass
  std::string id;
  std::string name;
  std::string valueText;  // display text of the current value
  double position = 0.0;  // current normalised position
  double defaultPosition = 0.0;
  int32_t steps = 0;
  int32_t type = 0;  // 0 discrete, 1 continuous
  bool automatable = false;
};

// The transport the host reports to the instance. Ticks are 960000 per quarter note; while playing, each
// rendered block advances the sample location and the tick position.
struct TransportState {
  double tempo = 120.0;
  int32_t numerator = 4;
  int32_t denominator = 4;
  bool playing = false;
  int64_t tickPosition = 0;
  bool loopEnabled = false;
  int64_t loopStartTick = 0;
  int64_t loopEndTick = 0;
  int64_t sampleLocation = 0;
};

enum class Layout { Mono, Stereo };

class EffectInstance;
class EditorView;

class Module {
 public:
  // Loads the module at path (dlopen), calls its start-up export and reads its description.
  static std::unique_ptr<Module> Open(const std::string& path, bool verbose = false);
  ~Module();  // shuts the module down and unloads it once it reports no live objects
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const EffectDescription& Description() const;
  // Standard-output lines the module wrote while describing itself (empty when verbose).
  const std::vector<std::string>& Diagnostics() const;
  // Creates and initialises an effect instance on the component of that layout.
  std::unique_ptr<EffectInstance> CreateInstance(Layout layout, double sampleRate);
  // The module's live-object count (its unload query).
  int32_t LiveObjects() const;
  // Address of one of the module's exports, or null.
  void* Export(const char* name) const;

  struct Impl;

 private:
  explicit Module(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

class EffectInstance {
 public:
  ~EffectInstance();  // uninitialises and releases the instance
  EffectInstance(const EffectInstance&) = delete;
  EffectInstance& operator=(const EffectInstance&) = delete;

  int InputChannels() const;
  int OutputChannels() const;
  double SampleRate() const;

  std::vector<ParameterInfo> Parameters() const;
  // Sets a parameter by its name (or identifier) from a display text such as "25", "25.00%" or "on", the
  // way a workstation does: the text becomes a position, and the module's set-value request is confirmed
  // with an update. Throws HostError for an unknown name, a text the display cannot read, or a value out
  // of range (the message gives the range).
  void SetParameter(const std::string& name, const std::string& text);
  // Sets a parameter by identifier from a normalised position (0..1).
  void SetPosition(const std::string& id, double normalised);

  // Renders frames samples (any length, including 0; negative is a HostError); one buffer per input and
  // output channel. Runs longer than kMaxBlockFrames go to the module as several blocks, as a workstation's
  // fixed-size buffers do.
  static constexpr int32_t kMaxBlockFrames = 8192;
  void Render(const float* const* inputs, float* const* outputs, int32_t frames);
  // Hands the module exactly one block with this frame count, whatever it is (for probing the module).
  void RenderBlock(const float* const* inputs, float* const* outputs, int32_t frames);
  // The module's line for the last block rendered; inside a RenderRun it is brought up to date every
  // kRunCollectBlocks blocks and when the run ends.
  const std::string& LastRenderDiagnostic() const;
  static constexpr int32_t kRunCollectBlocks = 1024;

  // Keeps standard output captured from construction to destruction, across any number of renders.
  // Runs do not nest; what other instances of the same module print while one is open goes to the run.
  class RenderRun {
   public:
    explicit RenderRun(EffectInstance& effect);
    ~RenderRun();
    RenderRun(const RenderRun&) = delete;
    RenderRun& operator=(const RenderRun&) = delete;

   private:
    EffectInstance& effect_;
  };

  TransportState& Transport();

  // The module's state chunk data (without the host's record header), and its recall.
  std::vector<uint8_t> SaveState() const;
  void LoadState(const std::vector<uint8_t>& data);
  int32_t ChangeCount() const;

  // The signal latency the module reported to its controller, in samples.
  int32_t Latency() const;

  // Set-value requests the module sent to the host: how many so far, and those sent since the last take
  // (at most kPendingValueLimit of them), moved into `into`. A consumer takes them on each tick of its loop.
  int64_t SetValueRequestCount() const;
  void TakeSetValueRequests(PostedValues& into);
  // Touch and release requests the module sent to the host so far (an editor gesture brackets its
  // set-value requests with them).
  int TouchCount() const;
  int ReleaseCount() const;
  // The instance's effect-parameters interface, for callers that need the raw host queries.
  AAX_IEffectParameters* Interface() const;

  struct Impl;

 private:
  friend class Module;
  friend class EditorView;
  explicit EffectInstance(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// True on a thread while it is inside the module's process procedure, so that a caller can tell the
// module's own work (allocations, say) from the host's around it.
bool InModuleRender();

}  // namespace orvo_host
