// How late this machine wakes a real-time thread: a SCHED_FIFO thread (priority 65, as a JACK client's
// process thread under a server at 70) sleeps to the next tick of 1333 us (64 frames at 48 kHz) again and
// again, and the lateness of each wake-up is counted. What a JACK client can do is bounded by this, and so
// is any client's share of the server's xruns. Usage: wakeup_probe [SECONDS] (default 20).
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "host/cli/play_callback_times.h"

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
  constexpr int64_t kPeriodNs = 1333333;
  const sched_param priority{65};
  const bool realtime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0;
  const bool locked = mlockall(MCL_CURRENT) == 0;
  OrvoCli::CallbackTimes lateness;
  int64_t overQuarter = 0, overPeriod = 0;
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  const auto ticks = static_cast<int64_t>(seconds * 1e9 / kPeriodNs);
  for (int64_t i = 0; i < ticks; ++i) {
    next.tv_nsec += kPeriodNs;
    if (next.tv_nsec >= 1000000000) {
      next.tv_nsec -= 1000000000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t late = (now.tv_sec - next.tv_sec) * 1000000000 + (now.tv_nsec - next.tv_nsec);
    lateness.Add(late);
    overQuarter += late > kPeriodNs / 4;
    overPeriod += late > kPeriodNs;
  }
  std::printf(
      "wake-up probe, %.0f s of 1333 us ticks (%s, memory %s): late by median %lld us, 99.9%% %lld us, max "
      "%.1f us; %lld wake-ups later than a quarter period, %lld later than a period\n",
      seconds, realtime ? "SCHED_FIFO 65" : "not real-time", locked ? "locked" : "not locked",
      static_cast<long long>(lateness.PercentileMicroseconds(0.5)),
      static_cast<long long>(lateness.PercentileMicroseconds(0.999)), lateness.MaxNanoseconds() / 1000.0,
      static_cast<long long>(overQuarter), static_cast<long long>(overPeriod));
  return 0;
}
