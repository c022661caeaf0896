#!/usr/bin/env bash
# Builds the PNG decoder's fuzz target with clang and runs it on a copy of the committed seed corpus.
# Usage: scripts/fuzz.sh [BUILD_DIR] [SECONDS]   (defaults: build-fuzz, 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${2:-60}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DORVO_FUZZ=ON -DORVO_BENCH=OFF >/dev/null
cmake --build "$build" --target png_decode_fuzz -j 2
corpus="$build/corpus-run"
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$root"/fuzz/corpus/* "$corpus"/
# libpng's default handlers print every decode error, so the target's stderr is closed (libFuzzer still
# reports); a small quarantine keeps ASan's memory bounded over millions of short decodes.
ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=8} "$build/bin/png_decode_fuzz" -max_total_time="$seconds" -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$build/" \
  -dict="$root/fuzz/png.dict" "$corpus"
