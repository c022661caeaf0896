/*
 * Draws a text progress bar on one terminal line. Update turns frames done into a percentage and
 * redraws only when that percentage changes. Finish erases the line once, and the destructor calls
 * Finish so the line is cleared however the render ends.
 */
#include "host/cli/progress_bar.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace orvo_cli {

namespace {
constexpr int kBarCells = 40;
}

ProgressBar::ProgressBar(std::ostream& out, bool enabled, int64_t totalFrames, double audioSeconds)
    : out(out), active(enabled && audioSeconds > kMinSeconds && totalFrames > 0), total(totalFrames) {}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Update(int64_t doneFrames) {
  if (!active) return;
  // total is above zero whenever active is true, so this division is defined; for example, 1500 of
  // 6000 frames gives 0.25, drawn as 25%.
  const double fraction = static_cast<double>(doneFrames) / static_cast<double>(total);
  const int percent = static_cast<int>(fraction * 100.0);
  if (percent == lastPercent) return;  // redraw at most a hundred times
  lastPercent = percent;
  out << "\rrendering " << ProgressText(fraction, kBarCells) << std::flush;
}

void ProgressBar::Finish() {
  if (!active) return;
  active = false;
  out << "\r\033[K" << std::flush;  // back to the start of the line, erase it
}

std::string ProgressText(double fraction, int width) {
  fraction = std::clamp(fraction, 0.0, 1.0);
  const int filled = static_cast<int>(fraction * width);
  char percent[8];
  std::snprintf(percent, sizeof percent, "%4d%%", static_cast<int>(fraction * 100.0));
  return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]" + percent;
}

}  // namespace orvo_cli
