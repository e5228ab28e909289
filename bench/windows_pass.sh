#!/usr/bin/env bash
# The picture pass under Wine against the Linux one, in the same run, two
# ways, in alternating rounds: the same `greetcard-cli batch` of NAMES cards
# (bitmaps, one card a thread, both cores busy), and one card by `render`
# (its pass on every core, the threads waking each other through the
# system's own waits), by the Linux tool and by greetcard-cli.exe under
# Wine. Wine's start-up (greetcard-cli.exe --version, timed in each round)
# is taken off the Windows times. Prints the medians and their ratios
# (Windows / Linux).
#   bench/windows_pass.sh [ROUNDS] [NAMES]   (defaults 5 and 24)
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-5}
count=${2:-24}
linux=$PWD/build/src/greetcard-cli
exe=$PWD/build-windows/src/greetcard-cli.exe
for p in "$linux" "$exe"; do
    [ -f "$p" ] || { echo "windows_pass.sh: $p is not built (scripts/dev.sh build, scripts/dev.sh windows)" >&2; exit 2; }
done
export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
cd "$work"
letters=abcdefghijklmnopqrstuvwxyz
for k in $(seq "$count"); do echo "${letters:k%26:1}na ${letters:(k*7)%26:1}ovak $k" | tr -d 0-9; done >names.txt

seconds() {
    local t0=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f\n", b - a }'
}
wineserver -p 60 2>/dev/null || true  # one server for every round
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", a - b }'; }
: >linux.txt
: >windows.txt
: >linux-render.txt
: >windows-render.txt
for r in $(seq "$rounds"); do
    rm -rf l w
    l=$(seconds "$linux" batch names.txt -o l --format bmp --quiet)
    start=$(seconds wine "$exe" --version)
    whole=$(seconds wine "$exe" batch names.txt -o w --format bmp --quiet)
    lr=$(seconds "$linux" render "ana novak" -o l.bmp)
    wr=$(seconds wine "$exe" render "ana novak" -o w.bmp)
    echo "$l" >>linux.txt
    minus "$whole" "$start" >>windows.txt
    echo "$lr" >>linux-render.txt
    minus "$wr" "$start" >>windows-render.txt
    echo "round $r: batch Linux $l s, Wine $whole s; render Linux $lr s, Wine $wr s (Wine start-up $start s)"
done
report() {  # report WHAT LINUX_FILE WINDOWS_FILE
    local lm wm
    lm=$(median <"$2")
    wm=$(median <"$3")
    echo "$1, median of $rounds rounds: Linux $lm s, Windows under Wine $wm s (start-up taken off)"
    awk -v w="$wm" -v l="$lm" -v what="$1" 'BEGIN { printf "%s: ratio Windows / Linux %.2f\n", what, w / l }'
}
report "batch of $count cards" linux.txt windows.txt
report "one card (render)" linux-render.txt windows-render.txt
