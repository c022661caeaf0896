// IPlugAAX audio bridge: the render callback for one render context, and the transport, latency and MIDI
// hooks of IPlugBase.
#include <cstdio>
#include <cstring>

#include "aax/iplug_aax.h"
#include "framework/drawing_layer.h"
#include "framework/editor_seam.h"

namespace {
constexpr double kTicksPerQuarter = 960000.0;

template <class T>
T* Field(AAX_RenderContext* context, int index) {
  return static_cast<T*>(context->field[index]);
}

// A block the callback does not process leaves silence in the host's outputs.
void SilenceOutputs(float* const* outputs, int32_t channels, int32_t frames) {
  if (!outputs || frames <= 0) return;
  for (int32_t c = 0; c < channels; ++c)
    if (outputs[c]) std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(frames));
}
}  // namespace

// The block length and the connected channels are settled before the scratch buffers are cleared and
// bound, so that a block of a new length, or on a new set of inputs, is processed from its own samples after
// the reset rather than as silence.
void IPlugAAX::RenderBlock(AAX_RenderContext* context) {
  if (!context) return;
  IPlugLockGuard guard(*this);
  float* const* hostInputs = Field<float* const>(context, aax_field::kAudioIn);
  float* const* hostOutputs = Field<float* const>(context, aax_field::kAudioOut);
  const int32_t* frameCount = Field<const int32_t>(context, aax_field::kBufferLength);
  const int32_t frames = frameCount ? *frameCount : 0;

  int32_t inputStem = 0, outputStem = 0;
  if (!controller || !masterBypass || controller->GetInputStemFormat(&inputStem) != aax_status::kOk ||
      controller->GetOutputStemFormat(&outputStem) != aax_status::kOk) {
    // Not initialised: there is nothing to render with, and the host must not play what its buffers held.
    // Without a controller to ask, the output count is the one the component had when last initialised.
    SilenceOutputs(hostOutputs, hostOutputs ? outputsAtInit : 0, frames);
    return;
  }
  const bool bypassed = masterBypass->Value();
  const int32_t inputs = hostInputs ? aax_stem::ChannelCount(inputStem) : 0;
  const int32_t outputs = hostOutputs ? aax_stem::ChannelCount(outputStem) : 0;

  if (DoesMidi()) {
    if (auto* node = Field<AAX_IMidiNodeHost>(context, aax_field::kMidiIn)) {
      const AAX_MidiPacketBuffer* buffer = node->PacketBuffer();
      for (uint32_t i = 0; buffer && buffer->packets && i < buffer->count; ++i) {
        const AAX_MidiPacket& packet = buffer->packets[i];
        const MidiMessage message{static_cast<int32_t>(packet.sampleOffset), packet.data[0], packet.data[1],
                                  packet.data[2]};
        HandleMidiMessage(&message);
      }
    }
  }
  if (auto* node = Field<AAX_IMidiNodeHost>(context, aax_field::kTransport)) transport = node->Transport();

  if (frames <= 0) return;  // an empty or negative block renders nothing and keeps the engine as it is
  if (frames > kMaxBlockFrames) {
    SilenceOutputs(hostOutputs, outputs, frames);
    return;
  }

  SetInputsConnected(0, InputCount(), false);
  SetInputsConnected(0, inputs, true);
  SetOutputsConnected(0, outputs, true);
  SetOutputsConnected(outputs, OutputCount() - outputs, false);
  int32_t connectedInputs = 0;
  for (int32_t i = 0; i < InputCount(); ++i) connectedInputs += IsInputConnected(i) ? 1 : 0;
  if (frames != blockSize || connectedInputs != inputsAtReset) {
    ChangeBlockSize(frames);
    ResetProcessing();
    inputsAtReset = connectedInputs;
  }

  ClearChannelBuffers();
  // Intended: the module reports every rendered block on standard output (orvo-host keeps it off the
  // terminal unless --verbose asks for it).
  std::printf("attach input buffers: 0 - %d\n", InputCount());
  BindInputs(0, inputs, hostInputs, frames);
  BindOutputs(0, OutputCount(), hostOutputs);
  if (bypassed)
    RunBypassed(frames);
  else
    RunProcess(frames);
}

int32_t IPlugAAX::HostSamplePosition() {
  int64_t sample = 0;
  if (transport) transport->GetSampleLocation(&sample);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sample)));
}

double IPlugAAX::HostTempo() {
  double bpm = 0.0;
  if (transport) transport->GetTempo(&bpm);
  return bpm;
}

void IPlugAAX::HostTimeSignature(int32_t* numerator, int32_t* denominator) {
  int32_t n = 0, d = 0;
  if (transport) transport->GetMeter(&n, &d);
  if (numerator) *numerator = n;
  if (denominator) *denominator = d;
}

void IPlugAAX::HostTimeInfo(TransportInfo* record) {
  if (!record || !transport) return;
  double tempo = 0.0;
  bool playing = false, looping = false;
  int32_t numerator = 0, denominator = 0;
  int64_t ticks = 0, sample = 0, loopStart = 0, loopEnd = 0;
  transport->GetTempo(&tempo);
  transport->IsPlaying(&playing);
  transport->GetMeter(&numerator, &denominator);
  transport->GetTickPosition(&ticks);
  transport->GetSampleLocation(&sample);
  transport->GetLoop(&looping, &loopStart, &loopEnd);
  record->tempo = tempo;
  record->samplePosition = static_cast<double>(sample);
  record->quarterNotePosition = static_cast<double>(ticks) / kTicksPerQuarter;
  record->loopStart = static_cast<double>(loopStart) / kTicksPerQuarter;
  record->loopEnd = static_cast<double>(loopEnd) / kTicksPerQuarter;
  record->numerator = numerator;
  record->denominator = denominator;
  record->playing = playing;
  record->looping = looping;
}

// Passes a new editor size to the host's view and rebuilds the drawing layer over the new back buffer.
void IPlugAAX::ResizeEditor(int32_t width, int32_t height) {
  IGraphics* graphics = Editor();
  if (graphics == nullptr || !InstalledEditorSeam()->resizeHostView(*graphics, width, height)) return;
  SpareHook32();
  if (drawingLayer != nullptr) drawingLayer->Rebuild(*graphics);
}

void IPlugAAX::ChangeLatency(int32_t samples) {
  if (controller) controller->SetSignalLatency(samples);
  IPlugBase::ChangeLatency(samples);
}

bool IPlugAAX::EmitMidiMessage(const MidiMessage*) { return false; }
