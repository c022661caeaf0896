#!/usr/bin/env bash
# Builds the fuzz targets with clang (every library instrumented, ASan+UBSan) and runs each on a copy of
# its committed seed corpus, printing one line per target: executions, corpus size, fault or none.
# Usage: scripts/fuzz.sh [BUILD_DIR] [SECONDS_EACH] [TARGET...]   (defaults: build-fuzz, 60, every target)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${2:-60}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(png_decode_fuzz state_restore_fuzz state_document_fuzz load_chunk_fuzz state_file_fuzz)

corpus_of() {
  case $1 in
    png_decode_fuzz) echo png ;;
    state_document_fuzz) echo document ;;
    *) echo state ;;
  esac
}
dict_of() {
  case $1 in
    png_decode_fuzz) echo png.dict ;;
    *) echo json.dict ;;
  esac
}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DORVO_FUZZ=ON -DORVO_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" -j 2 >/dev/null

status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus-$target"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp "$root/fuzz/corpus/$(corpus_of "$target")"/* "$corpus"/
  log="$build/$target.log"
  # The targets' own output is closed (libpng prints every decode error, the module its block line);
  # libFuzzer still reports. A small quarantine keeps ASan's memory bounded over millions of short runs.
  if ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=8} "$build/bin/$target" -max_total_time="$seconds" \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$build/$target-" \
    -dict="$root/fuzz/$(dict_of "$target")" "$corpus" >"$log" 2>&1; then
    runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    echo "fuzz: $target: $runs executions in ${seconds} s, corpus $(find "$corpus" -type f | wc -l) inputs, no fault"
  else
    tail -n 40 "$log"
    echo "fuzz: $target found a fault (log: $log, input: $build/$target-*)" >&2
    status=1
  fi
done
exit $status
