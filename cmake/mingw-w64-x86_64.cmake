# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (the -posix ones: their C++ library has
# std::thread and std::mutex). Libraries are looked up only in ORVO_WIN_SYSROOT and the compiler's own tree;
# programs run under Wine, so ctest can run the cross-built tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")

set(ORVO_WIN_SYSROOT "" CACHE PATH "Prefix holding the cross-built libraries")
set(CMAKE_FIND_ROOT_PATH ${ORVO_WIN_SYSROOT} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Prefer static archives: nothing but system DLLs is to be shipped next to the programs.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a)

if(ORVO_WIN_SYSROOT)
  set(ENV{PKG_CONFIG_LIBDIR} ${ORVO_WIN_SYSROOT}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
  set(PKG_CONFIG_EXECUTABLE pkg-config CACHE FILEPATH "")
  set(PKG_CONFIG_ARGN --static CACHE STRING "")
endif()

find_program(ORVO_WINE NAMES wine wine64)
if(ORVO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVO_WINE})
endif()

# Every program and the module carry the C++ runtime, libgcc and the threads library: nothing but system
# DLLs is needed next to them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
