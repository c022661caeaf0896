/*
 * Runs jackd with the dummy backend as a forked child and polls it every 20 ms with a probe client
 * until it takes clients, the child exits, or 10 s pass. The child exits with 127 only when execlp
 * fails, which lets the parent tell a missing jackd from one that stopped. Stop sends SIGTERM and
 * reaps the child; setting pid_ to -1 after that keeps the destructor and the timeout path from
 * signalling twice.
 */
#include "host/cli/play_dummy_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "host/cli/cli_error.h"

namespace OrvoCli {

namespace {

// Discards libjack's messages, so a probe that fails every 20 ms while the server starts prints
// nothing.
void Quiet(const char*) {}

// True once a client can open on the server.
bool Answers(const std::string& name) {
  jack_set_error_function(Quiet);
  jack_set_info_function(Quiet);
  jack_status_t status{};
  // JackNoStartServer stops the probe from launching a server of its own; JackServerName makes it
  // ask for this child's server by name.
  const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
  jack_client_t* probe = jack_client_open("orvo-probe", options, &status, name.c_str());
  if (!probe) return false;
  jack_client_close(probe);
  return true;
}

}  // namespace

DummyJackServer::DummyJackServer(std::string name, int rate, int period) : name_(std::move(name)) {
  const std::string rateText = std::to_string(rate), periodText = std::to_string(period);
  pid_ = fork();
  if (pid_ < 0) throw ProcessingError("cannot start jackd: fork failed");
  // In the child, the standard streams go to /dev/null so that jackd's output never mixes with the
  // command's.
  if (pid_ == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // Real-time, and at a priority above the kernel's interrupt threads (50) and above any other server
    // left at jackd's default (10): its clients' process threads run 5 below it, at 65.
    execlp("jackd", "jackd", "-R", "-P", "70", "-n", name_.c_str(), "-d", "dummy", "-r", rateText.c_str(),
           "-p", periodText.c_str(), static_cast<char*>(nullptr));
    // _exit rather than exit, so the child runs none of the parent's atexit handlers and flushes
    // none of its copied stdio buffers; the parent reads 127 as "not installed".
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Answers(name_)) {
    int status = 0;
    // WNOHANG reaps without waiting; a match means the child has already exited, so pid_ is
    // cleared before throwing and Stop leaves the reaped pid alone.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw ProcessingError(WIFEXITED(status) && WEXITSTATUS(status) == 127
                                ? "cannot start jackd: it is not installed (Debian: apt install jackd2)"
                                : "jackd with the dummy backend stopped as it started");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      Stop();
      throw ProcessingError("jackd with the dummy backend did not come up within 10 s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

DummyJackServer::~DummyJackServer() { Stop(); }

void DummyJackServer::Stop() {
  // Already stopped, reaped or never started.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace OrvoCli
