#!/usr/bin/env bash
# The project's one entry point on a Debian 12 machine:
#   scripts/dev.sh run     install what is missing, build, start the program
#   scripts/dev.sh test    install what is missing, build, run every test
#   scripts/dev.sh bench   install what is missing, build, run the benchmarks
#   scripts/dev.sh build   install what is missing, build
#   scripts/dev.sh package install what is missing, build, make greetcard_VERSION_ARCH.deb here
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
          fonts-dejavu-core xvfb xauth
          libwebp-dev pkg-config     # animated WebP cards (encoder, and the demuxer in the tests)
          zlib1g-dev                     # reading the packed text notes of PNG cards
          libxcb1-dev                    # the desktop program: notices its window destroyed from outside
          xdotool                        # desktop tests: destroy the window from outside, under Xvfb
          poppler-utils                  # desktop tests: render and take apart a printed PDF page
          desktop-file-utils groff-base  # the install tests: entry validator, man formatter
          time                           # bench/whole_process.sh: peak memory
          dpkg-dev file                  # the Debian package: cpack finds the programs and their libraries
          lintian)                       # the package tests: Debian's package checker

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

build() {
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build
}

case "${1:-}" in
run)
    install_missing
    build
    if [ -x build/src/greetcard ]; then
        exec build/src/greetcard
    fi
    echo "The desktop program is not built yet; showing the command-line tool instead."
    exec build/src/greetcard-cli --help
    ;;
test)
    install_missing
    build
    cd build
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
    ;;
bench)
    install_missing
    build
    shift
    build/bench/greetcard-bench "$@"
    bash bench/whole_process.sh
    exec bash bench/whole_process.sh build/src/greetcard-cli 15 "ana novak" webp
    ;;
build)
    install_missing
    build
    ;;
package)
    install_missing
    build
    rm -rf build/package
    (cd build && cpack -G DEB -B package)
    deb=$(cd build/package && ls -- *.deb)
    cp "build/package/$deb" .
    echo "Built $deb; install it with: apt install ./$deb"
    ;;
*)
    echo "usage: scripts/dev.sh run|test|bench|build|package" >&2
    exit 2
    ;;
esac
