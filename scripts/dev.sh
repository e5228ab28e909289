#!/usr/bin/env bash
# The project's one entry point on a Debian 12 machine:
#   scripts/dev.sh run       install what is missing, build, start the program
#   scripts/dev.sh test      install what is missing, build (Linux, Windows, WebAssembly),
#                            run every test
#   scripts/dev.sh bench     install what is missing, build, run the benchmarks
#   scripts/dev.sh build     install what is missing, build
#   scripts/dev.sh package   install what is missing, build (with the page's WebAssembly
#                            module), make greetcard_VERSION_ARCH.deb here
#   scripts/dev.sh sanitize  the tests under AddressSanitizer and UndefinedBehaviorSanitizer
#                            (build-asan), the threaded ones under ThreadSanitizer (build-tsan)
#   scripts/dev.sh web       install what is missing, build (with the page's WebAssembly
#                            module), serve http://127.0.0.1:8080/
#   scripts/dev.sh image     install what is missing, build the package, then the web
#                            service's container image in build/image
#   scripts/dev.sh windows   the core, greetcard-cli.exe and greetcard.exe for Windows
#                            (MinGW-w64) in build-windows, their libraries from Debian's
#                            sources, packed as a zip and an installer; they run under Wine
#   scripts/dev.sh browser   the engine and the core for WebAssembly (emscripten) in
#                            build-browser, its libraries likewise: the test programs
#                            (run under Node.js) and the page's module, which the
#                            Linux build then compiles into greetcard-web
# The Linux tests compare the cards of whichever of those two builds exist
# with the Linux ones (tests/CMakeLists.txt, scripts/cross_check.sh).
# GREETCARD_WERROR=ON makes every compiler warning an error (the CI build does).
set -euo pipefail
cd "$(dirname "$0")/.."

# Every package here is used by something named beside it.
packages=(cmake ninja-build g++     # the build (g++ brings the sanitizer runtimes too)
          qt6-base-dev              # the desktop program: window, screen, printing, clipboard; its test driver
          libfreetype-dev libharfbuzz-dev  # the caption: rasterising with hinting, and shaping
          libgtest-dev              # tests/
          libbenchmark-dev          # bench/: greetcard-bench
          fonts-dejavu-core         # the caption's font, compiled in at build time (GREETCARD_FONT_FILE)
          libwebp-dev pkg-config    # animated WebP cards (encoder, and the demuxer in the tests)
          zlib1g-dev                # PNG cards: large prints packed in pieces, and reading packed notes
          libdeflate-dev            # PNG cards: packing a card's rows in one fast call
          libxcb1-dev               # the desktop program: notices its window destroyed from outside
          xvfb xdotool              # desktop tests: destroy the window from outside, under Xvfb
          poppler-utils             # desktop tests: render and take apart a printed PDF page
          desktop-file-utils        # tests/install: desktop-file-validate
          groff-base                # tests/install: formats the manual pages
          libboost-dev              # greetcard-web: Boost.Beast and Boost.Asio, its HTTP layer (headers only)
          libcpp-httplib-dev        # web tests and bench/greetcard-load: an HTTP client
          nginx-light               # web tests: replicas behind nginx; install.nginx: nginx -t on the site
          prometheus                # web tests: promtool checks the text of /metrics
          chromium chromium-driver python3-selenium  # web tests: the page in a browser
          time                      # bench/whole_process.sh: peak memory
          dpkg-dev file             # the Debian package: cpack finds the programs and their libraries
          lintian                   # the package tests: Debian's package checker
          devscripts                # the package tests: hardening-check
          appstream                 # tests/install: appstreamcli validates the metainfo
          systemd                   # tests/install: systemd-analyze verify and security of the unit
          mmdebstrap curl)          # the web service's container image (scripts/web_image.sh), and its test
# Only `windows` and `browser` install these, so that a machine without them
# still builds and tests the Linux program.
windows_packages=(g++-mingw-w64-x86-64-posix  # the compilers, POSIX threads (std::thread)
                  wine wine64                 # runs the .exe files: the icon painter, tests, cards compared
                  nsis)                       # greetcard-VERSION-setup.exe, the installer
browser_packages=(emscripten                  # the compiler (Debian's, with its own libc++)
                  node-acorn                  # emcc's JavaScript passes, with the machine's Node.js
                  nodejs)                     # runs the WebAssembly programs

# By hand only, not for the build or the tests: bench/lighthouse.sh audits the
# page with Lighthouse from npm (installed into build/lighthouse; 12.2.3 is
# the last for Node.js 20) and Debian's chromium.
lighthouse_packages=(npm chromium)        # npm: lighthouse@12.2.3

# install_missing [PACKAGE...]: the Linux build's packages when none are named.
install_missing() {
    local missing=() wanted=("$@")
    [ $# -eq 0 ] && wanted=("${packages[@]}")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    # Wait for another install that holds the package lock rather than fail.
    local lock=(-o DPkg::Lock::Timeout=600)
    "${sudo[@]}" apt-get "${lock[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${lock[@]}" install -y -qq "${missing[@]}"
}

build() {
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DGREETCARD_WERROR="${GREETCARD_WERROR:-OFF}" >/dev/null
    cmake --build build
}

# The tests that run more than one thread: the fast pass, the drawing in
# bands, whole cards, the batch verb, the desktop window painting while it
# answers its buttons, the animation (frames encoded while the pass runs) and
# the web service (connection threads and the painting pool).
threaded_tests='^(FastScan|StrokeBands|CardRender|PrintScale|Batch|DesktopTest|Animation|WebpAnimation|WebServerTest|WebServerLimits|WebServerLoad|ByteCache|PaintPool|PngEncoder|VectorState)\.'
# Left out under ThreadSanitizer: this one starts the command-line tool (a
# fork of the multi-threaded test) before it paints in the test process, and
# after that the tool no longer sees the workers' hand-over through an atomic
# and reports our own synchronised code; painted in the other order there is
# no report. The same pass runs in the FastScan tests above.
tsan_left_out='^DesktopTest\.HighResolutionScreenShowsThePrintScaleCardAndKeepsTheLayout$'

# sanitize_build DIR SANITIZERS: a build with optimisation (the plain scans in
# the tests are slow without it) and line tables for the reports, without the
# benchmarks.
sanitize_build() {
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGREETCARD_SANITIZE="$2" \
          -DGREETCARD_BENCH=OFF >/dev/null
    nice cmake --build "$1"
}

# cross_build windows|browser TOOLCHAIN: the engine and its programs for
# another target, after the libraries of its core.
cross_build() {
    bash scripts/deb_src.sh
    bash scripts/cross_deps.sh "$1"
    cmake -S . -B "build-$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$2" \
          -DGREETCARD_ENGINE_ONLY=ON -DGREETCARD_WERROR="${GREETCARD_WERROR:-OFF}" >/dev/null
    nice cmake --build "build-$1"
}

sanitize() {
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export ASAN_OPTIONS=detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1
    # die_after_fork=0: tests start the command-line tool from a test process
    # with threads; the child only replaces itself with the tool.
    export TSAN_OPTIONS=suppressions=$PWD/scripts/sanitize.supp:print_suppressions=0:second_deadlock_stack=1:die_after_fork=0

    echo "== AddressSanitizer and UndefinedBehaviorSanitizer: build-asan, every test"
    sanitize_build build-asan address,undefined
    # The package tests check how a release build is packed, not the code. The
    # window test drives the real program under an X server; instrumented, it
    # outlasts its time limit, and the release build runs it in every test run.
    # The two memory-limit tests run the tool under an address-space limit,
    # in which the sanitizer cannot reserve its shadow memory; the release
    # build runs them in every test run.
    (cd build-asan && QT_QPA_PLATFORM=offscreen nice ctest --output-on-failure -j2 \
        -E '^package\.|^desktop\.window_destroyed|^CliRender\.NotEnoughMemoryIsSaidSo$|^Batch\.AFileOfMillionsOfBadLinesTakesLittleMemory$')

    echo "== ThreadSanitizer: build-tsan, the threaded tests and a batch"
    sanitize_build build-tsan thread
    # Without address randomisation: some kernels place libraries where this
    # compiler's ThreadSanitizer does not expect them.
    local tsan=(setarch "$(uname -m)" -R)
    (cd build-tsan && QT_QPA_PLATFORM=offscreen "${tsan[@]}" nice ctest --output-on-failure -j2 -R "$threaded_tests" -E "$tsan_left_out")
    local work
    work=$(mktemp -d)
    # Expanded now: the trap runs when the script ends, after work has gone.
    trap "rm -rf -- $(printf %q "$work")" EXIT
    printf '%s\n' "ana novak" zoe "happy new year" "a b c" ana >"$work/names.txt"
    "${tsan[@]}" nice build-tsan/src/greetcard-cli batch "$work/names.txt" -o "$work/cards" --jobs 2
    echo "sanitize: no reports"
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
    # The Windows and WebAssembly builds first: the Linux tests compare their
    # cards with the Linux ones.
    bash "$0" windows
    bash "$0" browser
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
    bash bench/whole_process.sh build/src/greetcard-cli 15 "ana novak" png
    for scale in 2 4; do bash bench/whole_process.sh build/src/greetcard-cli 9 "ana novak" bmp "$scale"; done
    bash bench/whole_process.sh build/src/greetcard-cli 5 "ana novak" bmp 8
    exec bash bench/whole_process.sh build/src/greetcard-cli 15 "ana novak" webp
    ;;
build)
    install_missing
    build
    ;;
package)
    bash "$0" browser
    install_missing
    build
    rm -rf build/package
    (cd build && cpack -G DEB -B package)
    deb=$(cd build/package && ls -- *.deb)
    cp "build/package/$deb" .
    echo "Built $deb; install it with: apt install ./$deb"
    ;;
sanitize)
    install_missing
    sanitize
    ;;
image)
    bash "$0" browser
    install_missing
    build
    rm -rf build/package
    (cd build && cpack -G DEB -B package)
    exec bash scripts/web_image.sh build/package/greetcard_*.deb build/image
    ;;
web)
    bash "$0" browser
    install_missing
    build
    exec build/src/greetcard-web --bind 127.0.0.1 --port 8080
    ;;
windows)
    install_missing "${windows_packages[@]}" dpkg-dev cmake ninja-build pkg-config
    # The build's own Wine prefix, made once and first: the build paints the
    # program's icon under Wine. Without the .NET and browser components,
    # whose installers would wait for a display.
    if [ ! -f build-windows/wine/system.reg ]; then
        mkdir -p build-windows
        WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
            timeout 300 wine wineboot -i
    fi
    cross_build windows mingw-w64.cmake
    ;;
browser)
    install_missing "${browser_packages[@]}" dpkg-dev cmake ninja-build pkg-config
    export NODE_PATH=/usr/share/nodejs
    cross_build browser emscripten.cmake
    node --no-experimental-fetch build-browser/src/app/digest/greetcard-digest.js --names
    ;;
*)
    echo "usage: scripts/dev.sh run|test|bench|build|package|sanitize|web|image|windows|browser" >&2
    exit 2
    ;;
esac
