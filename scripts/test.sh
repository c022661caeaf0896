#!/usr/bin/env bash
# Sets everything up, builds with warnings as errors, checks the code format and that every include keeps
# to the layers of cmake/layers.txt, fuzzes every fuzz target briefly, runs every test, then the whole suite
# again under ASan+UBSan and the concurrency tests under TSan, each in a build directory of its own, and last
# the Windows build (cross-compiled with mingw-w64) with its tests under Wine. Prints how long each stage
# took.
# ORVO_FUZZ_SECONDS sets the time per fuzz target (default 20).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
started=$SECONDS
stage_start=$SECONDS
stage() {
  echo "test.sh: $1 took $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}

"$root/scripts/setup.sh"
CI=true "$root/scripts/build.sh" "$root/build"
"$root/scripts/check-format.sh"
"$root/scripts/check-layers.sh"
stage "setup, build, format and layer checks"

"$root/scripts/fuzz.sh" "$root/build-fuzz" "${ORVO_FUZZ_SECONDS:-20}"
stage "fuzzing"

(cd "$root/build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
stage "the test suite"

# The whole suite under ASan+UBSan. Benchmarks are left out: they prove speed, not memory safety.
CI=true "$root/scripts/build.sh" "$root/build-asan" -DORVO_SANITIZE=ON -DORVO_BENCH=OFF
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$(nproc)" --timeout 900)
stage "the test suite under ASan+UBSan"

# Where threads meet: the lock and one-time initialisation, the factory, rendering against host updates,
# editor gestures and chunk requests, host values against editor redraws, the LV2 interface opened and
# closed beside a running plug-in, and the engine's real-time path.
tsan_tests=(platform_kernel_test framework_test plugin_test aax_threads_test engine_realtime_test editor_test lv2_ui_test)
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DORVO_WERROR=$werror -DORVO_TSAN=ON -DORVO_BENCH=OFF >/dev/null
cmake --build "$root/build-tsan" -j "$(nproc)" --target "${tsan_tests[@]}"
for t in "${tsan_tests[@]}"; do
  (cd "$root/build-tsan" && TSAN_OPTIONS=halt_on_error=1 "./bin/$t" --gtest_brief=1)
done
stage "the concurrency tests under TSan"

# The module and orvo-host.exe for 64-bit Windows, their tests under Wine (started first, with its own
# display), the DLL's exports and imports, and the renders, snapshot and editor against the Linux build's.
"$root/scripts/test-windows.sh" "$root/build" "$root/build-win"
stage "the Windows build and its tests under Wine"
echo "test.sh: everything passed in $((SECONDS - started)) s"
