#include "host/cli/audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "host/cli/cli_error.h"
#include "host/cli/staged_output.h"

namespace OrvoCli {

namespace {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

bool IsAcceptedContainer(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_FLAC:
      return true;
    default:
      return false;
  }
}

}  // namespace

AudioData ReadAudioFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    throw ProcessingError("cannot read audio file '" + path + "': no such file");
  }
  SF_INFO info{};
  SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) {
    throw ProcessingError("cannot read audio file '" + path + "': " + sf_strerror(nullptr) +
                          " (expected WAV, AIFF or FLAC)");
  }
  if (!IsAcceptedContainer(info.format)) {
    throw ProcessingError("cannot read audio file '" + path + "': not a WAV, AIFF or FLAC file");
  }
  if (info.channels < 1 || info.channels > 2) {
    throw ProcessingError("audio file '" + path + "' has " + std::to_string(info.channels) +
                          " channels; expected 1 (mono) or 2 (stereo)");
  }
  if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate) {
    throw ProcessingError("audio file '" + path + "' has the sample rate " + std::to_string(info.samplerate) +
                          " Hz; expected " + std::to_string(kMinSampleRate) + " to " +
                          std::to_string(kMaxSampleRate) + " Hz");
  }
  AudioData audio;
  audio.channels = info.channels;
  audio.sampleRate = info.samplerate;
  // Read in pieces rather than trusting the header's frame count with one allocation: a corrupt header
  // may claim far more frames than the file holds.
  constexpr sf_count_t kPieceFrames = 65536;
  sf_count_t read = 0;
  for (sf_count_t got = 1; got > 0; read += got) {
    audio.samples.resize(static_cast<size_t>(read + kPieceFrames) * info.channels);
    got = sf_readf_float(file.get(), audio.samples.data() + read * info.channels, kPieceFrames);
  }
  audio.samples.resize(static_cast<size_t>(read) * info.channels);
  if (read != info.frames || sf_error(file.get()) != SF_ERR_NO_ERROR) {
    const std::string why =
        sf_error(file.get()) != SF_ERR_NO_ERROR ? sf_strerror(file.get()) : "it ends early";
    throw ProcessingError("audio file '" + path + "' is corrupt: read " + std::to_string(read) + " of " +
                          std::to_string(info.frames) + " frames (" + why + ")");
  }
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
  const std::string& path = output.FinalPath();
  SF_INFO info{};
  info.channels = audio.channels;
  info.samplerate = audio.sampleRate;
  info.format = OutputFormatFor(path);
  {
    SndfileHandle file(sf_open(output.TempPath().c_str(), SFM_WRITE, &info));
    if (!file) throw ProcessingError("cannot write '" + path + "': " + sf_strerror(nullptr));
    // Integer formats clip instead of wrapping round when the effect's output exceeds full scale.
    sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t frames = audio.Frames();
    if (sf_writef_float(file.get(), audio.samples.data(), frames) != frames) {
      throw ProcessingError("cannot write '" + path + "': " + sf_strerror(file.get()));
    }
    if (sf_close(file.release()) != 0) throw ProcessingError("cannot write '" + path + "'");
  }
  output.Commit();
}

void WriteAudioFile(const std::string& path, const AudioData& audio) {
  OutputFormatFor(path);  // a bad extension is a usage error, found before any file is made
  StagedOutput output(path);
  WriteAudioFile(output, audio);
}

}  // namespace OrvoCli
