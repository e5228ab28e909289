#!/usr/bin/env bash
# Whether greetcard-cli.exe, run under Wine, writes the same card files as
# the Linux greetcard-cli, byte for byte: PNG and bitmap, for a table of
# names (the empty name, a short and a 100-character one) with the usual
# greeting, and again with a greeting of combining marks and a right-to-left
# run and a formula variant set by hand. Each table is one `batch` (one Wine
# start for many cards); `render` writes one card of each format. Then the
# Windows writer's refusals: a folder, a device, a missing folder.
#   scripts/windows_cli_check.sh [LINUX_CLI]
set -euo pipefail
cd "$(dirname "$0")/.."

linux=$(realpath "${1:-build/src/greetcard-cli}")
exe=$PWD/build-windows/src/greetcard-cli.exe
prefix=$PWD/build-windows/wine
for p in "$linux" "$exe"; do
    [ -f "$p" ] || { echo "windows_cli_check: $p is not built (scripts/dev.sh build, scripts/dev.sh windows)" >&2; exit 1; }
done
# Wine hands the arguments over in the locale's encoding.
export LC_ALL=C.UTF-8
wine() {
    env WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        timeout 300 wine "$exe" "$@"
}

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
cd "$work"
mkdir -p linux windows
long=$(printf 'zoe novak %.0s' {1..10})
printf '\n%s\n%s\n%s\n' "ana novak" "a b c" "${long:0:100}" >names.txt
greeting=$'sre\u010dno 2027 \u00b7 cafe\u0301 \u00b7 \u05e9\u05e0\u05d4 \u05d8\u05d5\u05d1\u05d4'

status=0
table() {  # table DIR ARGS...: one batch on each system
    local dir=$1
    shift
    "$linux" batch names.txt -o "linux/$dir" --quiet "$@"
    wine batch names.txt -o "windows/$dir" --quiet "$@"
}
table png
table bmp --format bmp
table greeting-png --greeting "$greeting" --set tip1=15
table greeting-bmp --format bmp --greeting "$greeting" --set tip1=15
"$linux" render "ana novak" -o linux/render.png
"$linux" render "ana novak" -o linux/render.bmp
wine render "ana novak" -o windows/render.png
wine render "ana novak" -o windows/render.bmp

count=0
while IFS= read -r -d '' f; do
    rel=${f#linux/}
    count=$((count + 1))
    if ! cmp -s "$f" "windows/$rel"; then
        echo "windows_cli_check: windows/$rel differs from the Linux card"
        status=1
    fi
done < <(find linux -type f -print0)
extra=$(cd windows && find . -type f | wc -l)
if [ "$count" -lt 18 ] || [ "$extra" -ne "$count" ]; then
    echo "windows_cli_check: $count Linux cards, $extra Windows files"
    status=1
fi
echo "windows_cli_check: $count cards compared"

# Refused with the reason, nothing written: a folder, a device, a folder
# that is not there.
mkdir folder
refused() {  # refused TARGET REASON
    local out
    if out=$(wine render "ana novak" -o "$1" --format png 2>&1); then
        echo "windows_cli_check: writing to $1 was not refused"
        status=1
    elif [[ "$out" != *"$2"* ]]; then
        echo "windows_cli_check: writing to $1: expected '$2', got: $out"
        status=1
    fi
}
refused folder "it is a folder"
refused NUL "it is not a regular file"
refused missing/card.png "cannot write"
if [ -n "$(find . -name '*.part')" ]; then
    echo "windows_cli_check: a part file was left"
    status=1
fi
exit "$status"
