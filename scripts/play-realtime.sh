#!/usr/bin/env bash
# The play callback's time per period at 64 frames on a private dummy JACK server while the editor is
# dragged without pause and the state saved every second: xruns, allocations in the callback, median,
# 99.9th percentile and maximum. Usage: scripts/play-realtime.sh [BUILD_DIR] [SECONDS] (default build, 60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-60}
cmake --build "$build" --target play_jack_test >/dev/null
ORVO_PLAY_SECONDS=$seconds "$build/bin/play_jack_test" --gtest_filter='PlayJack.DraggingTheEditorNeverStallsTheCallback'
