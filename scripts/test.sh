#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, checks the code format and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
CI=true "$root/scripts/build.sh" "$root/build"
"$root/scripts/check-format.sh"
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
