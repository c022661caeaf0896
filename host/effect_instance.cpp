// One effect instance as the host drives it: render context, rendering, parameters and state chunks.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/host_internal.h"

namespace orvo_host {
namespace {

// Ticks per quarter note, used to advance the transport in RenderBlock. For example, at 120 bpm
// and 48000 Hz, 480 frames are 0.01 s, which is 0.02 quarters, which adds 19200 ticks.
constexpr double kTicksPerQuarter = 960000.0;

// Set only around each call into the component's process procedure. Being thread_local, every
// other thread reads its own false.
thread_local bool inModuleRender = false;

std::string TextOf(const AAX_CString& s) { return s.Str(); }

// Turns any status other than kOk into a HostError naming the step and the numeric status, so
// module calls can be chained without checking each result.
void Check(AAX_Result result, const std::string& what) {
  if (result != aax_status::kOk) throw HostError(what + " failed (status " + std::to_string(result) + ")");
}

// Strings of different length never match. Otherwise bytes are compared after tolower on unsigned
// char, which keeps negative chars defined.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Uninitialise is called only if the instance reached initialisation. Detaching clears the
// controller's instance pointer, so later posted set-value requests get kHostObjectMissing instead
// of reaching these parameters.
EffectInstance::Impl::~Impl() {
  if (parameters && initialised) parameters->Uninitialise();
  if (controller) controller->Attach(nullptr);
}

// Lays out the ten fields as the component declared them; private blocks are initialised by the instance.
void EffectInstance::Impl::BuildRenderContext() {
  // The pointer arrays are sized here, and the AudioIn and AudioOut slots point at their data.
  // Later code may only overwrite elements, since a resize could move the data away from the
  // stored slot pointer.
  storage.inputs.assign(static_cast<size_t>(info.InputChannels()), nullptr);
  storage.outputs.assign(static_cast<size_t>(info.OutputChannels()), nullptr);
  for (const FieldDeclaration& f : component.fields) {
    // Field indices outside the context's table are skipped silently.
    if (f.field < 0 || f.field >= aax_field::kCount) continue;
    void*& slot = storage.context.field[f.field];
    switch (f.kind) {
      case FieldDeclaration::AudioIn:
        slot = storage.inputs.data();
        break;
      case FieldDeclaration::AudioOut:
        slot = storage.outputs.data();
        break;
      case FieldDeclaration::BufferLength:
        slot = &storage.frames;
        break;
      case FieldDeclaration::MidiNode:
        // Each MIDI node declaration gets its own node, all reading the controller's transport.
        // storage.nodes owns the node, so the slot's pointer lives as long as the storage does.
        storage.nodes.push_back(std::make_unique<HostTransportNode>(&controller->Transport()));
        slot = static_cast<AAX_IMidiNodeHost*>(storage.nodes.back().get());
        break;
      case FieldDeclaration::PrivateData: {
        // A zero-byte declaration still gets one byte, so the slot is a distinct non-null pointer.
        // InitInstanceField is still told the declared size, which may be 0.
        const size_t bytes = static_cast<size_t>(std::max(f.bytes, 1));
        storage.privateBlocks.push_back(std::make_unique<unsigned char[]>(bytes));
        slot = storage.privateBlocks.back().get();
        Check(parameters->InitInstanceField(f.field, slot, static_cast<uint32_t>(f.bytes)),
              "initialising render context field " + std::to_string(f.field));
        break;
      }
      // Meter slots are left as they were: no storage is provided for them.
      case FieldDeclaration::Meters:
        break;
    }
  }
}

// A workstation pushes every parameter's value once after initialisation, so the effect starts from its
// parameters rather than from whatever its engine holds before the first change.
void EffectInstance::Impl::SendAllParameterValues() {
  // If ParameterCount fails, count stays 0 and nothing is sent. A parameter whose id or position
  // cannot be read is skipped, and UpdatePosition's own result is ignored.
  int32_t count = 0;
  parameters->ParameterCount(&count);
  for (int32_t i = 0; i < count; ++i) {
    AAX_CString id;
    double position = 0.0;
    if (parameters->ParameterIdAt(i, &id) != aax_status::kOk) continue;
    if (parameters->Position(id.Get(), &position) != aax_status::kOk) continue;
    parameters->UpdatePosition(id.Get(), position, 0);
  }
}

bool InModuleRender() { return inModuleRender; }

EffectInstance::EffectInstance(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EffectInstance::~EffectInstance() = default;

int EffectInstance::InputChannels() const { return impl_->info.InputChannels(); }
int EffectInstance::OutputChannels() const { return impl_->info.OutputChannels(); }
double EffectInstance::SampleRate() const { return impl_->sampleRate; }
TransportState& EffectInstance::Transport() { return impl_->transport; }
const std::string& EffectInstance::LastRenderDiagnostic() const { return impl_->lastRenderDiagnostic; }
AAX_IEffectParameters* EffectInstance::Interface() const { return impl_->parameters.get(); }

int64_t EffectInstance::SetValueRequestCount() const {
  return impl_->controller->Automation().SetValueRequestCount();
}
void EffectInstance::TakeSetValueRequests(PostedValues& into) {
  impl_->controller->Automation().TakeSetValueRequests(into);
}

int32_t EffectInstance::Latency() const { return impl_->controller->Latency(); }
int EffectInstance::TouchCount() const { return impl_->controller->Automation().touches; }
int EffectInstance::ReleaseCount() const { return impl_->controller->Automation().releases; }

// If ChangeCount fails, the result stays 0.
int32_t EffectInstance::ChangeCount() const {
  int32_t count = 0;
  impl_->parameters->ChangeCount(&count);
  return count;
}

// No query's status is checked, so a failed query leaves that field as ParameterInfo constructs
// it, or as empty text. Value text is requested with a limit of 32.
std::vector<ParameterInfo> EffectInstance::Parameters() const {
  AAX_IEffectParameters& p = *impl_->parameters;
  int32_t count = 0;
  p.ParameterCount(&count);
  std::vector<ParameterInfo> list;
  for (int32_t i = 0; i < count; ++i) {
    ParameterInfo info;
    info.index = i;
    AAX_CString id, name, text;
    p.ParameterIdAt(i, &id);
    info.id = TextOf(id);
    p.ParameterName(id.Get(), &name);
    info.name = TextOf(name);
    p.ValueText(id.Get(), &text, 32);
    info.valueText = TextOf(text);
    p.Position(id.Get(), &info.position);
    p.DefaultPosition(id.Get(), &info.defaultPosition);
    p.StepCount(id.Get(), &info.steps);
    p.ParameterType(id.Get(), &info.type);
    p.IsAutomatable(id.Get(), &info.automatable);
    list.push_back(std::move(info));
  }
  return list;
}

void EffectInstance::SetPosition(const std::string& id, double normalised) {
  // The test is written as a negated in-range check so that NaN is rejected too, since every
  // comparison with NaN is false.
  if (!(normalised >= 0.0 && normalised <= 1.0))
    throw HostError("position " + std::to_string(normalised) + " for parameter '" + id +
                    "' is out of range (0 .. 1)");
  Check(impl_->parameters->SetPosition(id.c_str(), normalised), "setting parameter '" + id + "'");
}

void EffectInstance::SetParameter(const std::string& name, const std::string& text) {
  const std::vector<ParameterInfo> list = Parameters();
  // An exact name is tried first, then a case-insensitive name or the exact identifier. For
  // example, "gain" finds "Gain" only if no parameter is named exactly "gain".
  auto found = std::find_if(list.begin(), list.end(), [&](const ParameterInfo& p) { return p.name == name; });
  if (found == list.end())
    found = std::find_if(list.begin(), list.end(), [&](const ParameterInfo& p) {
      return EqualsIgnoringCase(p.name, name) || p.id == name;
    });
  // An empty name is refused even if a parameter has an empty name. The error lists every
  // parameter name, separated by commas.
  if (found == list.end() || name.empty()) {
    std::string known;
    for (const ParameterInfo& p : list) known += (known.empty() ? "" : ", ") + p.name;
    throw HostError("unknown parameter '" + name + "'; parameters are: " + known);
  }
  AAX_IEffectParameters& p = *impl_->parameters;
  double position = 0.0;
  // The module parses the text itself, so the accepted units and formats are whatever its display
  // accepts. The code below runs only when the module refuses the text.
  if (p.PositionFromText(found->id.c_str(), &position, AAX_CString(text)) == aax_status::kOk) {
    Check(p.SetPosition(found->id.c_str(), position), "setting parameter '" + found->name + "'");
    return;
  }
  // The display refused the text: say whether it was unreadable or out of range, with what is accepted.
  auto textAt = [&](double n) {
    AAX_CString shown;
    p.TextFromPosition(found->id.c_str(), n, &shown, 32);
    return TextOf(shown);
  };
  // A type-0 parameter with 2 to 64 steps has its texts listed, one per step k at position
  // k/(steps-1). For example, 3 steps give positions 0, 0.5 and 1.
  if (found->type == 0 && found->steps >= 2 && found->steps <= 64) {
    std::string accepted;
    for (int32_t k = 0; k < found->steps; ++k)
      accepted += (k ? ", " : "") + textAt(double(k) / (found->steps - 1));
    throw HostError("cannot read '" + text + "' for " + found->name + "; accepted: " + accepted);
  }
  // The range is the module's text at positions 0 and 1. strtod only decides whether the text
  // starts with a number: if nothing was consumed the text is unreadable, otherwise it is out of
  // range.
  const std::string range = textAt(0.0) + " .. " + textAt(1.0);
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  if (end == text.c_str())
    throw HostError("cannot read '" + text + "' for " + found->name + "; expected a number in " + range);
  throw HostError("'" + text + "' is out of range for " + found->name + " (" + range + ")");
}

void EffectInstance::Render(const float* const* inputs, float* const* outputs, int32_t frames) {
  // Zero frames still cause one RenderBlock call with an empty block, because the loop is a
  // do-while.
  if (frames < 0) throw HostError("frame count " + std::to_string(frames) + " is negative");
  std::vector<const float*>& in = impl_->blockInputs;
  std::vector<float*>& out = impl_->blockOutputs;
  // The per-block pointer vectors are reused across calls. The caller must supply at least
  // InputChannels and OutputChannels channel pointers.
  in.resize(static_cast<size_t>(InputChannels()));
  out.resize(static_cast<size_t>(OutputChannels()));
  int32_t done = 0;
  do {
    // Each channel pointer is offset by the frames already done. For example, with a limit of
    // 1024, a call for 2500 frames renders blocks of 1024, 1024 and 452.
    const int32_t block = std::min(frames - done, kMaxBlockFrames);
    for (size_t c = 0; c < in.size(); ++c) in[c] = inputs[c] + done;
    for (size_t c = 0; c < out.size(); ++c) out[c] = outputs[c] + done;
    RenderBlock(in.data(), out.data(), block);
    done += block;
  } while (done < frames);
}

void EffectInstance::RenderBlock(const float* const* inputs, float* const* outputs, int32_t frames) {
  Impl& s = *impl_;
  // This replaces only the elements that BuildRenderContext pointed the context at. The const_cast
  // is needed because the context's input array holds non-const pointers.
  for (size_t c = 0; c < s.storage.inputs.size(); ++c) s.storage.inputs[c] = const_cast<float*>(inputs[c]);
  for (size_t c = 0; c < s.storage.outputs.size(); ++c) s.storage.outputs[c] = outputs[c];
  s.storage.frames = frames;
  AAX_RenderContext* contexts[1] = {&s.storage.context};
  // Inside a RenderRun, capture is already running, so output is collected only every
  // kRunCollectBlocks blocks. Outside a run, each block gets its own capture scope and updates the
  // diagnostic at once.
  if (s.inRun) {
    inModuleRender = true;
    s.component.processProc(contexts, contexts + 1);
    inModuleRender = false;
    if (++s.blocksSinceCollect >= kRunCollectBlocks) {
      s.KeepLastLine(s.module.capture.Collect());
      s.blocksSinceCollect = 0;
    }
  } else {
    std::string text;
    {
      StdoutCapture::Scope scope(s.module.capture, text);
      inModuleRender = true;
      s.component.processProc(contexts, contexts + 1);
      inModuleRender = false;
    }
    s.KeepLastLine(text);
  }
  // The transport moves only while playing, and after the block: by frames in samples and by the
  // elapsed quarters at the current tempo in ticks. The fraction of a tick in each block is
  // dropped by the cast.
  if (s.transport.playing && frames > 0) {
    s.transport.sampleLocation += frames;
    const double quarters = frames / s.sampleRate * s.transport.tempo / 60.0;
    s.transport.tickPosition += static_cast<int64_t>(quarters * kTicksPerQuarter);
  }
}

// One trailing newline is ignored and the last line is kept. For example, "a\nb\n" gives "b", text
// without a newline is kept whole, and empty text clears the diagnostic.
void EffectInstance::Impl::KeepLastLine(const std::string& text) {
  std::string_view lines(text);
  if (!lines.empty() && lines.back() == '\n') lines.remove_suffix(1);
  const size_t cut = lines.rfind('\n');
  lastRenderDiagnostic = cut == std::string_view::npos ? lines : lines.substr(cut + 1);
}

// While the run exists, RenderBlock skips its per-block capture scope; blocksSinceCollect counts
// the blocks rendered since the last collection.
EffectInstance::RenderRun::RenderRun(EffectInstance& effect) : effect_(effect) {
  Impl& s = *effect_.impl_;
  s.module.capture.Begin();
  s.inRun = true;
  s.blocksSinceCollect = 0;
}

// Text captured since the last periodic collection updates the diagnostic. If no block was
// rendered since then, the earlier diagnostic is kept.
EffectInstance::RenderRun::~RenderRun() {
  Impl& s = *effect_.impl_;
  s.inRun = false;
  const std::string text = s.module.capture.End();
  if (s.blocksSinceCollect > 0) s.KeepLastLine(text);
}

// Only the module's first listed chunk is saved. The header's size starts as the measured room,
// and after FillChunk it is read back as the written size, which is checked against that room
// before the data after the header is copied out.
std::vector<uint8_t> EffectInstance::SaveState() const {
  AAX_IEffectParameters& p = *impl_->parameters;
  int32_t id = 0;
  uint32_t size = 0;
  Check(p.ChunkIdAt(0, &id), "asking for the state chunk");
  Check(p.MeasureChunk(id, &size), "measuring the state chunk");
  std::vector<unsigned char> record(sizeof(AAX_ChunkHeader) + size);
  auto* header = reinterpret_cast<AAX_ChunkHeader*>(record.data());
  header->id = id;
  header->size = static_cast<int32_t>(size);  // the room the record has for the data
  Check(p.FillChunk(id, header), "saving the state chunk");
  if (header->size < 0 || static_cast<uint32_t>(header->size) > size)
    throw HostError("the module wrote a state chunk larger than it measured");
  const unsigned char* data = AAX_ChunkData(header);
  return std::vector<uint8_t>(data, data + header->size);
}

// The chunk id comes from the module's current first chunk, not from the data. Empty data makes a
// header-only record with size 0.
void EffectInstance::LoadState(const std::vector<uint8_t>& data) {
  AAX_IEffectParameters& p = *impl_->parameters;
  int32_t id = 0;
  Check(p.ChunkIdAt(0, &id), "asking for the state chunk");
  std::vector<unsigned char> record(sizeof(AAX_ChunkHeader) + data.size());
  auto* header = reinterpret_cast<AAX_ChunkHeader*>(record.data());
  header->size = static_cast<int32_t>(data.size());
  header->id = id;
  if (!data.empty()) std::memcpy(AAX_ChunkData(header), data.data(), data.size());
  Check(p.LoadChunk(id, header), "loading the state chunk");
}

}  // namespace orvo_host
