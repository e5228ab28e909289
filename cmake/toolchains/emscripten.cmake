# WebAssembly with Debian's emscripten, on top of the toolchain file it ships.
#   cmake -B build-browser -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/emscripten.cmake
# emcc runs parts of itself under Node.js and needs Debian's acorn there:
# NODE_PATH=/usr/share/nodejs must be set where it runs, which this file sees
# to for the configure step and for every compile and link. Libraries built for WebAssembly are looked for under
# GREETCARD_DEPS_PREFIX (scripts/cross_deps.sh browser fills it).
set(ENV{NODE_PATH} /usr/share/nodejs)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
foreach(_step C_COMPILER CXX_COMPILER C_LINKER CXX_LINKER)
  set(CMAKE_${_step}_LAUNCHER env NODE_PATH=/usr/share/nodejs)
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/deps_prefix.cmake)
list(APPEND CMAKE_FIND_ROOT_PATH ${GREETCARD_DEPS_PREFIX})

# A card's buffers outgrow the 16 MB a module starts with.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-sALLOW_MEMORY_GROWTH=1")

# Programs built here run under Node.js. This emscripten loads its .wasm with
# fetch() wherever fetch exists, and Node.js 18 and later have one that takes
# no file paths: without it the loader reads the file instead.
find_program(GREETCARD_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GREETCARD_NODE} --no-experimental-fetch)
