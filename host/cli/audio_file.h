// Whole audio files through libsndfile: WAV (RF64 and W64 included), AIFF and FLAC, mono or stereo,
// 22050 to 192000 Hz. Samples are held interleaved as 32-bit float, the format the effect's host boundary
// uses. audio_stream.h reads and writes the same files a piece at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvo_cli {

constexpr int kMinSampleRate = 22050;
constexpr int kMaxSampleRate = 192000;

struct AudioData {
  int channels = 0;
  int sampleRate = 0;
  std::vector<float> samples;  // interleaved, channels x frames

  int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
  double Seconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }
};

// Throws a processing CliError when the file is missing, unreadable, corrupt, of another format, has
// more than two channels or a rate outside the supported range.
AudioData ReadAudioFile(const std::string& path);

// The libsndfile format an output path's extension selects: .wav 32-bit float, .aif/.aiff 24-bit,
// .flac 24-bit (a .wav past 4 GB becomes RF64 when written, see AudioWriter). Throws a usage CliError for any
// other extension.
int OutputFormatFor(const std::string& path);
bool IsFloatFormat(int format);

class StagedOutput;

// Writes audio into a staged output (format from its final path's extension), which the caller commits.
void WriteAudioFile(StagedOutput& output, const AudioData& audio);
// The same through a fresh StagedOutput for path.
void WriteAudioFile(const std::string& path, const AudioData& audio);

}  // namespace orvo_cli
