/*
 * Round-trips interleaved float audio through WAV, AIFF and FLAC with ReadAudioFile and
 * WriteAudioFile, and drives AudioWriter, which picks its container from the announced frame count
 * before any sample is written. Results are checked both through the code under test and through
 * libsndfile directly, so a mistake shared by reader and writer still shows. Output goes through a
 * StagedOutput that is committed only after the writer is closed, and failures surface as CliError
 * carrying an exit status, either a usage or a processing error. Each test works in its own
 * ScratchDir, so leftovers can be counted.
 */
#include "host/cli/audio_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>

#include "host/cli/audio_stream.h"
#include "host/cli/cli_error.h"
#include "host/cli/staged_output.h"
#include "tests/cli/cli_test_support.h"

namespace orvo_cli {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(AudioFile, RoundTripsEachFormatKeepingChannelsAndRate) {
  ScratchDir dir;
  // A zero tolerance asks for exact float samples, which the WAV check below requires; the nonzero
  // tolerance leaves room for the rounding of integer sample formats.
  struct Case {
    const char* name;
    int channels, rate, majorFormat;
    float tolerance;
  } cases[] = {
      {"a.wav", 2, 44100, SF_FORMAT_WAV, 0.0f},       {"b.WAV", 1, 22050, SF_FORMAT_WAV, 0.0f},
      {"c.aiff", 2, 48000, SF_FORMAT_AIFF, 2.0e-7f},  {"d.aif", 1, 96000, SF_FORMAT_AIFF, 2.0e-7f},
      {"e.flac", 2, 192000, SF_FORMAT_FLAC, 2.0e-7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TestTone gives 1000 frames, so samples.size() is 1000 × channels, for example 2000 for the
    // stereo cases.
    const AudioData original = TestTone(c.channels, c.rate, 1000);
    WriteAudioFile(dir / c.name, original);
    SF_INFO info{};
    // Opening the file with libsndfile directly shows the format actually chosen on disk,
    // independent of ReadAudioFile.
    SNDFILE* raw = sf_open((dir / c.name).c_str(), SFM_READ, &info);
    ASSERT_NE(raw, nullptr);
    // The major format follows the extension without regard to case, as the "b.WAV" and ".aif"
    // rows require.
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.majorFormat);
    // Only WAV must store float samples; the sample encoding of AIFF and FLAC is left to the
    // writer.
    if (c.majorFormat == SF_FORMAT_WAV) {
      EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    }
    sf_close(raw);

    const AudioData back = ReadAudioFile(dir / c.name);
    EXPECT_EQ(back.channels, c.channels);
    EXPECT_EQ(back.sampleRate, c.rate);
    ASSERT_EQ(back.samples.size(), original.samples.size());
    for (size_t i = 0; i < back.samples.size(); ++i) {
      ASSERT_NEAR(back.samples[i], original.samples[i], c.tolerance) << i;
    }
  }
}

TEST(AudioFile, ReadsRf64AndW64) {
  ScratchDir dir;
  for (const int container : {SF_FORMAT_RF64, SF_FORMAT_W64}) {
    // WriteWithSndfile writes 100 stereo frames of 0.25, so the reader must return 200 interleaved
    // samples of 0.25, although both containers carry a .wav name.
    WriteWithSndfile(dir / "big.wav", container | SF_FORMAT_FLOAT, 2, 96000);
    const AudioData back = ReadAudioFile(dir / "big.wav");
    EXPECT_EQ(back.sampleRate, 96000);
    EXPECT_EQ(back.samples, std::vector<float>(200, 0.25f)) << container;
  }
}

// The container is chosen from the announced length before the first sample: a plain WAV or AIFF cannot
// address more than 4 GB, so a .wav past that becomes RF64 and an AIFF is refused; FLAC has room.
TEST(AudioFile, OutputsPastFourGigabytesGetAContainerThatHoldsThem) {
  // 3600 s × 192000 Hz is 691,200,000 frames; at 8 bytes per stereo float frame that is
  // 5,529,600,000 bytes, past what a 32-bit size can state.
  constexpr int64_t kHourAt192k = 3600LL * 192000;  // stereo float: 5.5 GB
  // The boundary sits 4096 bytes below kMax32BitFileBytes, counted in 8-byte stereo float frames;
  // one frame more must switch a .wav to RF64.
  constexpr int64_t kJustUnder = (kMax32BitFileBytes - 4096) / 8;
  const struct {
    const char* name;
    int64_t announced;
    int container;  // 0: refused
  } cases[] = {
      {"under.wav", kJustUnder, SF_FORMAT_WAV},  {"past.wav", kJustUnder + 1, SF_FORMAT_RF64},
      {"hour.wav", kHourAt192k, SF_FORMAT_RF64}, {"hour.flac", kHourAt192k, SF_FORMAT_FLAC},
      {"hour.aif", kHourAt192k, SF_FORMAT_AIFF},  // 24-bit: 4.1 GB still fits
      {"twohours.aif", 2 * kHourAt192k, 0},
  };
  const std::vector<float> frames(200, 0.5f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    StagedOutput output(dir / c.name);
    // A refused container must throw from the constructor, before any sample is written, and as a
    // usage error.
    if (c.container == 0) {
      ExpectCliError([&] { AudioWriter(output, 2, 192000, c.announced); }, kExitUsage,
                     "would pass the 4 GB an AIFF file can hold; write .wav (RF64 past 4 GB) or .flac");
      continue;
    }
    // The announced length only steers the choice of container; the test writes just 100 frames,
    // and the file must still read back as 200 samples.
    AudioWriter writer(output, 2, 192000, c.announced);
    EXPECT_EQ(writer.IsRf64(), c.container == SF_FORMAT_RF64);
    writer.Write(frames.data(), 100);
    writer.Close();
    // Commit comes after Close; sf_open below reads the file under its final name.
    output.Commit();
    SF_INFO info{};
    SNDFILE* raw = sf_open((dir / c.name).c_str(), SFM_READ, &info);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.container);
    sf_close(raw);
    EXPECT_EQ(ReadAudioFile(dir / c.name).samples.size(), 200u);
  }
  // A plain WAV fed past what a 32-bit size can say fails instead of writing a corrupt header.
  ScratchDir dir;
  // Announcing only 100 frames keeps this a plain WAV, so the refusal must come at write time, and
  // as a processing error rather than a usage error.
  StagedOutput output(dir / "short.wav");
  AudioWriter writer(output, 2, 44100, 100);
  writer.Write(frames.data(), 100);
  ExpectCliError([&] { writer.Write(frames.data(), kJustUnder); }, kExitProcessing, "beyond 4 GB");
}

TEST(AudioFile, IntegerFormatsClipInsteadOfWrapping) {
  ScratchDir dir;
  AudioData loud;
  loud.channels = 1;
  loud.sampleRate = 44100;
  // 1.5 and -1.5 lie outside the ±1.0 range an integer format can hold; they must come back near
  // +1 and -1, not with their sign flipped by wraparound.
  loud.samples = {1.5f, -1.5f, 0.5f};
  WriteAudioFile(dir / "loud.flac", loud);
  const AudioData back = ReadAudioFile(dir / "loud.flac");
  EXPECT_GT(back.samples[0], 0.99f);
  EXPECT_LT(back.samples[1], -0.99f);
}

TEST(AudioFile, RejectsInputsItCannotProcess) {
  ScratchDir dir;
  WriteText(dir / "text.wav", "this is not audio at all, just some words in a file\n");
  WriteWithSndfile(dir / "good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100);
  const std::string full = ReadWholeText(dir / "good.wav");
  WriteText(dir / "cut.wav", full.substr(0, 30));  // header cut short
  WriteWithSndfile(dir / "three.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3, 44100);
  WriteWithSndfile(dir / "slow.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 16000);
  WriteWithSndfile(dir / "fast.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 384000);
  WriteWithSndfile(dir / "sun.au", SF_FORMAT_AU | SF_FORMAT_FLOAT, 1, 44100);
  // A directory carrying a .wav name must be refused like a bad file, with its name in the
  // message.
  std::filesystem::create_directory(dir / "folder.wav");
  WriteAudioFile(dir / "whole.flac", TestTone(2, 44100, 44100));
  const std::string flac = ReadWholeText(dir / "whole.flac");
  // The FLAC is cut in half, so its header is readable but the frames it announces are missing.
  WriteText(dir / "half.flac", flac.substr(0, flac.size() / 2));  // frames missing after a good header

  const struct {
    std::string name;
    std::string messagePart;
  } cases[] = {
      {"missing.wav", "no such file"},
      {"text.wav", "expected WAV, AIFF or FLAC"},
      {"cut.wav", "cut.wav"},
      {"three.wav", "has 3 channels; expected 1 (mono) or 2 (stereo)"},
      {"slow.wav", "sample rate 16000 Hz; expected 22050 to 192000 Hz"},
      {"fast.wav", "sample rate 384000 Hz"},
      {"sun.au", "not a WAV, AIFF or FLAC file"},
      {"folder.wav", "folder.wav"},
      {"half.flac", "is corrupt: read "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCliError([&] { ReadAudioFile(dir / c.name); }, kExitProcessing, c.messagePart);
    // Each case runs twice: once for the specific reason and once to require that the message also
    // names the file.
    ExpectCliError([&] { ReadAudioFile(dir / c.name); }, kExitProcessing, c.name);
  }
}

TEST(AudioFile, FailedWritesLeaveNothingAndKeepAnOldFile) {
  ScratchDir dir;
  const AudioData audio = TestTone(1, 44100, 10);
  // A bad extension is a usage error, while a folder that does not exist is a processing error;
  // neither may leave anything behind.
  ExpectCliError([&] { WriteAudioFile(dir / "out.mp3", audio); }, kExitUsage,
                 "'.mp3'; expected .wav, .aif, .aiff or .flac");
  ExpectCliError([&] { WriteAudioFile(dir / "no/such/folder/out.wav", audio); }, kExitProcessing,
                 "no/such/folder/out.wav");
  // Entries() lists hidden names too, so a stray temporary from either failure would show here.
  EXPECT_TRUE(dir.Entries().empty());

  // An output that already exists is replaced whole, and only by a complete file.
  WriteText(dir / "keep.wav", "old");
  AudioData bad = audio;
  bad.channels = 0;  // libsndfile refuses to open this for writing
  EXPECT_THROW(WriteAudioFile(dir / "keep.wav", bad), CliError);
  // The failed write must leave keep.wav as the only entry, still holding its old bytes.
  EXPECT_THAT(dir.Entries(), ElementsAre("keep.wav"));
  EXPECT_EQ(ReadWholeText(dir / "keep.wav"), "old");
  // A good write replaces the old content whole.
  WriteAudioFile(dir / "keep.wav", audio);
  EXPECT_EQ(ReadAudioFile(dir / "keep.wav").samples, audio.samples);
}

}  // namespace
}  // namespace orvo_cli
