// `orvo-host play` on a private JACK server with the dummy backend: what it plays equals what `render`
// writes, it ends as it should when the server goes or was never there, and (in-process) its callback
// neither allocates nor stalls while the editor is dragged and the state is saved.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "host/cli/audio_file.h"
#include "host/cli/heap_hook.h"
#include "host/cli/play_dummy_server.h"
#include "host/cli/play_jack_client.h"
#include "host/cli/play_prepare.h"
#include "host/editor_view.h"
#include "host/orvo_host.h"
#include "tests/cli/cli_run_support.h"

// Allocations on the thread of the play callback while it runs, seen by the heap hook: operator new and
// the C allocation functions alike.
std::atomic<int64_t> callbackAllocations{0};
void CountCallbackAllocation() {
  if (orvo_cli::InPlayCallback()) callbackAllocations.fetch_add(1);
}

namespace orvo_cli {
namespace {

// A sanitizer's checks slow the callback several times over: its times are reported, not held.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

std::string ServerName(const char* what) {
  return std::string("orvo-test-") + what + "-" + std::to_string(getpid());
}

// A plucked chord: decaying harmonics with a noisy attack, every 0.4 s, different on each channel.
std::vector<float> Plucks(int channels, int frames, int lead) {
  std::vector<float> s(static_cast<size_t>(frames) * channels, 0.0f);
  uint32_t noise = 1;
  for (int i = lead; i < frames; ++i) {
    const double t = (i - lead) % 19200 / 48000.0;
    for (int c = 0; c < channels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      const double f = 110.0 * (c + 1);
      const double tone = std::sin(2 * M_PI * f * t) + 0.5 * std::sin(2 * M_PI * 2.01 * f * t);
      const double hit = (static_cast<int32_t>(noise) / 2147483648.0) * std::exp(-t * 200);
      s[static_cast<size_t>(i) * channels + c] =
          static_cast<float>(0.4 * std::exp(-t * 4) * tone + 0.2 * hit);
    }
  }
  return s;
}

// `orvo-host play ARGS` in a child process on server, its streams in files of dir.
pid_t StartPlay(const ScratchDir& dir, const std::string& server, const std::vector<std::string>& args,
                int input = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (input >= 0) dup2(input, STDIN_FILENO);
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    freopen((dir / ".stdout").c_str(), "w", stdout);
    freopen((dir / ".stderr").c_str(), "w", stderr);
    std::vector<std::string> words{std::string(ORVO_BIN_DIR) + "/orvo-host", "play"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

RunResult Finish(const ScratchDir& dir, pid_t pid) {
  int raw = 0;
  waitpid(pid, &raw, 0);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeText(dir / ".stdout"),
          ReadWholeText(dir / ".stderr")};
}

void Quiet(const char*) {}

// Two clients of the test's own: one plays a buffer into TarvikOrvo's inputs, the other records its
// outputs from the same cycle on. The graph runs player, effect, recorder in that order each cycle.
class Rig {
 public:
  Rig(const std::string& server, std::vector<float> input, int channels)
      : input_(std::move(input)),
        channels_(channels),
        frames_(static_cast<int>(input_.size()) / channels),
        recorded_(static_cast<size_t>(frames_) * 2, 0.0f) {
    jack_set_error_function(Quiet);
    const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    player_ = jack_client_open("orvo-test-player", options, nullptr, server.c_str());
    recorder_ = jack_client_open("orvo-test-recorder", options, nullptr, server.c_str());
    for (int c = 0; c < 2; ++c) {
      const std::string n = std::to_string(c + 1);
      out_[c] =
          jack_port_register(player_, ("out_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
      in_[c] =
          jack_port_register(recorder_, ("in_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    jack_set_process_callback(
        player_, [](jack_nframes_t n, void* s) { return static_cast<Rig*>(s)->Play(n); }, this);
    jack_set_process_callback(
        recorder_, [](jack_nframes_t n, void* s) { return static_cast<Rig*>(s)->Record(n); }, this);
    jack_activate(player_);
    jack_activate(recorder_);
  }
  ~Rig() {
    jack_client_close(player_);
    jack_client_close(recorder_);
  }

  // Waits until TarvikOrvo has connected itself to both clients, then starts playing.
  bool StartWhenConnected(int inputs) {
    for (int i = 0; i < 1000; ++i) {
      if (jack_port_connected(in_[0]) && jack_port_connected(in_[1]) && jack_port_connected(out_[0]) &&
          (inputs == 1 || jack_port_connected(out_[1]))) {
        go_ = true;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool WaitRecorded() {
    for (int i = 0; i < 2000 && recordedFrames_ < frames_; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return recordedFrames_ >= frames_;
  }
  int OutputLatency() {
    jack_latency_range_t range{};
    jack_port_get_latency_range(jack_port_by_name(recorder_, "TarvikOrvo:out_1"), JackCaptureLatency, &range);
    return static_cast<int>(range.max);
  }
  const std::vector<float>& Recorded() const { return recorded_; }
  int RecordedFrames() const { return recordedFrames_; }
  bool SetPeriod(int frames) {
    return jack_set_buffer_size(player_, static_cast<jack_nframes_t>(frames)) == 0;
  }

 private:
  int Play(jack_nframes_t n) {
    EnterGraphCallback();
    const int64_t now = jack_last_frame_time(player_);
    if (go_ && start_ < 0) start_ = now;
    for (int c = 0; c < 2; ++c) {
      auto* b = static_cast<float*>(jack_port_get_buffer(out_[c], n));
      for (jack_nframes_t i = 0; i < n; ++i) {
        const int64_t at = start_ < 0 ? -1 : now - start_ + i;
        b[i] =
            at >= 0 && at < frames_ && c < channels_ ? input_[static_cast<size_t>(at) * channels_ + c] : 0.0f;
      }
    }
    LeaveGraphCallback();
    return 0;
  }
  int Record(jack_nframes_t n) {
    const int64_t start = start_;
    if (start < 0) return 0;
    EnterGraphCallback();
    const int64_t at = jack_last_frame_time(recorder_) - start;
    for (int c = 0; c < 2; ++c) {
      const auto* b = static_cast<const float*>(jack_port_get_buffer(in_[c], n));
      for (jack_nframes_t i = 0; i < n && at + i < frames_; ++i)
        recorded_[static_cast<size_t>(at + i) * 2 + c] = b[i];
    }
    recordedFrames_ = static_cast<int>(std::min<int64_t>(at + n, frames_));
    LeaveGraphCallback();
    return 0;
  }

  std::vector<float> input_;
  int channels_, frames_;
  std::vector<float> recorded_;
  jack_client_t *player_ = nullptr, *recorder_ = nullptr;
  jack_port_t *out_[2] = {}, *in_[2] = {};
  std::atomic<bool> go_{false};
  std::atomic<int64_t> start_{-1};
  std::atomic<int> recordedFrames_{0};
};

TEST(PlayJack, WithoutAServerSaysHowToStartOneInOneLine) {
  ScratchDir dir;
  const pid_t pid = StartPlay(dir, ServerName("absent"), {"--save-state", dir / "s.state"});
  const RunResult r = Finish(dir, pid);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("jackd -d alsa"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "s.state"));
}

// One take: play runs with the test's clients on both sides until the whole input has been recorded.
struct Take {
  RunResult played;
  int latency = 0;
  std::vector<float> recorded;  // two channels, interleaved
  std::vector<float> Channel(int c, int offset) const {
    std::vector<float> out;
    for (size_t i = static_cast<size_t>(offset) * 2 + c; i < recorded.size(); i += 2)
      out.push_back(recorded[i]);
    return out;
  }
};

Take RecordPlay(const ScratchDir& dir, const std::string& server, const std::vector<float>& input,
                int channels) {
  Rig rig(server, input, channels);
  std::vector<std::string> args{"--set", "Analog Hiss=off",         "--out", "orvo-test-recorder:in_1",
                                "--out", "orvo-test-recorder:in_2", "--in",  "orvo-test-player:out_1"};
  if (channels == 1)
    args.push_back("--mono");
  else
    args.insert(args.end(), {"--in", "orvo-test-player:out_2"});
  const pid_t pid = StartPlay(dir, server, args);
  Take take;
  const bool recorded = rig.StartWhenConnected(channels) && rig.WaitRecorded();
  take.latency = rig.OutputLatency();
  kill(pid, SIGTERM);
  take.played = Finish(dir, pid);
  if (!recorded) take.played.out += "(nothing recorded)";
  take.recorded = rig.Recorded();
  return take;
}

// The effect keeps changing through silence (its gain recovers for seconds), so what it plays depends on
// how many silent periods it rendered before the player started: one to prepare and those between its
// activation and the start, which the test cannot see. Finds that count by rendering candidates in-process,
// comparing channel 0 up to `until` frames.
int SilentPeriodsBefore(const std::vector<float>& input, int channels, int period,
                        const std::vector<float>& got, int until) {
  const auto module = orvo_host::Module::Open(std::string(ORVO_BIN_DIR) + "/TarvikOrvo.aaxplugin");
  const std::vector<float> silence(static_cast<size_t>(period), 0.0f);
  const auto frames = static_cast<size_t>(until);
  std::vector<std::vector<float>> planes(2, std::vector<float>(frames)), out(2, std::vector<float>(frames));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) planes[c][i] = input[i * channels + c];
  for (int silent = 1; silent < 2000; ++silent) {
    auto effect =
        module->CreateInstance(channels == 1 ? orvo_host::Layout::Mono : orvo_host::Layout::Stereo, 48000);
    effect->SetParameter("Analog Hiss", "off");
    orvo_host::EffectInstance::RenderRun run(*effect);
    const float* in[2] = {silence.data(), silence.data()};
    float* o[2] = {out[0].data(), out[1].data()};
    for (int k = 0; k < silent; ++k) effect->Render(in, o, period);
    bool same = true;
    for (int done = 0; done + period <= until && same; done += period) {
      const float* pin[2] = {planes[0].data() + done, planes[1].data() + done};
      float* po[2] = {out[0].data() + done, out[1].data() + done};
      effect->Render(pin, po, period);
      for (int i = done; i < done + period; ++i) same = same && out[0][i] == got[i];
    }
    if (same) return silent;
  }
  return -1;
}

// The recording, from the effect's reported latency on, equals `render --block PERIOD` of the same
// input, the silence the effect rendered before it included.
TEST(PlayJack, PlaysWhatRenderWritesBitForBit) {
  constexpr int kLead = 9600, kFrames = 48000;
  for (const auto& [channels, period] : {std::pair{1, 64}, {2, 64}, {1, 256}, {2, 256}}) {
    SCOPED_TRACE(std::to_string(channels) + " channel(s), period " + std::to_string(period));
    ScratchDir dir;
    DummyJackServer server(ServerName("render"), 48000, period);
    std::vector<float> input = Plucks(channels, kFrames, kLead);
    // An xrun drops a period on the way, which no render reproduces; the machine may be busy (a virtual
    // machine's xruns come in bursts), so a take with xruns is taken again.
    Take take;
    for (int attempt = 0; attempt < 8 && take.played.out.find(" 0 xruns") == std::string::npos; ++attempt)
      take = RecordPlay(dir, server.Name(), input, channels);
    ASSERT_EQ(take.played.status, 0) << take.played.err;
    ASSERT_NE(take.played.out.find(" 0 xruns"), std::string::npos) << take.played.out;
    const int latency = take.latency;

    const int silent = SilentPeriodsBefore(input, channels, period, take.Channel(0, latency), kLead + 4096);
    ASSERT_GT(silent, 0) << "no count of silent periods before the start gives the recording";
    const int lead = silent * period;
    input.insert(input.begin(), static_cast<size_t>(lead) * channels, 0.0f);
    WriteAudioFile(dir / "in.wav", AudioData{channels, 48000, input});
    const RunResult rendered = RunProgram(dir, {"render", dir / "in.wav", dir / "out.wav", "--block",
                                                std::to_string(period), "--set", "Analog Hiss=off"});
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    const AudioData reference = ReadAudioFile(dir / "out.wav");
    for (int c = 0; c < 2; ++c) {
      std::vector<float> expected;
      for (int i = 0; i + latency < kFrames; ++i)
        expected.push_back(
            reference.samples[static_cast<size_t>(lead + i) * channels + std::min(c, channels - 1)]);
      const std::vector<float> got = take.Channel(c, latency);
      ASSERT_EQ(got.size(), expected.size());
      int differing = 0;
      for (size_t i = 0; i < got.size(); ++i) differing += got[i] != expected[i];
      EXPECT_EQ(differing, 0) << "channel " << c << " after " << silent << " silent periods";
    }
  }
}

// The server halves its period while play runs: the effect is prepared for the new one and the sound goes
// on through it.
TEST(PlayJack, FollowsTheServersNewPeriod) {
  ScratchDir dir;
  DummyJackServer server(ServerName("period"), 48000, 256);
  const std::vector<float> input = Plucks(2, 48000 * 3, 0);
  Rig rig(server.Name(), input, 2);
  const pid_t pid = StartPlay(dir, server.Name(),
                              {"--in", "orvo-test-player:out_1", "--in", "orvo-test-player:out_2", "--out",
                               "orvo-test-recorder:in_1", "--out", "orvo-test-recorder:in_2"});
  ASSERT_TRUE(rig.StartWhenConnected(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(rig.SetPeriod(128));
  const int changedAt = rig.RecordedFrames();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const int until = rig.RecordedFrames();
  kill(pid, SIGTERM);
  const RunResult r = Finish(dir, pid);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("48000 Hz, 128 frames a period"), std::string::npos) << r.out;
  // The half second after the change (the preparation takes a few periods of silence) carries sound.
  float peak = 0.0f;
  for (int i = changedAt + 24000; i < until; ++i) peak = std::max(peak, std::fabs(rig.Recorded()[i * 2]));
  EXPECT_GT(until, changedAt + 24000);
  EXPECT_GT(peak, 0.01f);
}

// The server's new sample rate, as the handler the client registers hears it (a server with the dummy
// backend cannot change its rate while it runs, so the test calls the handler as the server would): the
// callback falls silent and asks to be prepared; the interface thread's answer is a new instance at that
// rate with the old one's state, which the callback then plays through. No allocation in the callback.
TEST(PlayJack, ANewSampleRateBringsANewInstanceWithTheOldState) {
  DummyJackServer server(ServerName("rate"), 48000, 256);
  Rig rig(server.Name(), Plucks(2, 48000 * 4, 0), 2);
  PlayJackClient client(server.Name(), 2);
  const auto module = orvo_host::Module::Open(std::string(ORVO_BIN_DIR) + "/TarvikOrvo.aaxplugin", true);
  std::unique_ptr<orvo_host::EffectInstance> effect =
      module->CreateInstance(orvo_host::Layout::Stereo, client.ServerRate());
  effect->SetParameter("Sustain", "80");
  std::fflush(stdout);
  const int savedStdout = dup(STDOUT_FILENO);
  freopen("/dev/null", "w", stdout);  // the module's line per block
  client.Prepare(*effect);
  client.Activate();
  client.ConnectInputs({"orvo-test-player:out_1", "orvo-test-player:out_2"});
  client.ConnectOutputs({"orvo-test-recorder:in_1", "orvo-test-recorder:in_2"});
  ASSERT_TRUE(rig.StartWhenConnected(2));
  callbackAllocations = 0;
  orvo_heap::SetAllocationHook(&CountCallbackAllocation);
  const auto wait = [](const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
  };
  const auto peakOver = [&client](int ms) {
    client.TakeOutputPeak();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return client.TakeOutputPeak();
  };
  const float before = peakOver(300);

  PlayJackClient::OnSampleRate(44100, &client);
  const bool asked = wait([&] { return client.NeedsPrepare(); });
  const float whileAsking = peakOver(100);
  std::unique_ptr<orvo_host::EffectInstance> fresh = PrepareForServer(client, *module, 2, *effect);
  const bool renewed = fresh != nullptr;
  if (renewed) effect = std::move(fresh);
  const float after = peakOver(300);
  // The same rate again: the instance is only prepared.
  PlayJackClient::OnSampleRate(44100, &client);
  const bool keptRunning = !client.NeedsPrepare();

  client.Deactivate();
  orvo_heap::SetAllocationHook(nullptr);
  std::fflush(stdout);
  dup2(savedStdout, STDOUT_FILENO);
  close(savedStdout);
  EXPECT_GT(before, 0.01f);
  ASSERT_TRUE(asked);
  EXPECT_EQ(client.ServerRate(), 44100);
  EXPECT_EQ(whileAsking, 0.0f);
  ASSERT_TRUE(renewed);
  EXPECT_EQ(effect->SampleRate(), 44100.0);
  EXPECT_GT(after, 0.01f);
  EXPECT_TRUE(keptRunning);
  std::string sustain;
  for (const orvo_host::ParameterInfo& p : effect->Parameters())
    if (p.name == "Sustain") sustain = p.valueText;
  EXPECT_EQ(sustain, "80.00%");
  EXPECT_EQ(callbackAllocations.load(), 0);
}

// Lines on standard input set parameters while it plays; a bad one is reported and playing goes on.
TEST(PlayJack, SetsParametersFromLinesOnStandardInput) {
  ScratchDir dir;
  DummyJackServer server(ServerName("lines"), 48000, 256);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t pid =
      StartPlay(dir, server.Name(), {"--no-connect", "--save-state", dir / "s.state"}, pipeEnds[0]);
  close(pipeEnds[0]);
  const std::string lines = "Sustain=80\nLevel=loud\nAttack\n";
  ASSERT_EQ(write(pipeEnds[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(pid, SIGTERM);
  const RunResult r = Finish(dir, pid);
  close(pipeEnds[1]);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("orvo-host: set Sustain=80\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("orvo-host: Level=loud: cannot read 'loud' for Level"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("orvo-host: 'Attack' is not NAME=VALUE"), std::string::npos) << r.err;
  const RunResult shown = RunProgram(dir, {"params", "--load-state", dir / "s.state"});
  EXPECT_NE(shown.out.find("Sustain            80.00%"), std::string::npos) << shown.out;
}

TEST(PlayJack, ServerGoingAwayEndsInOneLineWithTheStateSaved) {
  ScratchDir dir;
  std::optional<DummyJackServer> server;
  server.emplace(ServerName("killed"), 48000, 256);
  const pid_t pid = StartPlay(dir, server->Name(),
                              {"--no-connect", "--set", "Sustain=80", "--save-state", dir / "s.state"});
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(server->Pid(), SIGKILL);
  server.reset();
  const RunResult r = Finish(dir, pid);
  // A killed server stays in JACK's list of servers (eight at most) until one of its name starts again;
  // so one starts and stops cleanly, and the client's semaphore it left is removed.
  DummyJackServer(ServerName("killed"), 48000, 256);
  std::filesystem::remove("/dev/shm/jack_sem.0_" + ServerName("killed") + "_TarvikOrvo");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("the JACK server went away"), std::string::npos) << r.err;
  ASSERT_TRUE(std::filesystem::exists(dir / "s.state"));
  const RunResult shown = RunProgram(dir, {"params", "--load-state", dir / "s.state"});
  EXPECT_NE(shown.out.find("80.00%"), std::string::npos) << shown.out;
}

// Xruns the server reports over `seconds` with jack_metro, a client that does next to nothing, as its only
// other client: what this machine gives any client. -1 when jack_metro is not installed.
int MetroBaselineXruns(const std::string& server, double seconds) {
  const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
  jack_client_t* observer = jack_client_open("orvo-test-observer", options, nullptr, server.c_str());
  if (!observer) return -1;
  std::atomic<int> xruns{0};
  jack_set_xrun_callback(
      observer, [](void* n) { return static_cast<std::atomic<int>*>(n)->fetch_add(1), 0; }, &xruns);
  jack_activate(observer);
  const pid_t metro = fork();
  if (metro == 0) {
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execlp("jack_metro", "jack_metro", "-b", "120", static_cast<char*>(nullptr));
    _exit(127);
  }
  bool running = false;
  for (int i = 0; i < 500 && !running; ++i) {
    const char** ports = jack_get_ports(observer, "^metro:", nullptr, 0);
    running = ports != nullptr;
    jack_free(ports);
    if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  xruns = 0;
  if (running) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const int counted = xruns;
  kill(metro, SIGTERM);
  waitpid(metro, nullptr, 0);
  jack_client_close(observer);
  return running ? counted : -1;
}

std::string Spread(const CallbackTimes& times) {
  char text[120];
  std::snprintf(text, sizeof text, "median %lld us, 99.9%% %lld us, max %.1f us",
                static_cast<long long>(times.PercentileMicroseconds(0.5)),
                static_cast<long long>(times.PercentileMicroseconds(0.999)), times.MaxNanoseconds() / 1000.0);
  return text;
}

std::string Describe(const CallbackCost& cost) {
  char text[120];
  std::snprintf(text, sizeof text, "%.1f us wall, %.1f us CPU, %ld voluntary, %ld involuntary, %ld faults",
                cost.wallNs / 1000.0, cost.cpuNs / 1000.0, cost.voluntary, cost.involuntary, cost.faults);
  return text;
}

// The play client in-process at 64 frames while this thread, as the interface thread, drags the Level
// knob up and down without pause and saves the state every second; then jack_metro alone on the same
// server for as long, as the machine's baseline. ORVO_PLAY_SECONDS sets the length (default 3; the
// README's figures come from scripts/play-realtime.sh, 60 s).
// What holds on any machine is asserted: no allocation in the callback, no wait (voluntary context
// switch) in it while the interface thread is idle, and the 99.9th percentile of its CPU time under a
// quarter of the period. While the interface thread drags and saves, the callback does now and then wait:
// the plug-in's render takes the plug-in's lock, which a gesture or a state save holds for some
// microseconds; those waits are counted. The maximum CPU time takes in interrupt work the kernel charges
// to whichever thread it interrupted, and the wall time and the xruns depend on the machine letting a
// real-time thread run when it should: those are asserted only with ORVO_PLAY_STRICT=1.
TEST(PlayJack, DraggingTheEditorNeverStallsTheCallback) {
  const char* env = std::getenv("ORVO_PLAY_SECONDS");
  const double seconds = env ? std::atof(env) : 3.0;
  const char* strictEnv = std::getenv("ORVO_PLAY_STRICT");
  const bool strict = strictEnv && std::string(strictEnv) == "1";
  DummyJackServer server(ServerName("realtime"), 48000, 64);
  constexpr int64_t kQuarterPeriodNs = 1333333 / 4;
  std::vector<float> plucks = Plucks(2, 48000 * 2, 0);
  for (float& v : plucks) v *= 0.5f;
  std::optional<Rig> rig(std::in_place, server.Name(), plucks, 2);  // two seconds of plucks, then silence
  PlayJackClient client(server.Name(), 2);
  auto module = orvo_host::Module::Open(std::string(ORVO_BIN_DIR) + "/TarvikOrvo.aaxplugin", true);
  auto effect = module->CreateInstance(orvo_host::Layout::Stereo, client.ServerRate());
  std::fflush(stdout);
  const int savedStdout = dup(STDOUT_FILENO);
  freopen("/dev/null", "w", stdout);  // the module's line per block
  client.Prepare(*effect);
  client.MeasureCosts();
  client.Activate();
  client.ConnectInputs({"orvo-test-player:out_1", "orvo-test-player:out_2"});
  client.ConnectOutputs({"orvo-test-recorder:in_1", "orvo-test-recorder:in_2"});
  ASSERT_TRUE(rig->StartWhenConnected(2));

  orvo_host::EditorView view(*effect);
  view.OpenHeadless();
  const bool locked = client.LockMemory();
  callbackAllocations = 0;
  orvo_heap::SetAllocationHook(&CountCallbackAllocation);
  // A second with the interface thread idle: the callback, meeting no lock held, never waits.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const int64_t waitedWhileIdle = client.Costs().CallbacksThatWaited();
  int saves = 0, gestures = 0;
  const auto start = std::chrono::steady_clock::now();
  auto nextSave = start + std::chrono::seconds(1);
  for (int step = 0; std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds);
       ++step) {
    const int phase = step % 200;  // a gesture: press, 198 moves up and down across the knob's range, release
    const int y = 69 + (phase < 100 ? phase : 200 - phase) - 50;
    if (phase == 0)
      view.MouseButton(ORVO_BUTTON_LEFT, true, 65, 69);
    else if (phase == 199)
      view.MouseButton(ORVO_BUTTON_LEFT, false, 65, y), ++gestures;
    else
      view.MouseMove(65, y);
    view.Advance(4);
    if (std::chrono::steady_clock::now() >= nextSave) {
      EXPECT_FALSE(effect->SaveState().empty());
      ++saves;
      nextSave += std::chrono::seconds(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  client.Deactivate();
  orvo_heap::SetAllocationHook(nullptr);
  std::fflush(stdout);
  dup2(savedStdout, STDOUT_FILENO);
  close(savedStdout);
  // The machine's baselines on the same server, as long: jack_metro in TarvikOrvo's place beside the
  // test's player and recorder, then jack_metro alone.
  const int besideRig = MetroBaselineXruns(server.Name(), seconds);
  rig.reset();
  const int alone = MetroBaselineXruns(server.Name(), seconds);

  const CallbackCosts& costs = client.Costs();
  std::printf(
      "1 s idle, then %.0f s dragged, at 64 frames (1333 us), memory %s: %lld callbacks, %d xruns, %lld "
      "allocations in the callback, %d gestures, %d state saves\n"
      "  wall time  %s\n  CPU time   %s\n"
      "  in the callback: %lld voluntary context switches (in %lld callbacks), %lld involuntary, %lld page "
      "faults; %lld callbacks off the CPU for more than 100 us, %lld of them preempted by another thread\n"
      "  slowest: %s\n  busiest: %s\n  slowest that waited: %s\n"
      "  baseline on the same server for %.0f s each: jack_metro in TarvikOrvo's place %d xruns, jack_metro "
      "alone %d xruns\n",
      seconds, locked ? "locked" : "not locked", static_cast<long long>(costs.Wall().Count()), client.Xruns(),
      static_cast<long long>(callbackAllocations.load()), gestures, saves, Spread(costs.Wall()).c_str(),
      Spread(costs.Cpu()).c_str(), static_cast<long long>(costs.VoluntarySwitches()),
      static_cast<long long>(costs.CallbacksThatWaited()),
      static_cast<long long>(costs.InvoluntarySwitches()), static_cast<long long>(costs.PageFaults()),
      static_cast<long long>(costs.Stalls()), static_cast<long long>(costs.PreemptedStalls()),
      Describe(costs.Slowest()).c_str(), Describe(costs.Busiest()).c_str(),
      Describe(costs.SlowestThatWaited()).c_str(), seconds, besideRig, alone);
  EXPECT_GT(effect->SetValueRequestCount(), 100);  // the drags reached the parameters
  EXPECT_EQ(callbackAllocations.load(), 0);
  EXPECT_EQ(waitedWhileIdle, 0);
  if (!kSanitized) {
    EXPECT_LT(costs.Cpu().PercentileMicroseconds(0.999) * 1000, kQuarterPeriodNs);
  }
  EXPECT_GT(costs.Wall().Count(), static_cast<int64_t>(seconds * 48000 / 64 * 0.9));
  if (strict) {
    EXPECT_LT(costs.Cpu().MaxNanoseconds(), kQuarterPeriodNs);
    EXPECT_EQ(client.Xruns(), 0);
    EXPECT_LT(costs.Wall().MaxNanoseconds(), kQuarterPeriodNs);
  }
}

}  // namespace
}  // namespace orvo_cli
