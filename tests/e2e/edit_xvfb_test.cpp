// `orvo-host edit` under a private Xvfb server: xdotool clicks the foot switch and drags the Level knob in
// the real window; what orvo-host prints and what a screenshot of the window shows must agree, and Ctrl-C
// ends it with the state written. `orvo-host play --edit` likewise, on a private dummy JACK server, where
// the drag must reach the sound. Skipped, saying why, when Xvfb, xdotool or jackd is not installed.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/editor_pixels.h"

extern char** environ;

namespace {

using namespace editor_pixels;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process with its standard output (and error) on a pipe the test reads.
struct Child {
  pid_t pid = -1;
  int output = -1;
  std::string text;

  Child(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, bool mergeErrors) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (mergeErrors) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      if (entry.rfind("DISPLAY=", 0) != 0) envStrings.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    output = fds[0];
  }
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (output >= 0) close(output);
  }

  // Reads output until it contains needle or the time runs out.
  bool WaitFor(const std::string& needle, double seconds = 10.0) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (text.find(needle) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{output, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(output, buffer, sizeof buffer);
      if (n <= 0) return text.find(needle) != std::string::npos;
      text.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }

  int Wait() {
    int status = 0;
    WaitFor("\x01", 10.0);  // drain until the pipe closes
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// The top-left 410 x 460 of the screen (no window manager runs, so the editor's window sits there).
std::vector<uint32_t> Screenshot(const std::string& display) {
  std::vector<uint32_t> pixels;
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return pixels;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, 410, 460, ~0u), nullptr);
  if (reply && xcb_get_image_data_length(reply) == 410 * 460 * 4) {
    const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
    pixels.assign(data, data + 410 * 460);
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
  }
  std::free(reply);
  xcb_disconnect(c);
  return pixels;
}

void XDo(const std::string& display, const std::string& actions) {
  ASSERT_EQ(std::system(("DISPLAY=" + display + " xdotool " + actions).c_str()), 0) << actions;
}

// The value of the last "Level: 63.2%" line.
double LastLevel(const std::string& text) {
  const size_t at = text.rfind("Level: ");
  return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + 7);
}

TEST(EditXvfb, ClicksAndDragsInTheRealWindowArePrintedAndShown) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  Child server({"Xvfb", "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"}, {}, false);
  ASSERT_TRUE(server.WaitFor("\n")) << "Xvfb did not start";
  const std::string display = ":" + server.text.substr(0, server.text.find('\n'));

  const fs::path state = fs::temp_directory_path() / ("orvo-edit-" + std::to_string(getpid()) + ".state");
  Child host(
      {std::string(ORVO_BIN_DIR) + "/orvo-host", "edit", "--set", "Level=25", "--save-state", state.string()},
      {"DISPLAY=" + display}, true);
  ASSERT_TRUE(host.WaitFor("editing;")) << host.text;

  // Wait for the first paint: the lamp is lit then (the host sent Bypass off at start).
  int litLamp = 0;
  for (int tries = 0; tries < 100 && litLamp < 100; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::vector<uint32_t> shown = Screenshot(display);
    if (!shown.empty()) litLamp = LampBrightness(shown);
  }
  ASSERT_GE(litLamp, 100) << "the editor never showed a lit lamp";

  // The foot switch: Bypass goes on and the lamp goes dark.
  XDo(display, "mousemove 150 360 click 1");
  ASSERT_TRUE(host.WaitFor("Bypass: on")) << host.text;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::vector<uint32_t> bypassed = Screenshot(display);
  ASSERT_FALSE(bypassed.empty());
  EXPECT_LT(LampBrightness(bypassed) + 60, litLamp);

  // Level from 25 (position 0.5) up by 80 pixels, a fifth of the range (the pointer cannot leave the
  // screen's top, so the drag starts low on the knob).
  XDo(display,
      "mousemove 65 110 sleep 0.7 mousedown 1 mousemove 65 90 mousemove 65 70 mousemove 65 50 "
      "mousemove 65 30 mouseup 1");
  ASSERT_TRUE(host.WaitFor("Level: ")) << host.text;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  host.WaitFor("\x01", 0.2);  // collect what was printed meanwhile
  const double level = LastLevel(host.text);
  EXPECT_NEAR(std::sqrt(level / 100.0), 0.7, 0.002) << host.text;
  const int frame = LevelFrame(Screenshot(display));
  EXPECT_NEAR(frame, std::sqrt(level / 100.0) * 99, 1.0);

  kill(host.pid, SIGINT);
  EXPECT_EQ(host.Wait(), 0) << host.text;
  EXPECT_NE(host.text.find("saved "), std::string::npos) << host.text;
  std::ifstream saved(state, std::ios::binary);
  const std::string document((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(document.find("\"Bypass\",\"value\":1.0"), std::string::npos) << document;
  fs::remove(state);
}

// The X server dying under the editor is no close by the user: orvo-host says so and fails, keeping the
// state it was asked to save.
TEST(EditXvfb, TheDisplayGoingAwayIsReportedWithStatusTwo) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  auto server = std::make_unique<Child>(
      std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"},
      std::vector<std::string>{}, false);
  ASSERT_TRUE(server->WaitFor("\n")) << "Xvfb did not start";
  const std::string display = ":" + server->text.substr(0, server->text.find('\n'));
  const fs::path state = fs::temp_directory_path() / ("orvo-lost-" + std::to_string(getpid()) + ".state");
  Child host({std::string(ORVO_BIN_DIR) + "/orvo-host", "edit", "--save-state", state.string()},
             {"DISPLAY=" + display}, true);
  ASSERT_TRUE(host.WaitFor("editing;")) << host.text;
  server.reset();  // kills the server
  EXPECT_EQ(host.Wait(), 2) << host.text;
  EXPECT_NE(host.text.find("the X display went away"), std::string::npos) << host.text;
  EXPECT_TRUE(fs::exists(state)) << host.text;
  fs::remove(state);
}

// A closed terminal (SIGHUP) ends the session as Ctrl-C does: the state is saved and no temporary is left.
TEST(EditXvfb, AClosedTerminalSavesTheStateAsCtrlCDoes) {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  Child server({"Xvfb", "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"}, {}, false);
  ASSERT_TRUE(server.WaitFor("\n")) << "Xvfb did not start";
  const std::string display = ":" + server.text.substr(0, server.text.find('\n'));

  const fs::path folder = fs::temp_directory_path() / ("orvo-edit-hup-" + std::to_string(getpid()));
  fs::create_directories(folder);
  Child host({std::string(ORVO_BIN_DIR) + "/orvo-host", "edit", "--set", "Level=25", "--save-state",
              (folder / "s.state").string()},
             {"DISPLAY=" + display}, true);
  ASSERT_TRUE(host.WaitFor("editing;")) << host.text;
  kill(host.pid, SIGHUP);
  EXPECT_EQ(host.Wait(), 0) << host.text;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"s.state"});
  std::ifstream saved(folder / "s.state", std::ios::binary);
  const std::string document((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(document.find("\"Level\",\"value\":25.0"), std::string::npos) << document;
  fs::remove_all(folder);
}

// A JACK client of the test's own: a steady 220 Hz tone out of `tone`, and the peak of what comes back on
// `in_1` and `in_2`.
class ToneAndMeter {
 public:
  explicit ToneAndMeter(const std::string& server) {
    jack_set_error_function([](const char*) {});
    const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    for (int tries = 0; tries < 500 && !client_; ++tries) {
      client_ = jack_client_open("orvo-e2e", options, nullptr, server.c_str());
      if (!client_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!client_) return;
    tone_ = jack_port_register(client_, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    in_[0] = jack_port_register(client_, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    in_[1] = jack_port_register(client_, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(
        client_, [](jack_nframes_t n, void* self) { return static_cast<ToneAndMeter*>(self)->Process(n); },
        this);
    jack_activate(client_);
  }
  ~ToneAndMeter() {
    if (client_) jack_client_close(client_);
  }
  bool Running() const { return client_ != nullptr; }

  // The highest peak that came back over the next `seconds`.
  float PeakOver(double seconds) {
    peak_ = 0.0f;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return peak_;
  }

 private:
  int Process(jack_nframes_t n) {
    auto* out = static_cast<float*>(jack_port_get_buffer(tone_, n));
    for (jack_nframes_t i = 0; i < n; ++i, ++phase_)
      out[i] = 0.25f * static_cast<float>(std::sin(2 * M_PI * 220.0 * static_cast<double>(phase_) / 48000.0));
    float peak = peak_;
    for (jack_port_t* port : in_) {
      const auto* in = static_cast<const float*>(jack_port_get_buffer(port, n));
      for (jack_nframes_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(in[i]));
    }
    peak_ = peak;
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* tone_ = nullptr;
  jack_port_t* in_[2] = {};
  int64_t phase_ = 0;
  std::atomic<float> peak_{0.0f};
};

// The editor beside play: a drag of the Level knob in the real window changes the level of what play
// sends out, and Ctrl-C ends it with the dragged value in the saved state.
TEST(PlayEditXvfb, DraggingTheKnobChangesTheLiveSound) {
  if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("jackd"))
    GTEST_SKIP() << "Xvfb, xdotool or jackd is not installed";
  Child server({"Xvfb", "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"}, {}, false);
  ASSERT_TRUE(server.WaitFor("\n")) << "Xvfb did not start";
  const std::string display = ":" + server.text.substr(0, server.text.find('\n'));
  const std::string jackName = "orvo-e2e-" + std::to_string(getpid());
  // Its messages (an xrun on a busy machine, say) go nowhere, so that it never waits on a full pipe.
  Child jackd({"sh", "-c", "exec jackd -n " + jackName + " -d dummy -r 48000 -p 256 >/dev/null 2>&1"}, {},
              false);
  // Stopped with SIGTERM, after its clients: a killed server would stay in JACK's list of servers.
  struct StopGently {
    Child& child;
    ~StopGently() {
      if (child.pid <= 0) return;
      kill(child.pid, SIGTERM);
      waitpid(child.pid, nullptr, 0);
      child.pid = -1;
    }
  } stopJackd{jackd};
  ToneAndMeter meter(jackName);
  ASSERT_TRUE(meter.Running()) << "jackd did not come up";

  const fs::path state = fs::temp_directory_path() / ("orvo-play-" + std::to_string(getpid()) + ".state");
  Child host({std::string(ORVO_BIN_DIR) + "/orvo-host", "play", "--edit", "--set", "Level=25", "--set",
              "Analog Hiss=off", "--in", "orvo-e2e:tone", "--out", "orvo-e2e:in_1", "--out", "orvo-e2e:in_2",
              "--save-state", state.string()},
             {"DISPLAY=" + display, "JACK_DEFAULT_SERVER=" + jackName}, true);
  int litLamp = 0;
  for (int tries = 0; tries < 200 && litLamp < 100; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::vector<uint32_t> shown = Screenshot(display);
    if (!shown.empty()) litLamp = LampBrightness(shown);
  }
  if (litLamp < 100) host.WaitFor("\x01", 1.0);  // what it said, if it ended
  ASSERT_GE(litLamp, 100) << "the editor never showed a lit lamp: " << host.text
                          << (Screenshot(display).empty() ? "(and the test cannot reach the display either)"
                                                          : "");

  std::this_thread::sleep_for(std::chrono::seconds(1));  // the effect settles on the tone
  const float before = meter.PeakOver(0.5);
  // Level from 25 (position 0.5) to position 0.7, as in the edit test above.
  XDo(display,
      "mousemove 65 110 sleep 0.3 mousedown 1 mousemove 65 90 mousemove 65 70 mousemove 65 50 "
      "mousemove 65 30 mouseup 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const float after = meter.PeakOver(0.5);
  EXPECT_GT(before, 0.01f) << host.text;

  kill(host.pid, SIGINT);
  EXPECT_EQ(host.Wait(), 0) << host.text;
  EXPECT_NE(host.text.find("saved "), std::string::npos) << host.text;
  std::ifstream saved(state, std::ios::binary);
  const std::string document((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  const size_t at = document.find("\"Level\",\"value\":");
  ASSERT_NE(at, std::string::npos) << document;
  const double level = std::atof(document.c_str() + at + 16);
  EXPECT_NEAR(std::sqrt(level / 100.0), 0.7, 0.002) << document;
  // The output's power follows Level (render of the same tone says so): from 25 to the dragged value
  // the tone comes out 10 log10(level / 25) dB louder.
  EXPECT_NEAR(20 * std::log10(after / before), 10 * std::log10(level / 25), 0.3)
      << before << " then " << after;
  fs::remove(state);
}

TEST(EditXvfb, WithoutADisplayOneClearMessageAndStatusTwo) {
  Child host({std::string(ORVO_BIN_DIR) + "/orvo-host", "edit"}, {}, true);
  EXPECT_EQ(host.Wait(), 2);
  EXPECT_NE(host.text.find("DISPLAY is not set"), std::string::npos) << host.text;
  EXPECT_EQ(std::count(host.text.begin(), host.text.end(), '\n'), 1) << host.text;
}

}  // namespace
