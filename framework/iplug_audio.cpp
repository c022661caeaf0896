// Audio plumbing: adapting the host's single-precision buffers to the double-precision scratch buffers that
// ProcessAudio sees, and the bypass path with its delay line.
#include <algorithm>
#include <cstring>

#include "framework/host_float.h"
#include "framework/iplug_base.h"

namespace {
// The channel indices [first, last) that a (start, count) range covers within `available` channels.
void ClampRange(int32_t start, int32_t count, int32_t available, int32_t* first, int32_t* last) {
  // Summing in 64 bits cannot overflow. A negative start clamps to 0 and an empty or inverted
  // range gives last == first. For example, start -2, count 5 and available 2 give [0, 2).
  int64_t begin = std::max<int64_t>(start, 0);
  int64_t end = std::min<int64_t>(int64_t{start} + count, available);
  *first = static_cast<int32_t>(begin);
  *last = static_cast<int32_t>(std::max(begin, end));
}

// An unconnected channel reads (or is written) through its own scratch buffer, so it takes no host buffer.
template <typename Channel>
void SetConnected(std::vector<std::unique_ptr<Channel>>& channels, int32_t start, int32_t count,
                  bool connected) {
  int32_t first, last;
  ClampRange(start, count, static_cast<int32_t>(channels.size()), &first, &last);
  for (int32_t i = first; i < last; ++i) {
    Channel& channel = *channels[static_cast<size_t>(i)];
    channel.connected = connected;
    // This keeps the processing code reading a valid buffer for an unconnected channel.
    if (!connected) *channel.entry = channel.scratch.data();
  }
}
}  // namespace

DelayLine::DelayLine(int32_t inputCount, int32_t outputCount, int32_t samples)
    : inputs(inputCount), outputs(outputCount) {
  Resize(samples);
}

void DelayLine::Resize(int32_t samples) {
  length = std::max(samples, 0);
  // One block of `length` samples per input channel, with channel j starting at j * length.
  // Everything restarts at zero.
  line.assign(static_cast<size_t>(length) * static_cast<size_t>(std::max(inputs, 0)), 0.0);
  position = 0;
}

void IPlugBase::ChangeBlockSize(int32_t frames) {
  if (frames < 0) frames = 0;
  // An unchanged size keeps the buffers and their contents.
  if (frames == blockSize) return;
  // Resizing moves the scratch buffers, so every pointer entry is pointed at its buffer again.
  for (auto& input : inputs) {
    // `assign` also zero-fills, so a resize loses the previous samples.
    input->scratch.assign(static_cast<size_t>(frames), 0.0);
    *input->entry = input->scratch.data();
  }
  for (auto& output : outputs) {
    output->scratch.assign(static_cast<size_t>(frames), 0.0);
    *output->entry = output->scratch.data();
  }
  blockSize = frames;
}

void IPlugBase::ChangeLatency(int32_t samples) {
  if (samples < 0) samples = 0;
  latency = samples;
  // The bypass delay follows the latency. Its contents and position are reset, so the first
  // `latency` bypassed samples come out as zeros.
  if (delayLine) delayLine->Resize(samples);
}

void IPlugBase::ClearChannelBuffers() {
  for (auto& input : inputs) std::fill(input->scratch.begin(), input->scratch.end(), 0.0);
  for (auto& output : outputs) std::fill(output->scratch.begin(), output->scratch.end(), 0.0);
}

void IPlugBase::SetInputsConnected(int32_t start, int32_t count, bool connected) {
  SetConnected(inputs, start, count, connected);
}

void IPlugBase::SetOutputsConnected(int32_t start, int32_t count, bool connected) {
  SetConnected(outputs, start, count, connected);
}

void IPlugBase::BindInputs(int32_t start, int32_t count, float* const* hostInputs, int32_t frames) {
  // The scratch buffers hold blockSize samples; the render callback resizes them before a longer block.
  frames = std::clamp(frames, 0, blockSize);
  int32_t first, last;
  ClampRange(start, count, InputCount(), &first, &last);
  int32_t next = 0;
  for (int32_t i = first; i < last; ++i) {
    InputChannel& input = *inputs[static_cast<size_t>(i)];
    if (!input.connected) continue;
    // The host's array is packed: only connected channels take the next pointer in order.
    // Unconnected channels keep whatever their scratch holds.
    const float* source = hostInputs[next++];
    for (int32_t s = 0; s < frames; ++s) input.scratch[static_cast<size_t>(s)] = source[s];
    *input.entry = input.scratch.data();
  }
}

void IPlugBase::BindOutputs(int32_t start, int32_t count, float* const* hostOutputs) {
  int32_t first, last;
  ClampRange(start, count, OutputCount(), &first, &last);
  int32_t next = 0;
  for (int32_t i = first; i < last; ++i) {
    OutputChannel& output = *outputs[static_cast<size_t>(i)];
    if (!output.connected) continue;
    *output.entry = output.scratch.data();
    // WriteConnectedOutputs copies to this later. Unconnected outputs leave their destination as
    // it was.
    output.destination = hostOutputs[next++];
  }
}

void IPlugBase::WriteConnectedOutputs(int32_t frames) {
  for (auto& output : outputs) {
    if (!output->connected || output->destination == nullptr) continue;
    const double* scratch = output->scratch.data();
    float* destination = output->destination;
    // Subnormal values become signed zeros on the way out.
    for (int32_t s = 0; s < frames; ++s) destination[s] = ToHostFloat(scratch[s]);
  }
}

void IPlugBase::RunProcess(int32_t frames) {
  frames = std::clamp(frames, 0, blockSize);
  ProcessAudio(inputPointers.data(), outputPointers.data(), frames);
  WriteConnectedOutputs(frames);
}

void IPlugBase::RunBypassed(int32_t frames) {
  frames = std::clamp(frames, 0, blockSize);
  // A circular delay: each slot is read out and then refilled, so an input sample appears `length`
  // frames later. For example, with length 3, input at frame 0 comes out at frame 3.
  if (latency != 0 && delayLine && delayLine->length > 0) {
    DelayLine& delay = *delayLine;
    // Channels beyond the smallest of the four counts are not written in this path.
    const int32_t channels = std::min({delay.inputs, delay.outputs, InputCount(), OutputCount()});
    for (int32_t s = 0; s < frames; ++s) {
      for (int32_t j = 0; j < channels; ++j) {
        double& slot = delay.line[static_cast<size_t>(j) * static_cast<size_t>(delay.length) +
                                  static_cast<size_t>(delay.position)];
        double in = inputPointers[static_cast<size_t>(j)][s];
        outputPointers[static_cast<size_t>(j)][s] = slot;
        slot = in;
      }
      // One position per frame, shared by every channel.
      delay.position = (delay.position + 1) % delay.length;
    }
  } else {
    // The qualified call skips any override and runs the base class's ProcessAudio.
    IPlugBase::ProcessAudio(inputPointers.data(), outputPointers.data(), frames);
  }
  WriteConnectedOutputs(frames);
}
