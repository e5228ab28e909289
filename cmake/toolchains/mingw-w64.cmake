# Windows (x86-64) with Debian's MinGW-w64 compilers, in their POSIX-threads
# flavour: std::thread and std::mutex need it (the win32 flavour has neither).
#   cmake -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake
# Libraries built for Windows are looked for under GREETCARD_DEPS_PREFIX
# (scripts/cross_deps.sh windows fills it), never among the system's own.
# Programs run under Wine (Debian wine64) where a build runs them: tests,
# and the cross-compiling emulator of each target.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${_triple}-gcc-ranlib-posix CACHE FILEPATH "Archive indexer")

include(${CMAKE_CURRENT_LIST_DIR}/deps_prefix.cmake)
set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${GREETCARD_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that runs on a bare Windows: the compiler's runtime (libgcc,
# libstdc++, winpthread) is linked in rather than shipped as DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# A console program needs no display: Wine runs it headless, in a prefix of
# the build's own so that no one's home folder is touched.
find_program(GREETCARD_WINE NAMES wine wine-stable wine64 PATHS /usr/lib/wine)
set(GREETCARD_WINEPREFIX "${CMAKE_BINARY_DIR}/wine" CACHE PATH "Wine prefix the build's programs run in")
if(GREETCARD_WINE)
  # Without the .NET and browser components, whose installers would wait for
  # a display when a run has to make the prefix first.
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${GREETCARD_WINEPREFIX} WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml= ${GREETCARD_WINE})
endif()
