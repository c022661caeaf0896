// Audio files read and written a piece at a time, so a render holds a few blocks of audio whatever the
// file's length. Samples are interleaved 32-bit float.
//
// AudioReader: the constructor opens the file and checks it (the errors ReadAudioFile reports); Read
// hands out the next frames until it returns 0; Finish, after the last Read, throws when the file held
// fewer frames than its header promised or a read failed, so a truncated file is never taken as whole.
//
// AudioWriter: writes into a StagedOutput's temporary file in the format its final path's extension
// selects. The expected length chooses the container before the first sample: a .wav whose data would
// pass the 4 GB a plain WAV can address becomes RF64, and an AIFF that long is refused. Close flushes the
// file; the caller then commits the StagedOutput.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>

namespace orvo_cli {

class StagedOutput;

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

class AudioReader {
 public:
  explicit AudioReader(std::string path);

  int Channels() const { return info.channels; }
  int SampleRate() const { return info.samplerate; }
  int64_t HeaderFrames() const { return info.frames; }
  int64_t FramesRead() const { return framesRead; }

  // Fills interleaved with up to frames frames; returns how many, 0 at the end of the file.
  int64_t Read(float* interleaved, int64_t frames);
  void Finish() const;

 private:
  std::string path;
  SF_INFO info{};
  SndfileHandle file;
  int64_t framesRead = 0;
};

// The largest size a plain WAV or AIFF file can have: their chunk sizes are 32-bit.
constexpr int64_t kMax32BitFileBytes = 0xFFFFFFFFLL;

class AudioWriter {
 public:
  AudioWriter(const StagedOutput& output, int channels, int sampleRate, int64_t expectedFrames);

  void Write(const float* interleaved, int64_t frames);
  void Close();

  int Format() const { return format; }
  bool IsRf64() const { return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64; }

 private:
  std::string finalPath;
  int format = 0;
  int bytesPerFrame = 0;
  int64_t framesWritten = 0;
  SndfileHandle file;
};

}  // namespace orvo_cli
