#!/usr/bin/env bash
# Cross-builds TarvikOrvo for 64-bit Windows: the module DLL, orvo-host.exe and the test programs, which
# ctest runs under Wine. Usage: scripts/build-windows.sh [BUILD_DIR] [extra cmake -D options...]
# BUILD_DIR defaults to ./build-win. The libraries the module and the programs link that have no mingw
# packages are built from Debian's source packages by scripts/windows-deps.sh, once per recipe (see the
# cache below). With CI=true, warnings are errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-win}
[ $# -gt 0 ] && shift
mkdir -p "$build"
build=$(cd "$build" && pwd)
host=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  libz-mingw-w64-dev wine wine64 dpkg-dev googletest nlohmann-json3-dev cmake ninja-build pkg-config make ccache)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "build-windows: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The dependencies' prefix: kept outside the build tree, in a cache shared by every clone on the machine
# (ORVO_WIN_DEPS_CACHE, default /var/cache/tarvikorvo; empty for BUILD_DIR/sysroot), under a key that
# hashes the recipe, the toolchain and the packages it starts from, so that a changed recipe builds a new
# one. A lock keeps two builds from filling the same prefix at once.
key=$({
  cat "$root/scripts/windows-deps.sh" "$toolchain"
  $host-g++-posix -dumpfullversion
  dpkg-query -W -f='${Version}\n' libz-mingw-w64-dev googletest nlohmann-json3-dev
  . /etc/os-release && echo "$VERSION_CODENAME"
} | sha256sum | cut -c1-16)
cache=${ORVO_WIN_DEPS_CACHE-/var/cache/tarvikorvo}
sysroot=$build/sysroot
if [ -n "$cache" ] && mkdir -p "$cache" 2>/dev/null && [ -w "$cache" ]; then
  sysroot=$cache/win-sysroot-$key
  exec 9>"$sysroot.lock"
  flock 9
  # Prefixes of other recipes that no build has used for two weeks go.
  find "$cache" -maxdepth 1 -name 'win-sysroot-*' -mtime +14 -exec rm -rf {} + 2>/dev/null || true
fi
mkdir -p "$sysroot"
touch "$sysroot"
echo "build-windows: dependencies in $sysroot"
"$root/scripts/windows-deps.sh" "$sysroot" "$build/deps"
exec 9>&-

# The project's objects are cached too, by ccache: in CCACHE_DIR when it is set, else beside the prefixes.
# Paths are taken relative to the clone, so another clone of the same sources finds them.
if [ "$sysroot" != "$build/sysroot" ] && [ -z "${CCACHE_DIR:-}" ]; then
  export CCACHE_DIR=$cache/ccache-windows
fi
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVO_WIN_SYSROOT="$sysroot" \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DORVO_WERROR=$werror -DORVO_BENCH=OFF "$@" >/dev/null
cmake --build "$build" -j "$jobs"
