#!/usr/bin/env bash
# Checks of an installed greetcard, one CTest test a step:
#   install_test.sh stage    BUILD PREFIX VERSION   installs BUILD into PREFIX
#   install_test.sh files    BUILD PREFIX VERSION   exactly the expected files
#   install_test.sh programs BUILD PREFIX VERSION   the installed programs run
#   install_test.sh desktop  BUILD PREFIX VERSION   the desktop entry is valid
#   install_test.sh man      BUILD PREFIX VERSION   the manual pages
#   install_test.sh service  BUILD PREFIX VERSION   the unit is valid and hardened
#   install_test.sh nginx    BUILD PREFIX VERSION   Debian's nginx takes the site
#   install_test.sh metainfo BUILD PREFIX VERSION   the software centre's entry is valid
# The checks need the stage step first (a CTest fixture sees to that).
set -euo pipefail

mode=$1 build=$2 prefix=$3 version=$4
icon_sizes=(16 24 32 48 64 128 256)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Width and height of a PNG file, from its IHDR chunk.
png_size() {
    local sig
    sig=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
    [ "$sig" = 89504e470d0a1a0a ] || { echo "not-a-png"; return; }
    local w h
    w=$(od -An -tu4 --endian=big -j16 -N4 "$1" | tr -d ' ')
    h=$(od -An -tu4 --endian=big -j20 -N4 "$1" | tr -d ' ')
    echo "${w}x${h}"
}

case $mode in
stage)
    rm -rf "$prefix"
    cmake --install "$build" --prefix "$prefix"
    ;;

files)
    expected=(
        bin/greetcard
        bin/greetcard-cli
        bin/greetcard-web
        lib/systemd/system/greetcard-web@.service
        lib/tmpfiles.d/greetcard.conf
        share/metainfo/example.greetcard.greetcard.metainfo.xml
        share/greetcard/nginx/greetcard
        share/applications/greetcard.desktop
        share/man/man1/greetcard.1.gz
        share/man/man1/greetcard-cli.1.gz
        share/man/man1/greetcard-web.1.gz
        share/bash-completion/completions/greetcard-cli
        share/doc/greetcard/copyright
        share/doc/greetcard/copyright-caption-font
        share/doc/greetcard/changelog.gz
    )
    for s in "${icon_sizes[@]}"; do
        expected+=("share/icons/hicolor/${s}x${s}/apps/greetcard.png")
    done
    # The page as files, as the build wrote them (their names carry hashes).
    [ -f "$build/www/index.html" ] || fail "the build wrote no page files into $build/www"
    while IFS= read -r f; do expected+=("share/greetcard/www/$f"); done < <(cd "$build/www" && find . -type f | sed 's|^\./||')
    # Nothing more either: no build tools, test programs or libraries.
    diff -u <(printf '%s\n' "${expected[@]}" | sort) \
            <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
        fail "the installed files differ from the expected list (- expected, + installed)"
    for exe in bin/greetcard bin/greetcard-cli; do
        [ -x "$prefix/$exe" ] || fail "$exe is not executable"
    done
    for s in "${icon_sizes[@]}"; do
        got=$(png_size "$prefix/share/icons/hicolor/${s}x${s}/apps/greetcard.png")
        [ "$got" = "${s}x${s}" ] || fail "the ${s}x${s} icon is $got"
    done
    ;;

programs)
    cli=$prefix/bin/greetcard-cli
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    # No display, as on a server or in CI.
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

    got=$("$cli" --version) || fail "greetcard-cli --version exits with $?"
    [ "$got" = "greetcard-cli $version" ] || fail "greetcard-cli --version says '$got'"
    got=$("$prefix/bin/greetcard" --version) || fail "greetcard --version exits with $?"
    [ "$got" = "greetcard $version" ] || fail "greetcard --version says '$got'"
    # Also after the toolkit's own options.
    got=$("$prefix/bin/greetcard" -style fusion --version) ||
        fail "greetcard -style fusion --version exits with $?"
    [ "$got" = "greetcard $version" ] || fail "greetcard -style fusion --version says '$got'"
    # The usage needs no display either, and names every key.
    got=$("$prefix/bin/greetcard" --help) || fail "greetcard --help exits with $?"
    for word in Esc Ctrl+C Ctrl+Shift+S Ctrl+P Ctrl+Q --version --help; do
        grep -qF -- "$word" <<<"$got" || fail "greetcard --help does not mention $word: $got"
    done
    got=$("$prefix/bin/greetcard-web" --version) || fail "greetcard-web --version exits with $?"
    [ "$got" = "greetcard-web $version" ] || fail "greetcard-web --version says '$got'"
    unit=$prefix/lib/systemd/system/greetcard-web@.service
    grep -q "^ExecStart=$(cd "$prefix" && pwd)/bin/greetcard-web .*--port %i" "$unit" ||
        fail "the unit does not start the installed greetcard-web: $(grep ExecStart "$unit")"

    # The bash completion offers the verbs and a verb's options.
    completion=$prefix/share/bash-completion/completions/greetcard-cli
    got=$(bash -c 'source "$1"; COMP_WORDS=(greetcard-cli re); COMP_CWORD=1; _greetcard_cli; echo "${COMPREPLY[*]}"
                   COMP_WORDS=(greetcard-cli batch n.txt --q); COMP_CWORD=3; _greetcard_cli; echo "${COMPREPLY[*]}"
                   COMP_WORDS=(greetcard-cli render ana --format ""); COMP_CWORD=4; _greetcard_cli; echo "${COMPREPLY[*]}"' \
          _ "$completion") || fail "the bash completion cannot be loaded"
    [ "$got" = $'render\n--quiet\nbmp png webp' ] || fail "the bash completion offers: $got"

    "$cli" info ana >"$work/info.json" || fail "greetcard-cli info ana exits with $?"
    [ "$(head -c1 "$work/info.json")" = "{" ] || fail "info does not print a JSON object"
    # A whole card: the engine, the toolkit's image plugins and the caption font
    # must all be found from the installed program.
    "$cli" render ana -o "$work/ana.png" || fail "greetcard-cli render exits with $?"
    [ "$(png_size "$work/ana.png")" = 700x525 ] || fail "the rendered card is $(png_size "$work/ana.png")"
    ;;

desktop)
    entry=$prefix/share/applications/greetcard.desktop
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
    key() { sed -n "s/^$1=//p" "$entry"; }
    # The entry must point at what was installed beside it.
    exec_cmd=$(key Exec)
    [ -x "$prefix/bin/${exec_cmd%% *}" ] || fail "Exec=$exec_cmd is not an installed program"
    icon=$(key Icon)
    for s in "${icon_sizes[@]}"; do
        [ -f "$prefix/share/icons/hicolor/${s}x${s}/apps/$icon.png" ] ||
            fail "Icon=$icon has no ${s}x${s} image"
    done
    [ "$(key Terminal)" = false ] || fail "Terminal is not false"
    ;;

man)
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
    for page in greetcard greetcard-cli greetcard-web; do
        file=$prefix/share/man/man1/$page.1.gz
        source=$(zcat "$file") || fail "$page.1.gz is not a gzip file"
        warnings=$(groff -man -Tutf8 -ww -z <<<"$source" 2>&1) || fail "groff cannot format $page.1"
        [ -z "$warnings" ] || fail "groff warns about $page.1: $warnings"
        head -n1 <<<"$source" | grep -qF "greetcard $version" || fail "$page.1 does not carry version $version"
    done
    # Every command and option that --help shows is described in the manual.
    # One long line a paragraph, so no word is hyphenated or split.
    text=$(zcat "$prefix/share/man/man1/greetcard-cli.1.gz" | groff -man -Tascii -P-cbou -rLL=1000n)
    help=$("$prefix/bin/greetcard-cli" --help)
    verbs=$(grep -oE '^  greetcard-cli [a-z]+' <<<"$help" | awk '{print $2}' | sort -u)
    options=$(grep -oE -- '(^|[^a-z-])--?[a-z][a-z-]*' <<<"$help" | grep -oE -- '--?[a-z][a-z-]*' | sort -u)
    [ -n "$verbs" ] && [ -n "$options" ] || fail "no commands or options found in --help"
    for v in $verbs; do
        grep -qE "greetcard-cli $v( |$)" <<<"$text" || fail "the manual has no synopsis for '$v'"
    done
    for o in $options $("$prefix/bin/greetcard-cli" --version >/dev/null && echo --version); do
        grep -qE -- "(^|[ ,(\[|])$o( |,|\]|$)" <<<"$text" || fail "the manual does not describe $o"
    done
    ;;

service)
    unit=$prefix/lib/systemd/system/greetcard-web@.service
    command -v systemd-analyze >/dev/null || { echo "systemd-analyze is not installed"; exit 77; }
    # Its Documentation= names the installed manual page, which verify opens.
    MANPATH=$prefix/share/man systemd-analyze verify "$unit" || fail "systemd-analyze verify rejects the unit"
    report=$(systemd-analyze security --offline=true "$unit" 2>&1) || true
    exposure=$(sed -nE 's/.*Overall exposure level for [^:]*: ([0-9.]+).*/\1/p' <<<"$report")
    [ -n "$exposure" ] || fail "systemd-analyze security gave no exposure: $report"
    awk -v e="$exposure" 'BEGIN { exit !(e <= 2.0) }' ||
        fail "the unit's exposure is $exposure, more than 2.0: $(grep -E '^✗' <<<"$report")"
    ;;

nginx)
    # The README's step, in a copy of this machine's /etc/nginx put in the
    # real one's place for nginx alone (a mount namespace), with the cache
    # folder the package makes on an empty /var/cache: nothing of the
    # machine's own is touched.
    site=$prefix/share/greetcard/nginx/greetcard
    [ -f /etc/nginx/nginx.conf ] && command -v nginx >/dev/null || { echo "Debian's nginx is not installed"; exit 77; }
    [ "$(id -u)" -eq 0 ] || { echo "needs root: a mount namespace and the paths nginx.conf names"; exit 77; }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp -a /etc/nginx "$work/etc-nginx"
    ln -s "$site" "$work/etc-nginx/sites-enabled/greetcard"
    out=$(unshare --mount sh -euc '
        mount --bind "$1" /etc/nginx
        mount -t tmpfs tmpfs /var/cache
        install -d -m 0700 -o www-data -g www-data /var/cache/greetcard
        nginx -t' sh "$work/etc-nginx" 2>&1) || fail "nginx -t refuses the site: $out"
    grep -q "\[warn\]\|\[emerg\]" <<<"$out" && fail "nginx -t warns about the site: $out"
    echo "$out"
    ;;

metainfo)
    file=$prefix/share/metainfo/example.greetcard.greetcard.metainfo.xml
    appstreamcli validate --no-net "$file" || fail "appstreamcli rejects $file"
    grep -qF "<release version=\"$version\"" "$file" || fail "the metainfo's newest release is not $version"
    grep -qF '<launchable type="desktop-id">greetcard.desktop</launchable>' "$file" ||
        fail "the metainfo does not launch the installed desktop entry"
    ;;

*)
    echo "usage: install_test.sh stage|files|programs|desktop|man|service|metainfo BUILD PREFIX VERSION" >&2
    exit 2
    ;;
esac
