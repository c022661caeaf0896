#include "host/cli/audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "host/cli/audio_stream.h"
#include "host/cli/cli_error.h"
#include "host/cli/staged_output.h"

namespace orvo_cli {

namespace {

std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

}  // namespace

AudioData ReadAudioFile(const std::string& path) {
  AudioReader reader(path);
  AudioData audio;
  audio.channels = reader.Channels();
  audio.sampleRate = reader.SampleRate();
  // Read in pieces rather than trusting the header's frame count with one allocation: a corrupt header
  // may claim far more frames than the file holds.
  constexpr int64_t kPieceFrames = 65536;
  int64_t read = 0;
  for (int64_t got = 1; got > 0; read += got) {
    audio.samples.resize(static_cast<size_t>(read + kPieceFrames) * audio.channels);
    got = reader.Read(audio.samples.data() + read * audio.channels, kPieceFrames);
  }
  audio.samples.resize(static_cast<size_t>(read) * audio.channels);
  reader.Finish();
  return audio;
}

int OutputFormatFor(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == ".wav") return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  if (ext == ".aif" || ext == ".aiff") return SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
  if (ext == ".flac") return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
  throw UsageError("output '" + path + "' has the extension '" + ext +
                   "'; expected .wav, .aif, .aiff or .flac");
}

bool IsFloatFormat(int format) { return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT; }

void WriteAudioFile(StagedOutput& output, const AudioData& audio) {
  AudioWriter writer(output, audio.channels, audio.sampleRate, audio.Frames());
  writer.Write(audio.samples.data(), audio.Frames());
  writer.Close();
}

void WriteAudioFile(const std::string& path, const AudioData& audio) {
  OutputFormatFor(path);  // a bad extension is a usage error, found before any file is made
  StagedOutput output(path);
  WriteAudioFile(output, audio);
  output.Commit();
}

}  // namespace orvo_cli
