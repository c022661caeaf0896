// orvo-host render on a long file: the audio streams through in chunks, so the output equals the
// in-memory render block for block and the process stays small whatever the file's length.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "host/cli/audio_file.h"
#include "tests/cli/cli_run_support.h"
#include "tests/cli/render_reference.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVO_SANITIZED 1
#endif
#endif

namespace orvo_cli {
namespace {

using ::testing::HasSubstr;

struct MeasuredRun {
  RunResult result;
  long peakKilobytes = 0;  // the child's peak resident memory
};

// Runs the built orvo-host as a direct child, so wait4 reports its own peak resident memory.
MeasuredRun RunMeasured(const ScratchDir& dir, const std::vector<std::string>& args) {
  const std::string program = std::string(ORVO_BIN_DIR) + "/orvo-host";
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string outPath = dir / ".stdout", errPath = dir / ".stderr";
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  MeasuredRun run;
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return run;
  run.result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.result.out = ReadWholeText(outPath);
  run.result.err = ReadWholeText(errPath);
  run.peakKilobytes = usage.ru_maxrss;
  return run;
}

// Two minutes of stereo: plucks every 1.5 s, so the compressor keeps moving across chunk boundaries.
constexpr int kPlucks = 80;
AudioData TwoMinutesOfPlucks() {
  const AudioData pluck = TestSignal(2, 44100, 1.5);
  AudioData audio = pluck;
  audio.samples.reserve(pluck.samples.size() * kPlucks);
  for (int k = 1; k < kPlucks; ++k)
    audio.samples.insert(audio.samples.end(), pluck.samples.begin(), pluck.samples.end());
  return audio;
}

// The same file written a pluck at a time, so this process stays small while orvo-host runs.
void WriteTwoMinutesOfPlucks(const std::string& path) {
  const AudioData pluck = TestSignal(2, 44100, 1.5);
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = 44100;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  for (int k = 0; k < kPlucks; ++k) sf_writef_float(file, pluck.samples.data(), pluck.Frames());
  sf_close(file);
}

// This process's resident memory now; a forked child's reported peak is never below it.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

constexpr int kBlocks[] = {37, 512, 4096};

// The three renders are made once and checked by both tests below.
class LongRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = std::make_unique<ScratchDir>();
    WriteTwoMinutesOfPlucks(*dir / "long.wav");
    malloc_trim(0);
    parentKilobytes = ResidentKilobytes();
    for (int block : kBlocks) {
      runs.push_back(RunMeasured(
          *dir, {"render", *dir / "long.wav", OutputName(block), "--block", std::to_string(block)}));
    }
  }
  static void TearDownTestSuite() {
    runs.clear();
    dir.reset();
  }
  static std::string OutputName(int block) { return *dir / ("out-" + std::to_string(block) + ".wav"); }

  static std::unique_ptr<ScratchDir> dir;
  static std::vector<MeasuredRun> runs;
  static long parentKilobytes;
};

std::unique_ptr<ScratchDir> LongRender::dir;
std::vector<MeasuredRun> LongRender::runs;
long LongRender::parentKilobytes = 0;

TEST_F(LongRender, EqualsTheInMemoryRenderForEveryBlockSize) {
  ASSERT_EQ(runs.size(), std::size(kBlocks));
  const AudioData input = TwoMinutesOfPlucks();
  ASSERT_EQ(ReadAudioFile(*dir / "long.wav").samples, input.samples);
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE("block " + std::to_string(kBlocks[i]));
    ASSERT_EQ(runs[i].result.status, 0) << runs[i].result.err;
    EXPECT_THAT(runs[i].result.out, HasSubstr("stereo, 44100 Hz, 120.000 s"));
    EXPECT_THAT(runs[i].result.out,
                HasSubstr("rendered 5292000 frames in blocks of " + std::to_string(kBlocks[i])));
    ExpectSameSamples(ReadAudioFile(OutputName(kBlocks[i])), RenderDirectly(input, kBlocks[i], {}, nullptr));
  }
}

TEST_F(LongRender, KeepsTheProcessUnderThirtyMegabytes) {
#ifdef ORVO_SANITIZED
  GTEST_SKIP() << "a sanitizer's shadow memory says nothing about the program's own";
#endif
  // The kernel counts the memory a child inherits at fork, so the measure holds only if this process
  // was smaller than the limit when it started the renders.
  ASSERT_LT(parentKilobytes, 30 * 1024);
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE("block " + std::to_string(kBlocks[i]));
    ASSERT_EQ(runs[i].result.status, 0) << runs[i].result.err;
    EXPECT_LT(runs[i].peakKilobytes, 30 * 1024);
    RecordProperty("peak_kb_block_" + std::to_string(kBlocks[i]), std::to_string(runs[i].peakKilobytes));
  }
}

// A file whose frames run out halfway is found only after some of it was rendered: neither the audio nor
// the state output may be left behind, and an existing file of that name stays as it was.
TEST(RenderStream, AnInputThatFailsHalfwayLeavesNoOutput) {
  ScratchDir dir;
  WriteAudioFile(dir / "whole.flac", TestSignal(2, 44100, 4.0));
  const std::string flac = ReadWholeText(dir / "whole.flac");
  WriteText(dir / "half.flac", flac.substr(0, flac.size() / 2));
  std::filesystem::remove(dir / "whole.flac");
  WriteText(dir / "out.wav", "old");
  const RunResult run =
      RunProgram(dir, {"render", dir / "half.flac", dir / "out.wav", "--save-state", dir / "fx.state"});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("half.flac' is corrupt: read "));
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(dir.Entries(), ::testing::UnorderedElementsAre("half.flac", "out.wav"));
  EXPECT_EQ(ReadWholeText(dir / "out.wav"), "old");
}

}  // namespace
}  // namespace orvo_cli
