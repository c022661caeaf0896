// play: the effect live on a JACK server, with a status line on a terminal, the editor beside it on
// request (the `edit` command's window), and the state saved however it ends.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "desktop/x11_top_window.h"
#include "host/cli/cli_error.h"
#include "host/cli/commands.h"
#include "host/cli/play_dummy_server.h"
#include "host/cli/play_jack_client.h"
#include "host/cli/play_prepare.h"
#include "host/cli/signal_stats.h"
#include "host/cli/staged_output.h"
#include "host/cli/stop_signals.h"
#include "host/editor_view.h"

namespace orvo_cli {

namespace {

constexpr int kLoopMs = 8;           // between two pumps of the editor: a drag stays smooth
constexpr int kStatusEveryMs = 500;  // the status line's refresh

// The module writes a line to standard output for every block it renders. Live, that is hundreds of
// lines a second from the audio thread, so standard output points at /dev/null while the module is
// loaded, and the host library is asked to capture nothing (a capture would allocate in the callback).
class ModuleLinesSilenced {
 public:
  ModuleLinesSilenced() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      close(null);
    }
  }
  ~ModuleLinesSilenced() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
    }
  }
  ModuleLinesSilenced(const ModuleLinesSilenced&) = delete;
  ModuleLinesSilenced& operator=(const ModuleLinesSilenced&) = delete;

 private:
  int saved_ = -1;
};

std::string PeakText(float linear) { return linear > 0.0f ? FormatDbfs(linear) : "-inf dBFS"; }

// "48000 Hz  64 frames (1.33 ms)  load   3.1%  in  -12.0 dBFS  out   -3.4 dBFS  xruns 0"
std::string StatusText(PlayJackClient& client) {
  const int rate = client.ServerRate(), period = client.ServerPeriod();
  char text[200];
  std::snprintf(text, sizeof text, "%d Hz  %d frames (%.2f ms)  load %5.1f%%  in %s  out %s  xruns %d", rate,
                period, rate > 0 ? 1000.0 * period / rate : 0.0, 100.0 * client.TakeLoad(),
                PeakText(client.TakeInputPeak()).c_str(), PeakText(client.TakeOutputPeak()).c_str(),
                client.Xruns());
  return text;
}

// The editor in the `edit` command's window, on this (the interface) thread.
// Stops the callback before the effect it renders through is destroyed, on every way out.
struct DeactivateOnExit {
  PlayJackClient& client;
  ~DeactivateOnExit() { client.Deactivate(); }
};

struct EditorWindow {
  explicit EditorWindow(orvo_host::EffectInstance& effect)
      : view(effect), window("", "TarvikOrvo", view.Width(), view.Height()) {
    view.OpenInX11Window(window.Id(), window.DisplayName());
  }
  orvo_host::EditorView view;
  orvo_desktop::X11TopWindow window;
};

// Lines on standard input while it plays, read without waiting: each NAME=VALUE sets a parameter as --set
// does. Standard input at its end (or /dev/null) is simply not read again.
class SettingLines {
 public:
  std::vector<std::string> Take() {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    while (open_ && poll(&ready, 1, 0) > 0) {
      char bytes[256];
      const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
      if (n <= 0) open_ = false;
      if (n > 0) pending_.append(bytes, static_cast<size_t>(n));
    }
    std::vector<std::string> lines;
    for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
      if (end > 0) lines.push_back(pending_.substr(0, end));
    return lines;
  }

 private:
  bool open_ = true;
  std::string pending_;
};

// Sets one parameter from a line; on the interface thread, like an editor gesture. A bad line is reported
// and playing goes on.
void ApplyLine(orvo_host::EffectInstance& effect, const std::string& text, std::ostream& err, bool terminal) {
  const size_t eq = text.find('=');
  std::string message;
  if (eq == std::string::npos || eq == 0) {
    message = "'" + text + "' is not NAME=VALUE (for example Sustain=80)";
  } else {
    try {
      effect.SetParameter(text.substr(0, eq), text.substr(eq + 1));
      message = "set " + text;
    } catch (const orvo_host::HostError& e) {
      message = text + ": " + e.what();
    }
  }
  err << (terminal ? "\r\033[K" : "") << "orvo-host: " << message << "\n" << std::flush;
}

}  // namespace

void RunPlay(const CommandLine& line, const CliEnvironment& env, std::ostream& out, std::ostream& err) {
  std::unique_ptr<StagedOutput> stateOutput;
  if (!line.saveStatePath.empty()) stateOutput = std::make_unique<StagedOutput>(line.saveStatePath);
  StopSignals signals;  // from the start, so that an early Ctrl-C still ends cleanly with the state saved
  std::optional<DummyJackServer> server;
  if (line.dummyServer) server.emplace("orvo-host-" + std::to_string(getpid()), 48000, 256);

  const int inputs = line.mono ? 1 : 2;
  PlayJackClient client(server ? server->Name() : std::string(), inputs);
  std::string applied;
  std::unique_ptr<orvo_host::Module> module;
  std::unique_ptr<orvo_host::EffectInstance> effect;
  DeactivateOnExit deactivate{client};
  std::optional<EditorWindow> editor;
  const auto start = std::chrono::steady_clock::now();
  const char* lost = nullptr;  // what went away, when the end was not asked for
  bool memoryLocked = false;
  {
    ModuleLinesSilenced silenced;
    CommandLine verbose = line;
    verbose.verbose = true;
    module = OpenModule(verbose, env);
    effect = CreateEffect(*module, inputs, client.ServerRate());
    applied = ApplySettings(*effect, line);
    client.Prepare(*effect);
    client.Activate();
    if (!line.noConnect) {
      client.ConnectInputs(line.inPorts);
      client.ConnectOutputs(line.outPorts);
    }
    try {
      if (line.edit) editor.emplace(*effect);
    } catch (const orvo_host::HostError& e) {
      throw ProcessingError(std::string("cannot show the editor: ") + e.what());
    }
    // Everything the callback touches is in place: from here no period waits for a page.
    memoryLocked = client.LockMemory();

    auto nextStatus = std::chrono::steady_clock::now();
    SettingLines settingLines;
    while (!StopSignals::Requested() && !(editor && editor->window.CloseRequested())) {
      if (client.ServerGone()) {
        lost = "the JACK server";
        break;
      }
      if (client.NeedsPrepare()) {
        // A new rate brings a new instance; the editor moves over to it before the old one goes.
        if (auto fresh = PrepareForServer(client, *module, inputs, *effect)) {
          editor.reset();
          effect = std::move(fresh);
          if (line.edit) editor.emplace(*effect);
        }
      }
      for (const std::string& text : settingLines.Take()) ApplyLine(*effect, text, err, env.stderrIsTerminal);
      if (editor && editor->view.Pump() == -2) {
        lost = "the X display";
        break;
      }
      const auto now = std::chrono::steady_clock::now();
      if (env.stderrIsTerminal && now >= nextStatus) {
        err << "\r" << StatusText(client) << "\033[K" << std::flush;
        nextStatus = now + std::chrono::milliseconds(kStatusEveryMs);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kLoopMs));
    }
    if (env.stderrIsTerminal) err << "\r\033[K" << std::flush;
    client.Deactivate();
    editor.reset();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::vector<uint8_t> state;
  if (stateOutput) {
    state = SavedState(*effect);
    stateOutput->WriteBytes(std::string_view(reinterpret_cast<const char*>(state.data()), state.size()));
    stateOutput->Commit();
  }
  if (lost) {
    char text[200];
    std::snprintf(text, sizeof text, "%s went away after %.1f s%s%s", lost, seconds,
                  stateOutput ? "; state saved to " : "", stateOutput ? line.saveStatePath.c_str() : "");
    throw ProcessingError(text);
  }

  if (!applied.empty()) out << "settings: " << applied << "\n";
  const CallbackTimes& times = client.Costs().Wall();
  char summary[360];
  std::snprintf(summary, sizeof summary,
                "played %.1f s as %s at %d Hz, %d frames a period; %d xrun%s; highest load %.1f%% (callback "
                "median %lld us, 99.9%% %lld us, max %.0f us)%s\n",
                seconds, client.Name().c_str(), client.ServerRate(), client.ServerPeriod(), client.Xruns(),
                client.Xruns() == 1 ? "" : "s", 100.0 * client.HighestLoad(),
                static_cast<long long>(times.PercentileMicroseconds(0.5)),
                static_cast<long long>(times.PercentileMicroseconds(0.999)), times.MaxNanoseconds() / 1000.0,
                memoryLocked ? "" : "; memory not locked");
  out << summary;
  if (stateOutput) out << "saved " << state.size() << " bytes of state to " << line.saveStatePath << "\n";
}

}  // namespace orvo_cli
