#!/usr/bin/env bash
# Checks of the Debian package, one CTest test a step:
#   package_test.sh build    BUILD OUT VERSION   packs BUILD into OUT with cpack
#   package_test.sh control  BUILD OUT VERSION   the control fields and documents
#   package_test.sh files    BUILD OUT VERSION   what the package holds, and how
#   package_test.sh programs BUILD OUT VERSION   the packaged programs run
#   package_test.sh lintian  BUILD OUT VERSION   lintian finds no error or warning
#   package_test.sh hardening BUILD OUT VERSION  every program has Debian's hardening
#   package_test.sh purge    BUILD OUT VERSION   installed, a replica enabled, purged:
#                                                nothing of it is left
#   package_test.sh image    BUILD OUT VERSION   the service's container image: its
#                                                size, and a card served from its root
# The others need the build step first (a CTest fixture sees to that). Only
# the purge step installs the package, on this machine, and only as root.
set -euo pipefail

mode=$1 build=$2 out=$3 version=$4
icon_sizes=(16 24 32 48 64 128 256)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

deb() {
    local arch
    arch=$(dpkg --print-architecture)
    local file=$out/greetcard_${version}_${arch}.deb
    [ -f "$file" ] || fail "no package $file (run the package.build test first)"
    echo "$file"
}

field() {
    dpkg-deb -f "$f" "$1"
}

# Width and height of a PNG file, from its IHDR chunk.
png_size() {
    local w h
    w=$(od -An -tu4 --endian=big -j16 -N4 "$1" | tr -d ' ')
    h=$(od -An -tu4 --endian=big -j20 -N4 "$1" | tr -d ' ')
    echo "${w}x${h}"
}

# The Debian package that holds a file. /lib is /usr/lib on this system, and
# the package database knows each file under only one of the two names.
owner() {
    local real candidates p
    real=$(readlink -f "$1")
    candidates=("$1" "$real")
    for p in "$1" "$real"; do
        case $p in
        /usr/*) candidates+=("${p#/usr}") ;;
        *) candidates+=("/usr$p") ;;
        esac
    done
    for p in "${candidates[@]}"; do
        dpkg -S "$p" 2>/dev/null | head -n1 | sed -E 's/:.*//' | grep . && return 0
    done
    return 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $mode in
build)
    rm -rf "$out"
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
    # Exactly one package, named as apt expects it.
    mapfile -t debs < <(cd "$out" && ls -- *.deb)
    [ ${#debs[@]} -eq 1 ] || fail "cpack made ${#debs[@]} packages: ${debs[*]}"
    deb >/dev/null
    ;;

control)
    f=$(deb)
    [ "$(field Package)" = greetcard ] || fail "Package is '$(field Package)'"
    [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
    [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
    [ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
    [ "$(field Priority)" = optional ] || fail "Priority is '$(field Priority)'"
    grep -qE '^[^<>]+ <[^@<> ]+@[^@<> ]+\.[a-z]+>$' <<<"$(field Maintainer)" ||
        fail "Maintainer is not 'name <address>': '$(field Maintainer)'"
    [ -n "$(field Installed-Size)" ] || fail "no Installed-Size"

    # A synopsis line and a longer description below it.
    desc=$(field Description)
    synopsis=$(head -n1 <<<"$desc")
    [ -n "$synopsis" ] && [ ${#synopsis} -le 80 ] || fail "the synopsis '$synopsis' is empty or too long"
    [ "$(wc -l <<<"$desc")" -ge 3 ] || fail "the description has no extended text"

    # The dependencies: for every library the packaged programs link
    # directly, the Debian package that provides it. The caption's font is
    # compiled in, so its licence travels in the copyright file.
    depends=$(field Depends | tr ',' '\n' | sed -E 's/^ *//; s/ .*//')
    needs() { grep -qxF "$1" <<<"$depends" || fail "Depends lacks $1 (${2}): $(field Depends)"; }
    grep -qE -- '-dev$' <<<"$depends" && fail "Depends names a development package: $(field Depends)"
    dpkg-deb -x "$f" "$work/root"
    for exe in "$work"/root/usr/bin/*; do
        for lib in $(readelf -d "$exe" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p'); do
            path=$(ldd "$exe" | awk -v l="$lib" '$1 == l && $3 ~ /^\// { print $3 }')
            [ -n "$path" ] || path=$(ldd "$exe" | awk -v l="$lib" '$1 ~ "/"l"$" { print $1 }')
            [ -n "$path" ] || fail "$(basename "$exe") needs $lib, which is not found"
            pkg=$(owner "$path") || fail "no Debian package holds $path"
            needs "$pkg" "for $lib of $(basename "$exe")"
        done
    done

    # The version is the project's everywhere the package shows one.
    top=$(zcat "$work/root/usr/share/doc/greetcard/changelog.gz" | head -n1)
    [[ $top == "greetcard ($version) "* ]] || fail "the changelog starts with '$top'"
    for page in "$work"/root/usr/share/man/man1/*.1.gz; do
        zcat "$page" | head -n1 | grep -qF "greetcard $version" ||
            fail "$(basename "$page") does not carry version $version"
    done
    grep -q '^Copyright: ' "$work/root/usr/share/doc/greetcard/copyright" ||
        fail "the copyright file names no copyright holder"
    grep -q '^License: ' "$work/root/usr/share/doc/greetcard/copyright-caption-font" ||
        fail "the licence of the compiled-in caption font is missing"
    ;;

files)
    f=$(deb)
    # Ownership, modes and place of every entry: root's, Debian's usual modes,
    # under /usr (or the system's unit folder) and never under /usr/local.
    dpkg-deb -c "$f" | while read -r mode owner _ _ _ path _; do
        path=${path#./}
        [ -z "$path" ] && continue
        [ "$owner" = root/root ] || fail "$path belongs to $owner"
        case $path in
        usr/local/* | usr/local) fail "$path is under /usr/local" ;;
        usr/* | usr/ | lib/systemd/system/*) ;;
        lib/ | lib/systemd/ | lib/systemd/system/) ;;
        *) fail "$path is outside /usr" ;;
        esac
        case $mode in
        d*) [ "$mode" = drwxr-xr-x ] || fail "directory $path has mode $mode" ;;
        -*) [ "$mode" = -rw-r--r-- ] || { [[ $path == usr/bin/* ]] && [ "$mode" = -rwxr-xr-x ]; } ||
                fail "$path has mode $mode" ;;
        *) fail "$path is neither a file nor a directory ($mode)" ;;
        esac
    done
    dpkg-deb -x "$f" "$work/root"

    # What a user of the package needs, whatever else the tree installs.
    required=(
        usr/bin/greetcard
        usr/bin/greetcard-cli
        usr/share/applications/greetcard.desktop
        usr/share/man/man1/greetcard.1.gz
        usr/share/man/man1/greetcard-cli.1.gz
        usr/share/bash-completion/completions/greetcard-cli
        usr/share/doc/greetcard/copyright
        usr/share/doc/greetcard/copyright-caption-font
        usr/share/doc/greetcard/changelog.gz
    )
    for s in "${icon_sizes[@]}"; do
        required+=("usr/share/icons/hicolor/${s}x${s}/apps/greetcard.png")
    done
    for p in "${required[@]}"; do
        [ -f "$work/root/$p" ] || fail "the package lacks $p"
    done

    # And exactly what `cmake --install` puts under /usr: every install rule of
    # the tree comes along, and nothing else does.
    DESTDIR=$work/stage cmake --install "$build" --prefix /usr >/dev/null
    list() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | sort); }
    diff -u <(list "$work/stage") <(list "$work/root") ||
        fail "the package differs from cmake --install (- installed, + packaged)"

    # Files written at install time (a unit naming its program, say) must name
    # the installed places, never the build or the folder cpack packs from.
    source_dir=$(cd "$(dirname "$0")/../.." && pwd)
    for place in "$(cd "$build" && pwd)" "$source_dir" "$(cd "$out" && pwd)"; do
        leaks=$(grep -rlF -- "$place" "$work/root" | sed "s|^$work/root/||") || true
        [ -z "$leaks" ] || fail "packaged files name $place: $leaks"
    done

    # A program in the package that runs a service brings its unit template
    # (one replica a port), which is installed but not enabled: no maintainer
    # script enables a unit, and the postinst starts only replicas that an
    # administrator enabled, after an upgrade.
    for exe in "$work"/root/usr/bin/*-web; do
        [ -e "$exe" ] || continue
        unit=$(basename "$exe")@.service
        [ -f "$work/root/usr/lib/systemd/system/$unit" ] || fail "$(basename "$exe") comes without $unit"
    done
    dpkg-deb -e "$f" "$work/control"
    for script in "$work"/control/{pre,post}{inst,rm}; do
        [ -e "$script" ] || continue
        grep -nE 'systemctl +(--[a-z]+ +)*(enable|start|restart)|deb-systemd-helper +enable' "$script" &&
            fail "$(basename "$script") enables or starts a service"
        sh -n "$script" || fail "$(basename "$script") is not a valid shell script"
    done
    ;;

programs)
    f=$(deb)
    dpkg-deb -x "$f" "$work/root"
    bin=$work/root/usr/bin
    # No display, as on a server or in CI.
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

    got=$("$bin/greetcard-cli" --version) || fail "greetcard-cli --version exits with $?"
    [ "$got" = "greetcard-cli $version" ] || fail "greetcard-cli --version says '$got'"
    got=$("$bin/greetcard" --version) || fail "greetcard --version exits with $?"
    [ "$got" = "greetcard $version" ] || fail "greetcard --version says '$got'"

    # A whole card from the packaged, stripped program is the same file the
    # build tree's program makes.
    "$bin/greetcard-cli" render "ana novak" -o "$work/packaged.png" || fail "the packaged render exits with $?"
    [ "$(png_size "$work/packaged.png")" = 700x525 ] || fail "the packaged card is $(png_size "$work/packaged.png")"
    "$build/src/greetcard-cli" render "ana novak" -o "$work/built.png" || fail "the build tree's render exits with $?"
    cmp -s "$work/packaged.png" "$work/built.png" || fail "the packaged program paints a different card"
    ;;

lintian)
    if ! command -v lintian >/dev/null; then
        echo "lintian is not installed (bash scripts/dev.sh test installs it)"
        exit 77
    fi
    # Errors and warnings fail; informational tags are listed in the README.
    status=0
    f=$(deb)
    lintian --no-cfg --fail-on error,warning "$f" || status=$?
    case $status in
    0) ;;
    2) fail "lintian reports errors or warnings" ;;
    *) fail "lintian could not check the package (exit status $status)" ;;
    esac
    ;;

hardening)
    command -v hardening-check >/dev/null || { echo "hardening-check is not installed (devscripts)"; exit 77; }
    f=$(deb)
    dpkg-deb -x "$f" "$work/root"
    # Control-flow protection is marked in a program only when every object
    # linked into it has the mark, and Debian 12's C library start-up files
    # (crt1.o, crti.o) lack it: no program built on Debian 12 has it.
    for exe in "$work"/root/usr/bin/*; do
        hardening-check --nocfprotection "$exe" || fail "$(basename "$exe") lacks a hardening feature"
    done
    ;;

purge)
    if [ "$(id -u)" -ne 0 ] || ! command -v systemctl >/dev/null; then
        echo "installing the package needs root and systemctl"
        exit 77
    fi
    if dpkg-query -W -f='${Status}' greetcard 2>/dev/null | grep -q 'ok installed'; then
        echo "greetcard is installed on this machine already; not touching it"
        exit 77
    fi
    f=$(deb)
    trap 'dpkg --purge greetcard >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
    dpkg -i "$f" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg cannot install the package"; }
    [ -d /var/cache/greetcard ] || fail "the install did not make the nginx cache folder"
    [ "$(stat -c %U /var/cache/greetcard)" = www-data ] || fail "the nginx cache folder is not www-data's"
    systemctl enable greetcard-web@8081.service >/dev/null 2>&1 || fail "systemctl cannot enable greetcard-web@8081"
    compgen -G "/etc/systemd/system/*.wants/greetcard-web@8081.service" >/dev/null ||
        fail "enabling greetcard-web@8081 made no link"
    dpkg --purge greetcard >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg cannot purge the package"; }
    left=$(find /etc/systemd /var/lib/systemd/deb-systemd-helper-enabled /var/cache/greetcard \
               /usr/bin/greetcard* /usr/lib/systemd/system/greetcard* -name '*greetcard*' 2>/dev/null) || true
    [ -z "$left" ] || fail "the purge left: $left"
    ;;

image)
    if [ "$(id -u)" -ne 0 ] || ! command -v mmdebstrap >/dev/null; then
        echo "the image needs root and mmdebstrap"
        exit 77
    fi
    f=$(deb)
    bash "$(dirname "$0")/../../scripts/web_image.sh" "$f" "$out/image" || fail "the image could not be built"
    size=$(tar -tvf "$out/image/rootfs.tar" | awk '{ s += $3 } END { print int(s / 1048576) }')
    [ "$size" -le 120 ] || fail "the image's root file system is $size MiB, more than 120"
    mkdir "$work/root"
    tar -C "$work/root" -xf "$out/image/rootfs.tar"
    [ ! -e "$work/root/bin/sh" ] && [ ! -e "$work/root/usr/bin/sh" ] || fail "the image holds a shell"
    # No container runtime here: the root is entered as the image's user, in
    # its own mount and process namespaces, and the service asked over loopback.
    unshare --fork --kill-child --pid --mount chroot --userspec=10001:10001 "$work/root" \
        /usr/bin/greetcard-web --bind 127.0.0.1 --port 0 >"$work/web.out" 2>"$work/web.err" &
    pid=$!
    # unshare waits for its child whatever it is sent, so the service itself
    # is stopped: the first process of its namespace, it ends on SIGTERM
    # because it handles it.
    trap 'pkill -TERM -P "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT
    url=""
    for _ in $(seq 100); do
        url=$(sed -nE 's/^listening on (http:[^ ]*)$/\1/p' "$work/web.out")
        [ -n "$url" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$url" ] || fail "the service in the image did not start: $(cat "$work/web.err")"
    curl -sSf --max-time 30 -o "$work/served.png" "${url}card.png?name=ana+novak" || fail "no card from the image's service"
    "$build/src/greetcard-cli" render "ana novak" -o "$work/cli.png" || fail "the build tree's render exits with $?"
    cmp -s "$work/served.png" "$work/cli.png" || fail "the image's service paints a different card than the CLI"
    [ ! -s "$work/web.err" ] || fail "the service in the image complains: $(cat "$work/web.err")"
    ;;

*)
    echo "usage: package_test.sh build|control|files|programs|lintian|hardening|purge|image BUILD OUT VERSION" >&2
    exit 2
    ;;
esac
