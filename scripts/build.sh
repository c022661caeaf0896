#!/usr/bin/env bash
# Configures and builds TarvikOrvo. Usage: scripts/build.sh [BUILD_DIR] [extra cmake -D options...]
# BUILD_DIR defaults to ./build. With CI=true, warnings are errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S "$root" -B "$build" -G Ninja -DORVO_WERROR=$werror "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
