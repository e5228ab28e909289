#!/usr/bin/env bash
# greetcard.exe under Wine on a virtual X screen, driven by greetcard-probe.exe
# (tests/windows/probe.cpp), which plays the user through Win32 messages and
# reads the windows back:
#   - Form1: its caption, maximized, the controls' places, sizes, captions and
#     tab order, no default button; the restored client area;
#   - the name dialog: its place, its two-line prompt; a name with a capital
#     asked again with an empty field;
#   - the painting seen growing in several steps at the animated card's pace
#     and shown finished at once by a click on the picture, and by Esc; the
#     other runs turn the waits off (GREETCARD_UNPACED_PAINTING) and still
#     show every frame;
#   - the picture the window shows, and the bitmap "save on C:\wimgx" writes,
#     byte for byte the Linux `greetcard-cli render NAME -o x.bmp`; "repeat"
#     with Cancel gives the empty name's card; "exit" ends with status 0; a
#     save where C:\wimgx is a file says why and the program goes on;
#   - Ctrl+C puts the same bitmap on the clipboard; Ctrl+Shift+S proposes
#     ana-novak.png and saves the PNG `render NAME -o x.png` writes;
#   - closed from outside at the name dialog, the program ends with status 0;
#   - at 192 dots per inch (Wine's LogPixels), the picture shown is the
#     `--scale 2` card pixel for pixel.
#   scripts/windows_desktop_check.sh [LINUX_CLI]
set -euo pipefail
cd "$(dirname "$0")/.."

linux=$(realpath "${1:-build/src/greetcard-cli}")
program=$PWD/build-windows/src/app/windows/greetcard.exe
probe=$PWD/build-windows/tests/windows/greetcard-probe.exe
for p in "$linux" "$program" "$probe"; do
    [ -f "$p" ] || { echo "windows_desktop_check: $p is not built (scripts/dev.sh build, scripts/dev.sh windows)" >&2; exit 1; }
done
export LC_ALL=C.UTF-8 WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf -- "$work"' EXIT
status=0
check() {  # check WHAT EXPECTED GOT
    if [ "$2" != "$3" ]; then
        echo "windows_desktop_check: $1: expected '$2', got '$3'"
        status=1
    fi
}
same() {  # same WHAT FILE LINUX_FILE
    if cmp -s "$2" "$3"; then
        echo "windows_desktop_check: $1: the same bytes as Linux's"
    else
        echo "windows_desktop_check: $1: differs from Linux's ($(stat -c %s "$2" 2>/dev/null || echo none) bytes)"
        status=1
    fi
}

"$linux" render "ana novak" -o "$work/linux.bmp"
"$linux" render "ana novak" -o "$work/linux.png"
"$linux" render "" -o "$work/linux-empty.bmp"
"$linux" render "ana novak" --scale 2 -o "$work/linux-2.bmp"

# One X server for every run; the screen holds the window at 192 dpi too.
xvfb-run -a -s "-screen 0 2048x1600x24" bash -c '
    set -e
    out=$1 helper=$2 program=$3
    dpi() { timeout 60 wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null; }
    trap "dpi 96" EXIT
    # In a desktop of Wine'"'"'s own, which maximizes and restores windows as
    # Windows does (the X server here has no window manager).
    probe() { timeout 300 wine explorer /desktop=greetcard-test,2048x1600 "$(winepath -w "$helper")" "$@"; }
    mkdir -p "$out/96" "$out/192"
    dpi 96
    probe full "$program" "$(winepath -w "$out/96")" "ana novak" >"$out/full.txt" || true
    probe close "$program" >"$out/close.txt" || true
    dpi 192
    probe picture "$program" "$(winepath -w "$out/192")" "ana novak" >"$out/192.txt" || true
' _ "$work" "$probe" "$program"
for run in full close 192; do tr -d '\r' <"$work/$run.txt" >"$work/$run.out"; done
cat "$work/full.out" "$work/close.out" "$work/192.out" | grep -v '^control\|^dialog.control' || true

get() { grep -m1 "^$2 " "$1" | cut -d' ' -f2- || true; }
grep -h '^error' "$work/full.out" "$work/close.out" "$work/192.out" && status=1
check caption Form1 "$(get "$work/full.out" form.caption)"
check maximized 1 "$(get "$work/full.out" form.maximized)"
expected_controls='control 0 picture "Picture1" 32 24 700 525 visible=1 tabstop=1 default=0
control 1 button "exit" 696 624 33 17 visible=1 tabstop=1 default=0
control 2 button "repeat" 656 576 73 17 visible=1 tabstop=1 default=0
control 3 picture "Picture2" 48 8 700 525 visible=0 tabstop=0 default=0
control 4 button "save on C:\wimgx" 616 600 113 17 visible=1 tabstop=1 default=0'
check "controls in tab order" "$expected_controls" "$(grep '^control' "$work/full.out" || true)"
check "dialog place" "33 580" "$(get "$work/full.out" dialog.place)"
check "dialog prompt" 'Static "enter your name and surname\r\nsmall letters (lowercase, no čšž)"' \
    "$(grep -m1 '^dialog.control Static' "$work/full.out" | cut -d' ' -f2- || true)"
check "dialog field empty every time" "1 1 1" "$(grep '^dialog.field_empty' "$work/full.out" | cut -d' ' -f2 | xargs)"
check "rejected name asked again" 1 "$(get "$work/full.out" dialog.again)"
check "restored client area" "312 213" "$(get "$work/full.out" restored.client)"
check "exit status" 0 "$(get "$work/full.out" exit)"
check "closed from outside: exit status" 0 "$(get "$work/close.out" exit)"
# Seen in several steps, still painting when finished at once, so showing
# fewer frames than a painting has.
for how in click esc; do
    read -r steps painting frames planned <<<"$(get "$work/full.out" "paced.$how")"
    if ! [ "${steps:-0}" -ge 3 ] || [ "${painting:-}" != 1 ] || ! [ "${frames:-0}" -lt "${planned:-0}" ]; then
        check "painting seen growing, finished at once by $how" "3 steps, painting, fewer than all frames" \
            "${steps:-} steps, painting=${painting:-}, ${frames:-} of ${planned:-} frames"
    fi
done
read -r frames planned <<<"$(get "$work/192.out" picture.frames)"
check "every frame shown without the waits" "${planned:-?}" "${frames:-}"
check "picture at 192 dpi" "1400x1050" "$(get "$work/192.out" capture | cut -d' ' -f2)"
same "the window's picture" "$work/96/window.bmp" "$work/linux.bmp"
same "the saved picture" "$work/96/save.bmp" "$work/linux.bmp"
same "the picture copied (Ctrl+C)" "$work/96/clipboard.bmp" "$work/linux.bmp"
said=$(get "$work/full.out" savefail.message)
[[ "$said" == *"The picture could not be saved as"*"C:\wimgx\T"*".bmp"* ]] \
    || check "a failed save says why" "The picture could not be saved as C:\wimgx\T… and why" "$said"
check "the name save as proposes" ana-novak.png "$(get "$work/full.out" saveas.proposed)"
same "the picture saved as PNG (Ctrl+Shift+S)" "$work/96/saveas.png" "$work/linux.png"
same "cancel, then the saved picture" "$work/96/save-empty.bmp" "$work/linux-empty.bmp"
same "the window's picture at 192 dpi" "$work/192/window.bmp" "$work/linux-2.bmp"
exit "$status"
