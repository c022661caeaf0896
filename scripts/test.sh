#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, checks the code format, runs a short fuzz of the
# PNG decoder and then every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
CI=true "$root/scripts/build.sh" "$root/build"
"$root/scripts/check-format.sh"

fuzz_log="$root/build/fuzz.log"
if "$root/scripts/fuzz.sh" "$root/build-fuzz" "${ORVO_FUZZ_SECONDS:-30}" >"$fuzz_log" 2>&1; then
  echo "fuzz: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$fuzz_log" | grep -o '[0-9]*$') PNG decodes, no fault"
else
  tail -n 40 "$fuzz_log"
  echo "fuzz: the PNG decoder failed (log: $fuzz_log)" >&2
  exit 1
fi

cd "$root/build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
