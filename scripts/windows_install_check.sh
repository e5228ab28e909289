#!/usr/bin/env bash
# The Windows installer under Wine: installed silently (/S), the programs run
# from where it put them (greetcard-cli.exe paints the Linux tool's card;
# greetcard.exe opens its window and ends when it is closed), the Start menu
# entry and the installed programs list's entry are there; the uninstaller,
# run silently, removes every file and registry key the installer added.
#   scripts/windows_install_check.sh [LINUX_CLI]
set -euo pipefail
cd "$(dirname "$0")/.."

linux=$(realpath "${1:-build/src/greetcard-cli}")
setup=$(ls "$PWD"/build-windows/greetcard-*-setup.exe 2>/dev/null | head -1)
probe=$PWD/build-windows/tests/windows/greetcard-probe.exe
[ -n "$setup" ] && [ -f "$probe" ] || {
    echo "windows_install_check: the installer is not built (scripts/dev.sh windows)" >&2
    exit 1
}
export LC_ALL=C.UTF-8 WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/greetcard"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\greetcard'
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
status=0
say() { echo "windows_install_check: $*"; }
bad() { say "$*"; status=1; }

# What the prefix holds besides the files every Wine run touches.
snapshot() {
    (cd "$drive" && find . -path ./windows -prune -o -path ./users -prune -o -print | sort)
    find "$drive/users" -ipath '*start menu*' | sort
}
if [ -e "$folder" ]; then
    bad "greetcard is installed already: $folder"
    exit 1
fi
snapshot >"$work/before"

timeout 120 wine "$setup" /S
[ -f "$folder/greetcard.exe" ] && [ -f "$folder/greetcard-cli.exe" ] && [ -f "$folder/uninstall.exe" ] \
    || bad "the programs are not in $folder"
find "$drive" -iname 'greetcard.lnk' | grep -q . || bad "no Start menu entry"
timeout 60 wine reg query "$key" /v DisplayName /reg:64 2>/dev/null | grep -q greetcard \
    || bad "no entry in the installed programs list"

# The programs from where they were installed.
"$linux" render "ana novak" -o "$work/linux.png"
(cd "$work" && timeout 120 wine "$folder/greetcard-cli.exe" render "ana novak" -o installed.png)
cmp -s "$work/linux.png" "$work/installed.png" || bad "the installed greetcard-cli.exe paints another card"
# In a desktop of Wine's own, as in scripts/windows_desktop_check.sh.
timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24" \
    timeout 120 wine explorer /desktop=greetcard-test,1280x1024 "$(winepath -w "$probe")" close \
    "$(winepath -w "$folder/greetcard.exe")" >"$work/probe.txt" 2>/dev/null </dev/null || true
out=$(tr -d '\r' <"$work/probe.txt")
grep -q '^exit 0$' <<<"$out" || bad "the installed greetcard.exe did not open and close: $out"

# The uninstaller copies itself away and returns at once; it is done when
# the folder has gone.
timeout 60 wine "$folder/uninstall.exe" /S
for _ in $(seq 100); do
    [ -e "$folder" ] || break
    sleep 0.3
done
snapshot >"$work/after"
if ! diff "$work/before" "$work/after" >"$work/diff"; then
    bad "the uninstaller left files:"
    cat "$work/diff"
fi
if timeout 60 wine reg query "$key" /reg:64 >/dev/null 2>&1; then
    bad "the installed programs list still has greetcard"
fi
[ "$status" -eq 0 ] && say "installed, run and uninstalled; nothing left"
exit "$status"
