// A one-line progress bar for long renders, redrawn in place on a terminal. It writes nothing when
// disabled, so callers need not test whether stderr is a terminal themselves.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace orvo_cli {

class ProgressBar {
 public:
  // Enabled only when `enabled` (stderr is a terminal) and the work is longer than kMinSeconds of audio.
  ProgressBar(std::ostream& out, bool enabled, int64_t totalFrames, double audioSeconds);
  ~ProgressBar();

  void Update(int64_t doneFrames);
  // Clears the bar's line, so the summary starts on a clean line.
  void Finish();

  static constexpr double kMinSeconds = 2.0;

 private:
  std::ostream& out;
  bool active;
  int64_t total;
  int lastPercent = -1;
};

// The bar's text for a fraction done, e.g. "[#####.....]  50%", width counts the cells.
std::string ProgressText(double fraction, int width);

}  // namespace orvo_cli
