#pragma once
// A private JACK server with the dummy backend (no sound card), run as a child process for as long as
// this object lives: `play --server dummy` and the tests use it. Its name is its own, so it never
// meets the user's server.

#include <sys/types.h>

#include <string>

namespace OrvoCli {

class DummyJackServer {
 public:
  // Starts `jackd -R -P 70 -n NAME -d dummy -r RATE -p PERIOD` and waits until it takes clients; a
  // ProcessingError when jackd is missing or does not come up.
  DummyJackServer(std::string name, int rate, int period);
  ~DummyJackServer();  // stops the server (SIGTERM) and waits for it
  DummyJackServer(const DummyJackServer&) = delete;
  DummyJackServer& operator=(const DummyJackServer&) = delete;

  const std::string& Name() const { return name_; }
  pid_t Pid() const { return pid_; }

 private:
  void Stop();

  std::string name_;
  pid_t pid_ = -1;
};

}  // namespace OrvoCli
