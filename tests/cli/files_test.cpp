// What orvo-host does to the files it is given, run as a hostile or unlucky user would: one table of
// command, status, the line it must print, and the folder afterwards (every entry with its kind, and the
// bytes of every file the command was not asked to write unchanged).

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>

#include "host/cli/audio_file.h"
#include "host/cli/cli_error.h"
#include "host/cli/state_file.h"
#include "tests/cli/cli_run_support.h"

namespace orvo_cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr int kToneFrames = 4410;

// Entry names with their kind: "name" a regular file, "name@" a symbolic link, "name|" a FIFO, "name%" a
// character device, "name/" a folder.
std::vector<std::string> Listing(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path)) {
    struct stat status {};
    lstat(entry.path().c_str(), &status);
    std::string name = entry.path().filename().string();
    if (S_ISLNK(status.st_mode)) name += "@";
    if (S_ISFIFO(status.st_mode)) name += "|";
    if (S_ISCHR(status.st_mode)) name += "%";
    if (S_ISDIR(status.st_mode)) name += "/";
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A 16-bit stereo tone of kToneFrames frames in one of libsndfile's containers.
void WriteTone(const std::string& path, int container) {
  SF_INFO info{};
  info.format = container | SF_FORMAT_PCM_16;
  info.channels = 2;
  info.samplerate = 44100;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  const AudioData tone = TestTone(2, 44100, kToneFrames);
  sf_writef_float(file, tone.samples.data(), kToneFrames);
  sf_close(file);
}

// The tone's bytes with the data cut: the last `cut` bytes of the file removed (the samples end it).
void WriteCutTone(const ScratchDir& dir, const std::string& name, int container, size_t cut) {
  WriteTone(dir / ".whole", container);
  const std::string whole = ReadWholeText(dir / ".whole");
  fs::remove(dir / ".whole");
  WriteText(dir / name, whole.substr(0, whole.size() - cut));
}

// A WAV tone whose data chunk's size field says `declared` bytes.
void WriteWavDeclaring(const ScratchDir& dir, const std::string& name, uint32_t declared) {
  WriteTone(dir / ".whole", SF_FORMAT_WAV);
  std::string bytes = ReadWholeText(dir / ".whole");
  fs::remove(dir / ".whole");
  const size_t data = bytes.find("data");
  for (int i = 0; i < 4; ++i) bytes[data + 4 + i] = static_cast<char>(declared >> (8 * i));
  WriteText(dir / name, bytes);
}

std::string StateDocument(const std::string& entries) {
  const std::vector<uint8_t> chunk = WrapDocument(R"({"params":[)" + entries + "]}");
  return std::string(chunk.begin(), chunk.end());
}

// The files every case starts with.
void MakeFixture(const ScratchDir& dir) {
  WriteAudioFile(dir / "in.wav", TestTone(2, 44100, kToneFrames));
  WriteAudioFile(dir / "b.wav", TestTone(1, 44100, kToneFrames));
  const size_t dataBytes = kToneFrames * 4;  // 16-bit stereo
  WriteCutTone(dir, "half.wav", SF_FORMAT_WAV, dataBytes / 2);
  WriteCutTone(dir, "half.aif", SF_FORMAT_AIFF, dataBytes / 2);
  WriteCutTone(dir, "half.w64", SF_FORMAT_W64, dataBytes / 2);
  WriteCutTone(dir, "half.rf64", SF_FORMAT_RF64, dataBytes / 2);
  WriteCutTone(dir, "midframe.wav", SF_FORMAT_WAV, dataBytes / 2 + 1);
  WriteWavDeclaring(dir, "promises.wav", 2 * dataBytes);
  WriteWavDeclaring(dir, "zerodata.wav", 0);
  AudioData nan = TestTone(2, 44100, kToneFrames);
  std::fill(nan.samples.begin(), nan.samples.end(), std::nanf(""));
  WriteAudioFile(dir / "nan.wav", nan);
  AudioData huge = TestTone(1, 44100, kToneFrames);
  for (size_t i = 0; i < huge.samples.size(); ++i) huge.samples[i] = i % 2 ? 1e30f : -1e30f;
  WriteAudioFile(dir / "huge.wav", huge);
  WriteText(dir / "s.state", StateDocument(R"({"name":"Level","value":30.0})"));
  WriteText(dir / "empty.state", StateDocument(""));
  WriteText(dir / "unknown.state", StateDocument(R"({"name":"Volume","value":30.0},{"name":"Level"})"));
  WriteText(dir / "typed.state", StateDocument(R"({"name":"Level","value":"30"},7)"));
  WriteText(dir / "partly.state",
            StateDocument(R"({"name":"Level","value":30.0},{"name":"Volume","value":1.0})"));
  WriteText(dir / "big.state", std::string((size_t{1} << 20) + 1, ' '));
  fs::create_directory(dir / "folder");
  fs::create_symlink("loop.wav", dir / "loop.wav");
  fs::create_symlink("target.wav", dir / "link.wav");
  WriteText(dir / "target.wav", "old");
  mkfifo((dir / "fifo").c_str(), 0644);
  if (geteuid() == 0) {
    // A copy of the system's null device: replacing it with a regular file would, on /dev/null itself,
    // break every program on the machine.
    mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3));
    fs::create_symlink("null", dir / "null.wav");
  }
}

struct FileCase {
  std::vector<std::string> args;  // a word starting with '@' names a file in the case's folder
  int status;
  std::string line;                  // on stderr when the command fails, else on stdout
  std::vector<std::string> written;  // entries added or changed; every other fixture file stays as it was
  bool needsRoot = false;            // uses the copy of the null device only root can make
};

TEST(Files, EachCommandLeavesTheFolderAsItShould) {
  const std::string truncated = "is truncated: its header promises ";
  const std::string same = "are the same file; an output must not replace an input or another output";
  const FileCase cases[] = {
      // Outputs that name an input or each other.
      {{"render", "@b.wav", "@o.wav", "--save-state", "@o.wav"}, 1, same, {}},
      {{"render", "@b.wav", "@o.wav", "--save-state", "@b.wav"}, 1, same, {}},
      {{"render", "@in.wav", "@in.wav"}, 1, same, {}},
      {{"render", "@in.wav", "@./folder/../in.wav"}, 1, same, {}},
      {{"render", "@in.wav", "@new.wav", "--save-state", "@./new.wav"}, 1, same, {}},
      {{"render", "@in.wav", "@o.wav", "--load-state", "@o.wav"}, 1, same, {}},
      {{"snapshot", "@s.state", "--load-state", "@s.state"}, 1, same, {}},
      // Reading a state and writing it back is an update: it is read whole before anything is written.
      {{"state", "@s.state", "--load-state", "@s.state", "--set", "Sustain=20"},
       0,
       "Level 30.0",
       {"s.state"}},
      // Audio whose header promises more than the file holds.
      {{"render", "@half.wav", "@o.wav"}, 2, truncated + "4410 frames, the file holds 2205", {}},
      {{"render", "@half.aif", "@o.wav"}, 2, truncated + "4410 frames, the file holds 2205", {}},
      {{"render", "@half.w64", "@o.wav"}, 2, truncated + "4410 frames, the file holds 2205", {}},
      {{"render", "@half.rf64", "@o.wav"}, 2, truncated + "4410 frames, the file holds 2205", {}},
      {{"render", "@midframe.wav", "@o.wav"}, 2, truncated + "4410 frames, the file holds 2204", {}},
      {{"render", "@promises.wav", "@o.wav"}, 2, truncated + "8820 frames, the file holds 4410", {}},
      {{"render", "@zerodata.wav", "@o.wav"}, 2, truncated + "0 frames, the file holds 4410", {}},
      // State input is bounded and must hold something the effect uses.
      {{"render", "@in.wav", "@o.wav", "--load-state", "@big.state"}, 2, "larger than 1 MiB", {}},
      {{"params", "--load-state", "/dev/zero"}, 2, "'/dev/zero': it is larger than 1 MiB", {}},
      {{"params", "--load-state", "@empty.state"}, 2, "holds no entry the effect can use", {}},
      {{"params", "--load-state", "@unknown.state"},
       2,
       "no entry the effect can use: skipped 'Volume' (unknown name), 'Level' (value not a number)",
       {}},
      {{"params", "--load-state", "@typed.state"}, 2, "skipped 'Level' (value not a number), '7'", {}},
      {{"params", "--load-state", "@partly.state"}, 0, "; skipped 'Volume' (unknown name)", {}},
      // Option values that were ignored or read in part.
      {{"render", "@in.wav", "@o.wav", "--load-state", ""}, 1, "--load-state needs a file name", {}},
      {{"render", "@in.wav", "@o.wav", "--save-state="}, 1, "--save-state needs a file name", {}},
      {{"params", "--module", ""}, 1, "--module needs a file name", {}},
      {{"render", "@in.wav", "@o.wav", "--save-state", "@a", "--save-state", "@b"}, 1, "is given twice", {}},
      {{"params", "--load-state", "@s.state", "--load-state", "@s.state"}, 1, "is given twice", {}},
      {{"params", "--set", "Level=0x10"}, 1, "cannot read '0x10' for Level", {}},
      {{"params", "--set", "Level=25,5"}, 1, "cannot read '25,5' for Level", {}},
      {{"params", "--set", "Sustain=80dB"}, 1, "optionally followed by '%'", {}},
      {{"params", "--set", "Level=25.5%", "--set", "Sustain=1e1"}, 0, "set Level=25.5%; set Sustain=1e1", {}},
      // Failures that say what went wrong.
      {{"render", "@folder", "@o.wav"}, 2, "'@folder': it is a directory", {}},
      {{"render", "@loop.wav", "@o.wav"}, 2, "Too many levels of symbolic links", {}},
      {{"render", "@nan.wav", "@o.wav"},
       0,
       "peak -inf dBFS, RMS -inf dBFS (8820 samples not finite",
       {"o.wav"}},
      {{"render", "@huge.wav", "@o.wav"}, 0, "peak 600.0 dBFS, RMS 600.0 dBFS", {"o.wav"}},
      // Outputs that are not plain files: followed, written in place or refused, never replaced.
      {{"render", "@in.wav", "@link.wav"}, 0, "out  @link.wav", {"target.wav"}},
      {{"state", "@fifo"}, 0, "bytes of state to @fifo", {}},
      {{"render", "@in.wav", "@o.wav", "--save-state", "@fifo"}, 0, "saved 300 bytes", {"o.wav"}},
      {{"state", "@null"}, 0, "bytes of state to @null", {}, true},
      {{"render", "@in.wav", "@o.wav", "--save-state", "@null"}, 0, "saved 300 bytes", {"o.wav"}, true},
      {{"render", "@in.wav", "@null.wav"},
       2,
       "it is not a regular file, and audio is written only to files",
       {},
       true},
  };
  for (const FileCase& c : cases) {
    if (c.needsRoot && geteuid() != 0) continue;  // reported once below
    ScratchDir dir;
    MakeFixture(dir);
    // The FIFO has a reader for the case's life, so a write into it does not wait.
    const int reader = open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    std::map<std::string, std::string> before;
    for (const std::string& name : Listing(dir)) {
      if (fs::is_regular_file(fs::symlink_status(dir / name))) before[name] = ReadWholeText(dir / name);
    }
    const std::vector<std::string> listed = Listing(dir);
    const std::string root = dir.path.string() + "/";
    auto expand = [&](std::string word) {
      for (size_t at; (at = word.find('@')) != std::string::npos;) word.replace(at, 1, root);
      return word;
    };
    std::vector<std::string> args;
    for (const std::string& word : c.args) args.push_back(expand(word));
    SCOPED_TRACE(::testing::PrintToString(c.args));

    const RunResult run = RunInProcess(args);
    close(reader);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_THAT(c.status == 0 ? run.out : run.err, HasSubstr(expand(c.line)));
    if (c.status != 0) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }

    std::vector<std::string> expected = listed;
    for (const std::string& name : c.written) {
      if (!std::count(expected.begin(), expected.end(), name)) expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(dir), expected);
    for (const auto& [name, bytes] : before) {
      if (std::count(c.written.begin(), c.written.end(), name) == 0) {
        EXPECT_EQ(ReadWholeText(dir / name), bytes) << name << " changed";
      } else {
        EXPECT_NE(ReadWholeText(dir / name), bytes) << name << " was not written";
      }
    }
  }
  if (geteuid() != 0) GTEST_SKIP() << "the device-node cases need root to make a device node";
}

TEST(Files, ReplacedOutputsKeepTheirModeAndAnyNameTheFolderTakesWorks) {
  ScratchDir dir;
  WriteAudioFile(dir / "in.wav", TestTone(2, 44100, kToneFrames));
  WriteText(dir / "out.wav", "old");
  chmod((dir / "out.wav").c_str(), 0640);
  WriteText(dir / "s.state", "old");
  chmod((dir / "s.state").c_str(), 0600);
  const std::string longest = std::string(251, 'x') + ".wav";  // 255 bytes, the most a name can have
  for (const std::string& out : {std::string("out.wav"), longest}) {
    const RunResult run =
        RunInProcess({"render", dir / "in.wav", dir / out, "--save-state", dir / "s.state"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  struct stat status {};
  stat((dir / "out.wav").c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  stat((dir / "s.state").c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadAudioFile(dir / longest).Frames(), kToneFrames);
  EXPECT_THAT(Listing(dir), ::testing::UnorderedElementsAre("in.wav", "out.wav", "s.state", longest));
}

// The picture is staged last: when its name cannot be written, the two audio files must not be left.
TEST(Files, TheDemoWritesAllThreeOutputsOrNone) {
  ScratchDir dir;
  fs::create_directories(dir / "demo/demo.png");
  const RunResult run = RunInProcess({"demo", dir / "demo"});
  EXPECT_EQ(run.status, kExitProcessing);
  EXPECT_THAT(run.err, HasSubstr("demo.png': it is a directory"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir / "demo")) left.push_back(entry.path().filename());
  EXPECT_THAT(left, ::testing::ElementsAre("demo.png"));
}

// The folder's own error is reported, not that of looking for it afterwards ("No such file or directory").
// sysfs refuses new folders even to root, with "Operation not permitted", or "Read-only file system" where
// it is mounted so.
TEST(Files, TheDemoSaysWhyItsFolderCannotBeMade) {
  const RunResult run = RunInProcess({"demo", "/sys/orvo-demo"});
  EXPECT_EQ(run.status, kExitProcessing);
  EXPECT_THAT(run.err, HasSubstr("cannot make the demo folder '/sys/orvo-demo': "));
  EXPECT_THAT(run.err, ::testing::Not(HasSubstr("No such file")));
}

// A stream buffer that refuses every byte, as standard output does on a full disk.
class RefusingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(Files, AResultThatCannotBeWrittenIsAFailure) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"describe"}, {"params"}, {"validate", "--quick"}}) {
    SCOPED_TRACE(args[0]);
    RefusingBuffer refusing;
    std::ostream out(&refusing);
    std::ostringstream err;
    EXPECT_EQ(RunCli(args, TestEnvironment(), out, err), kExitProcessing);
    EXPECT_THAT(err.str(), HasSubstr("cannot write the result to standard output"));
  }
  // The same through the program's own standard output.
  ScratchDir dir;
  const std::string command = ShellQuoted(std::string(ORVO_BIN_DIR) + "/orvo-host") +
                              " params >/dev/full 2>" + ShellQuoted(dir / "err");
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == kExitProcessing) << raw;
  EXPECT_THAT(ReadWholeText(dir / "err"), HasSubstr("cannot write the result to standard output"));
}

// orvo-host in a child process with its output streams discarded; returns its process id.
pid_t Spawn(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    const std::string program = std::string(ORVO_BIN_DIR) + "/orvo-host";
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

TEST(Files, AnInterruptedRenderRemovesItsTemporariesAndSaysWhy) {
  ScratchDir dir;
  WriteAudioFile(dir / "in.wav", TestTone(2, 44100, 44100 * 30));
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    // Blocks of one frame keep it busy long enough to be interrupted half-way.
    const pid_t pid =
        Spawn({"render", dir / "in.wav", dir / "out.wav", "--block", "1", "--save-state", dir / "s.state"});
    ASSERT_GT(pid, 0);
    int staged = 0;
    for (int tries = 0; tries < 1000 && staged < 2; ++tries) {
      usleep(10000);
      const std::vector<std::string> names = Listing(dir);
      staged = static_cast<int>(std::count_if(
          names.begin(), names.end(), [](const std::string& n) { return n.rfind(".orvo-", 0) == 0; }));
    }
    EXPECT_EQ(staged, 2);
    usleep(100000);  // both temporaries are registered for removal right after they are made
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << status;
    EXPECT_THAT(Listing(dir), ::testing::ElementsAre("in.wav"));
  }
}

// The effect makes its editor's back buffer when it is created; that must not start the font libraries,
// whose start reads every configuration file and prints warnings where their cache cannot be written.
// FC_DEBUG=1024 makes fontconfig announce each configuration file it loads.
TEST(Files, ARenderDoesNotStartTheFontLibraries) {
  ScratchDir dir;
  WriteAudioFile(dir / "in.wav", TestTone(2, 44100, kToneFrames));
  const std::string command = "FC_DEBUG=1024 " + ShellQuoted(std::string(ORVO_BIN_DIR) + "/orvo-host") +
                              " render " + ShellQuoted(dir / "in.wav") + " " + ShellQuoted(dir / "out.wav") +
                              " >" + ShellQuoted(dir / "said") + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadWholeText(dir / "said");
  const std::string said = ReadWholeText(dir / "said");
  EXPECT_THAT(said, HasSubstr("rendered 4410 frames"));
  EXPECT_THAT(said, ::testing::Not(HasSubstr("config file")));
}

}  // namespace
}  // namespace orvo_cli
