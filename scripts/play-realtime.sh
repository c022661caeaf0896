#!/usr/bin/env bash
# The play callback's cost per period at 64 frames on a private dummy JACK server while the editor is
# dragged without pause and the state saved every second: wall and CPU time (median, 99.9th percentile,
# maximum), context switches in the callback, allocations, xruns, and jack_metro alone on the same server
# as the machine's baseline. Strict: no xrun and a wall time under a quarter of the period are required.
# Usage: scripts/play-realtime.sh [BUILD_DIR] [SECONDS] (default build, 60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-60}
cmake --build "$build" --target play_jack_test >/dev/null
ORVO_PLAY_SECONDS=$seconds ORVO_PLAY_STRICT=1 "$build/bin/play_jack_test" \
  --gtest_filter='PlayJack.DraggingTheEditorNeverStallsTheCallback'
