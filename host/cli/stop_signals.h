// Ctrl-C, termination and a closed terminal end an interactive command (edit, play) cleanly, with its
// state saved, instead of killing it: while a StopSignals lives, those signals only raise a flag that the
// command's loop reads. The previous handlers come back when it goes. One guard at a time.
#pragma once

#include <csignal>

namespace orvo_cli {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // True once one of the signals has arrived since the guard was made.
  static bool Requested();

 private:
#ifdef SIGHUP  // Windows has no terminal hang-up signal
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
#else
  static constexpr int kSignals[] = {SIGINT, SIGTERM};
#endif
  static constexpr int kCount = sizeof(kSignals) / sizeof(kSignals[0]);
  void (*previous_[kCount])(int);
};

}  // namespace orvo_cli
