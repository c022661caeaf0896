/*
 * Reads and writes audio through libsndfile a piece at a time, adding checks the library does not
 * make itself. The AudioReader constructor opens the file with a plain descriptor, refuses
 * directories, and hands the descriptor to libsndfile. It then checks container, channel count and
 * rate, and for uncompressed encodings compares the header's declared data length with the file
 * size. Read counts the frames it hands out so Finish can compare them with the header's frame
 * count. AudioWriter picks its format from the final path, promotes a too-long WAV to RF64, guards
 * 32-bit containers on every Write and reports a failed close.
 */
#include "host/cli/audio_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/cli/audio_file.h"
#include "host/cli/audio_header.h"
#include "host/cli/cli_error.h"
#include "host/cli/file_flags.h"
#include "host/cli/staged_output.h"

namespace orvo_cli {

namespace {

// Tests only the container bits (SF_FORMAT_TYPEMASK) of the format word, so the encoding inside
// plays no part in the answer.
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

// Bytes of one sample in the output encodings OutputFormatFor picks: float 4, 24-bit PCM 3,
// anything else counted as 4; stereo 24-bit thus gives 6 bytes a frame for the size estimates.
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

// Bytes per frame of an uncompressed encoding; 0 for the others, whose length the header does not give
// in bytes of whole frames.
int64_t PlainFrameBytes(const SF_INFO& info) {
  // Stereo 16-bit PCM gives 2 x 2 = 4 bytes a frame; FLAC and any encoding not listed leave 0, so
  // the constructor skips the truncation check for them.
  int bytes = 0;
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      bytes = 1;
      break;
    case SF_FORMAT_PCM_16:
      bytes = 2;
      break;
    case SF_FORMAT_PCM_24:
      bytes = 3;
      break;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      bytes = 4;
      break;
    case SF_FORMAT_DOUBLE:
      bytes = 8;
      break;
    default:
      break;
  }
  return static_cast<int64_t>(bytes) * info.channels;
}

// libsndfile's own words for its internal states ("SF_INFO struct incomplete") mean nothing to a user.
std::string SndfileReason(int code, SNDFILE* file) {
  // Only SF_ERR_SYSTEM passes the library's text through, as it carries the system's reason; any
  // code not listed gets the generic header message.
  switch (code) {
    case SF_ERR_UNRECOGNISED_FORMAT:
      return "format not recognised";
    case SF_ERR_SYSTEM:
      return sf_strerror(file);
    case SF_ERR_MALFORMED_FILE:
      return "the file is malformed";
    case SF_ERR_UNSUPPORTED_ENCODING:
      return "its sample encoding is not supported";
    default:
      return "its header is damaged or of a kind this reader does not support";
  }
}

}  // namespace

AudioReader::AudioReader(std::string filePath) : path(std::move(filePath)) {
  const int fd = open(path.c_str(), O_RDONLY | kFileFlags);
  if (fd < 0) {
    throw ProcessingError("cannot read audio file '" + path +
                          "': " + (errno == ENOENT ? "no such file" : std::strerror(errno)));
  }
  struct stat status {};
  // open succeeds on a directory, so it is caught here and the descriptor closed, since libsndfile
  // has not taken it yet.
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    throw ProcessingError("cannot read audio file '" + path + "': it is a directory");
  }
  file.reset(sf_open_fd(fd, SFM_READ, &info, SF_TRUE));  // closes fd, also when it fails
  if (!file) {
    throw ProcessingError("cannot read audio file '" + path + "': " +
                          SndfileReason(sf_error(nullptr), nullptr) + " (expected WAV, AIFF or FLAC)");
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
  // A file cut short, or whose header promises more than follows, is refused before anything is written.
  const int64_t frameBytes = PlainFrameBytes(info);
  // fd is still open here, now owned by the SNDFILE handle; FindDataChunk reads it at explicit
  // offsets and leaves libsndfile's position where it was.
  const std::optional<DataChunk> data = frameBytes > 0 ? FindDataChunk(fd) : std::nullopt;
  if (data) {
    // Stereo 16-bit (4 bytes a frame) declaring 1000 bytes with 600 present: promised 250, found
    // 150, cut. Declaring 1002 rounds promised up to 251 and is cut, as 2 bytes make no whole
    // frame.
    const int64_t present = status.st_size - data->offset;
    const int64_t promised = (data->declaredBytes + frameBytes - 1) / frameBytes;
    const int64_t found = std::min(data->declaredBytes, present) / frameBytes;
    const bool cut = data->declaredBytes > present || data->declaredBytes % frameBytes != 0;
    // A declared length of 0 whose following bytes do not parse as chunks means the length was
    // never filled in; the frames are then counted from the bytes present.
    const bool unannounced = data->declaredBytes == 0 && !data->followedByChunks;
    if (cut || unannounced) {
      throw ProcessingError("audio file '" + path + "' is truncated: its header promises " +
                            std::to_string(promised) + " frames, the file holds " +
                            std::to_string(unannounced ? present / frameBytes : found));
    }
  }
}

int64_t AudioReader::Read(float* interleaved, int64_t frames) {
  const sf_count_t got = sf_readf_float(file.get(), interleaved, frames);
  // Zero and negative counts both end reading; only positive counts add to framesRead.
  if (got <= 0) return 0;
  framesRead += got;
  return got;
}

void AudioReader::Finish() const {
  // Meant for after Read has returned 0: before that, framesRead is below the header's count and
  // this throws "it ends early". A library error takes precedence in the reason.
  const bool failed = sf_error(file.get()) != SF_ERR_NO_ERROR;
  if (framesRead != info.frames || failed) {
    const std::string why = failed ? SndfileReason(sf_error(file.get()), file.get()) : "it ends early";
    throw ProcessingError("audio file '" + path + "' is corrupt: read " + std::to_string(framesRead) +
                          " of " + std::to_string(info.frames) + " frames (" + why + ")");
  }
}

// OutputFormatFor runs in the initialiser, so a bad extension throws a UsageError before the
// in-place check or any file is opened.
AudioWriter::AudioWriter(const StagedOutput& output, int channels, int sampleRate, int64_t expectedFrames)
    : finalPath(output.FinalPath()), format(OutputFormatFor(finalPath)) {
  if (output.InPlace()) {
    throw ProcessingError("cannot write '" + finalPath +
                          "': it is not a regular file, and audio is written only to files");
  }
  // Stereo float is 8 bytes a frame against a limit of 4294963199 bytes, so more than 536870399
  // frames (about 3.1 hours at 48000 Hz) turns a .wav into RF64 and refuses an AIFF.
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
  // Opens the staged temporary path; the final path only names the file in messages.
  file.reset(sf_open(output.TempPath().c_str(), SFM_WRITE, &info));
  if (!file) throw ProcessingError("cannot write '" + finalPath + "': " + sf_strerror(nullptr));
  // Integer formats clip instead of wrapping round when the effect's output exceeds full scale.
  sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

void AudioWriter::Write(const float* interleaved, int64_t frames) {
  // A file longer than announced must not overflow a 32-bit container into a corrupt file.
  const bool sized32 =
      (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV || (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF;
  // Guards only WAV and AIFF, since RF64 and FLAC may grow; it runs before the write, so no sample
  // past the limit reaches the file, and framesWritten grows only after a full write.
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
  // release hands the handle over first so the deleter does not close it again; without Close the
  // deleter closes it and any error is lost.
  if (file && sf_close(file.release()) != 0) throw ProcessingError("cannot write '" + finalPath + "'");
}

}  // namespace orvo_cli
