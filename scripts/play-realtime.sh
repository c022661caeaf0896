#!/usr/bin/env bash
# The play callback's cost per period at 64 frames on a private dummy JACK server while the editor is
# dragged without pause and the state saved every second: wall and CPU time (median, 99.9th percentile,
# maximum), context switches and page faults in the callback, allocations, xruns, and jack_metro on the
# same server (in its place, then alone) as the machine's baseline; then how late the machine wakes a
# real-time thread that does nothing else. Strict: no xrun and a wall and CPU time under a quarter of the
# period are required.
# Usage: scripts/play-realtime.sh [BUILD_DIR] [SECONDS] (default build, 60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-60}
cmake --build "$build" --target play_jack_test wakeup_probe >/dev/null
status=0
ORVO_PLAY_SECONDS=$seconds ORVO_PLAY_STRICT=1 "$build/bin/play_jack_test" \
  --gtest_filter='PlayJack.DraggingTheEditorNeverStallsTheCallback' || status=$?
"$build/bin/wakeup_probe" "$seconds"
exit $status
