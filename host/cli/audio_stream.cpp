#include "host/cli/audio_stream.h"

#include <filesystem>

#include "host/cli/audio_file.h"
#include "host/cli/cli_error.h"
#include "host/cli/staged_output.h"

namespace OrvoCli {

namespace {

bool IsAcceptedContainer(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_FLAC:
      return true;
    default:
      return false;
  }
}

// Room left for the header and trailing chunks when judging whether the data fits a 32-bit size.
constexpr int64_t kHeaderRoom = 4096;

int BytesPerSample(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_FLOAT:
      return 4;
    case SF_FORMAT_PCM_24:
      return 3;
    default:
      return 4;
  }
}

}  // namespace

AudioReader::AudioReader(std::string filePath) : path(std::move(filePath)) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    throw ProcessingError("cannot read audio file '" + path + "': no such file");
  }
  file.reset(sf_open(path.c_str(), SFM_READ, &info));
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
}

int64_t AudioReader::Read(float* interleaved, int64_t frames) {
  const sf_count_t got = sf_readf_float(file.get(), interleaved, frames);
  if (got <= 0) return 0;
  framesRead += got;
  return got;
}

void AudioReader::Finish() const {
  const bool failed = sf_error(file.get()) != SF_ERR_NO_ERROR;
  if (framesRead != info.frames || failed) {
    const std::string why = failed ? sf_strerror(file.get()) : "it ends early";
    throw ProcessingError("audio file '" + path + "' is corrupt: read " + std::to_string(framesRead) +
                          " of " + std::to_string(info.frames) + " frames (" + why + ")");
  }
}

AudioWriter::AudioWriter(const StagedOutput& output, int channels, int sampleRate, int64_t expectedFrames)
    : finalPath(output.FinalPath()), format(OutputFormatFor(finalPath)) {
  bytesPerFrame = channels * BytesPerSample(format);
  if (expectedFrames * bytesPerFrame > kMax32BitFileBytes - kHeaderRoom) {
    switch (format & SF_FORMAT_TYPEMASK) {
      case SF_FORMAT_WAV:
        format = SF_FORMAT_RF64 | (format & SF_FORMAT_SUBMASK);
        break;
      case SF_FORMAT_AIFF:
        throw UsageError("output '" + finalPath + "' would pass the 4 GB an AIFF file can hold; write .wav " +
                         "(RF64 past 4 GB) or .flac instead");
      default:
        break;  // FLAC counts its samples in 36 bits
    }
  }
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = format;
  file.reset(sf_open(output.TempPath().c_str(), SFM_WRITE, &info));
  if (!file) throw ProcessingError("cannot write '" + finalPath + "': " + sf_strerror(nullptr));
  // Integer formats clip instead of wrapping round when the effect's output exceeds full scale.
  sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

void AudioWriter::Write(const float* interleaved, int64_t frames) {
  // A file longer than announced must not overflow a 32-bit container into a corrupt file.
  const bool sized32 =
      (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV || (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF;
  if (sized32 && (framesWritten + frames) * bytesPerFrame > kMax32BitFileBytes - kHeaderRoom) {
    throw ProcessingError("cannot write '" + finalPath +
                          "': the input runs past the length its header gave, beyond 4 GB of output");
  }
  if (sf_writef_float(file.get(), interleaved, frames) != frames) {
    throw ProcessingError("cannot write '" + finalPath + "': " + sf_strerror(file.get()));
  }
  framesWritten += frames;
}

void AudioWriter::Close() {
  if (file && sf_close(file.release()) != 0) throw ProcessingError("cannot write '" + finalPath + "'");
}

}  // namespace OrvoCli
