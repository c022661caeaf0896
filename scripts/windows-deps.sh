#!/usr/bin/env bash
# Cross-builds the libraries the Windows build links and Debian has no mingw packages of (libpng, FreeType,
# pixman, cairo, libsndfile with FLAC and its Ogg codecs, GoogleTest), from Debian's source packages, into a prefix: SYSROOT. zlib comes
# from libz-mingw-w64-dev, nlohmann-json's headers from its Debian package. Each library is built once: a
# stamp in SYSROOT/.built marks it done. Sources and build trees go to WORK.
# Usage: scripts/windows-deps.sh SYSROOT WORK (scripts/build-windows.sh calls it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sysroot=$1
deps=$2
host=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)

# A private apt configuration for source packages: the machine's own package sources with their source
# entries switched on, and lists of its own, so that nothing under /etc/apt changes.
apt_dir=$deps/apt
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives")
prepare_apt() {
  [ -f "$apt_dir/ready" ] && return
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/archives/partial"
  : >"$apt_dir/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$apt_dir/sources.list"
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  apt-get "${apt_opts[@]}" update -q >/dev/null
  touch "$apt_dir/ready"
}

# fetch PACKAGE [apt-get source options...]: unpacks the source package's upstream tree in deps/PACKAGE
# and prints its path.
fetch() {
  local name=$1
  shift
  local dir=$deps/src/$name
  if [ ! -d "$dir" ]; then
    prepare_apt
    mkdir -p "$deps/src/$name.dl"
    # The release's own version: a later security update's files need not be on every mirror.
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    (cd "$deps/src/$name.dl" &&
      apt-get "${apt_opts[@]}" source -q --download-only "$@" "$name/$codename" >/dev/null 2>&1)
    local tarball
    tarball=$(ls "$deps/src/$name.dl"/*.orig.tar.* | grep -v '\.asc$' | head -n 1)
    mkdir -p "$dir"
    tar -xf "$tarball" -C "$dir" --strip-components=1
  fi
  echo "$dir"
}

# Each library's build output goes to its log, shown only when the build fails.
logged() {  # logged LOG command...
  local log=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "windows-deps: failed; the whole output is in $log" >&2
    exit 1
  fi
}

cmake_dep() {  # cmake_dep SOURCE BUILD options...: a static library into the sysroot
  local src=$1 out=$2
  shift 2
  logged "$out.log" cmake -S "$src" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DORVO_WIN_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sysroot" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  logged "$out.log" cmake --build "$out" -j "$jobs"
  logged "$out.log" cmake --install "$out"
}

autotools_dep() {  # [subdir=DIR] autotools_dep SOURCE BUILD configure-options...: builds DIR only (default all)
  local src=$1 out=$2
  shift 2
  mkdir -p "$out"
  (cd "$out" && logged "$out.log" env PKG_CONFIG_LIBDIR="$sysroot/lib/pkgconfig" CPPFLAGS="-I$sysroot/include" \
    LDFLAGS="-L$sysroot/lib" CC=$host-gcc-posix CXX=$host-g++-posix \
    "$src/configure" --host=$host --prefix="$sysroot" --enable-static --disable-shared "$@" &&
    logged "$out.log" make -C "${subdir:-.}" -j "$jobs" && logged "$out.log" make -C "${subdir:-.}" install)
}

step() {  # step NAME: true when NAME still has to be built
  [ ! -f "$sysroot/.built/$1" ] && echo "windows-deps: building $1" >&2
}
done_step() { touch "$sysroot/.built/$1"; }

mkdir -p "$sysroot/lib/pkgconfig" "$sysroot/.built" "$deps/src" "$deps/build"
# zlib from libz-mingw-w64-dev: its static archive and headers are copied into the sysroot, where the
# libraries' "-lz" finds the archive (the compiler's own folder also holds an import library for a DLL).
zlib_a=$sysroot/lib/libz.a
if [ ! -f "$sysroot/lib/pkgconfig/zlib.pc" ]; then
  mkdir -p "$sysroot/include"
  cp /usr/$host/lib/libz.a "$zlib_a"
  cp /usr/$host/include/zlib.h /usr/$host/include/zconf.h "$sysroot/include/"
  printf 'prefix=%s\nName: zlib\nDescription: zlib\nVersion: 1.2\nLibs: -L%s/lib -lz\nCflags: -I%s/include\n' \
    "$sysroot" "$sysroot" "$sysroot" >"$sysroot/lib/pkgconfig/zlib.pc"
fi

if step libpng; then
  src=$(fetch libpng1.6)
  cmake_dep "$src" "$deps/build/libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$zlib_a" -DZLIB_INCLUDE_DIR="$sysroot/include"
  done_step libpng
fi
if step freetype; then
  src=$(fetch freetype)
  # With the system's zlib: its own copy would clash with the one libpng links.
  cmake_dep "$src" "$deps/build/freetype" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$zlib_a" -DZLIB_INCLUDE_DIR="$sysroot/include"
  done_step freetype
fi
if step pixman; then
  src=$(fetch pixman --tar-only)
  # The library and its pkg-config file; its tests and demos are not needed here.
  subdir=pixman autotools_dep "$src" "$deps/build/pixman" --disable-gtk --disable-libpng --disable-openmp
  logged "$deps/build/pixman.log" make -C "$deps/build/pixman" install-pkgconfigDATA
  done_step pixman
fi
if step cairo; then
  src=$(fetch cairo)
  # The library alone: its tests and tools are not needed here.
  subdir=src autotools_dep "$src" "$deps/build/cairo" --enable-win32 --enable-win32-font --enable-ft --disable-fc \
    --enable-png --disable-xlib --disable-xcb --disable-xlib-xrender --disable-gobject --disable-interpreter \
    --disable-trace --disable-full-testing --disable-svg --disable-ps --disable-pdf --disable-script \
    --disable-valgrind --disable-egl --disable-glx --disable-wgl --disable-quartz \
    CFLAGS="-O2 -DCAIRO_WIN32_STATIC_BUILD" LIBS="-lgdi32 -lmsimg32"
  # cairo's own flags turn on the checked string functions, which live in the compiler's libssp.
  # Its headers declare the functions as DLL imports unless told that the library is linked statically.
  sed -i -e '/^Libs.private:/ s/$/ -lssp/' -e '/^Cflags:/ s/$/ -DCAIRO_WIN32_STATIC_BUILD/' \
    "$sysroot/lib/pkgconfig/cairo.pc"
  done_step cairo
fi
# libsndfile's FLAC support comes with its Ogg codecs or not at all: Ogg, FLAC, Vorbis and Opus first.
if step libogg; then
  cmake_dep "$(fetch libogg)" "$deps/build/libogg" -DBUILD_TESTING=OFF -DINSTALL_DOCS=OFF
  done_step libogg
fi
if step flac; then
  cmake_dep "$(fetch flac)" "$deps/build/flac" -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON
  done_step flac
fi
if step libvorbis; then
  cmake_dep "$(fetch libvorbis)" "$deps/build/libvorbis" -DBUILD_TESTING=OFF
  done_step libvorbis
fi
if step opus; then
  # The release's source lacks files its CMake build needs; its configure script is complete.
  autotools_dep "$(fetch opus)" "$deps/build/opus" --disable-doc --disable-extra-programs
  # Its configure turns on the checked string functions, which live in the compiler's libssp.
  sed -i '/^Libs.private:/ s/$/ -lssp/' "$sysroot/lib/pkgconfig/opus.pc"
  done_step opus
fi
if step libsndfile; then
  src=$(fetch libsndfile)
  # FLAC's headers declare its functions as DLL imports unless told that the library is linked statically.
  cmake_dep "$src" "$deps/build/libsndfile" -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF -DCMAKE_C_FLAGS=-DFLAC__NO_DLL
  done_step libsndfile
fi
if [ ! -d "$sysroot/include/nlohmann" ]; then  # header-only: the Debian package's headers as they are
  mkdir -p "$sysroot/include" "$sysroot/share/cmake"
  cp -r /usr/include/nlohmann "$sysroot/include/"
  cp -r /usr/share/cmake/nlohmann_json "$sysroot/share/cmake/"
fi
if step googletest; then
  cmake_dep /usr/src/googletest "$deps/build/googletest" -Dgtest_disable_pthreads=OFF
  done_step googletest
fi
