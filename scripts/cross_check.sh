#!/usr/bin/env bash
# Whether the Windows or the WebAssembly build paints the same cards as the
# Linux one: greetcard-digest prints a digest of the pixels and of the notes
# of every card of its table (names, and the 180 formula variants), and the
# lines must be the same on every target, byte for byte.
#   scripts/cross_check.sh windows|browser [LINUX_DIGEST_PROGRAM]
# The Linux program's own fast pass is the reference; each target's fast
# pass (its threads, its vector code or none) and its plain scan of the
# table of names are compared with it. Differences are printed, and the
# digests are kept in build-TARGET/digests/.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-}
linux=${2:-build/src/app/digest/greetcard-digest}
case "$target" in
windows)
    program=build-windows/src/app/digest/greetcard-digest.exe
    run=(env WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wine "$program")
    ;;
browser)
    program=build-browser/src/app/digest/greetcard-digest.js
    # This emscripten loads its .wasm with fetch() where fetch exists, and
    # Node.js's takes no file paths.
    run=(node --no-experimental-fetch "$program")
    ;;
*)
    echo "usage: scripts/cross_check.sh windows|browser [LINUX_DIGEST_PROGRAM]" >&2
    exit 2
    ;;
esac
for p in "$linux" "$program"; do
    [ -f "$p" ] || { echo "cross_check: $p is not built (scripts/dev.sh build, scripts/dev.sh $target)" >&2; exit 1; }
done

out=build-$target/digests
mkdir -p "$out"
# Windows writes its lines with CR LF.
digests() { timeout 900 "$@" | tr -d '\r'; }

"$linux" >"$out/linux.txt"
"$linux" --names --plain >"$out/linux-plain.txt"
digests "${run[@]}" >"$out/$target.txt"
digests "${run[@]}" --names --plain >"$out/$target-plain.txt"

status=0
compare() {
    local what=$1 expected=$2 got=$3
    if [ "$(wc -l <"$expected")" -eq 0 ] || ! cmp -s "$expected" "$got"; then
        echo "cross_check: $what: different cards (< Linux, > $target):"
        diff "$expected" "$got" | head -40 || true
        status=1
    else
        echo "cross_check: $what: the same $(wc -l <"$got") cards"
    fi
}
compare "$target fast pass" "$out/linux.txt" "$out/$target.txt"
# The plain scan is the definition the fast pass must match, on every target.
head -n "$(wc -l <"$out/linux-plain.txt")" "$out/linux.txt" >"$out/linux-names.txt"
compare "Linux plain scan" "$out/linux-names.txt" "$out/linux-plain.txt"
compare "$target plain scan" "$out/linux-names.txt" "$out/$target-plain.txt"
exit "$status"
