#!/usr/bin/env bash
# A window destroyed by another program (as `xdotool windowclose` does,
# without asking) must act like its close button: the main window ends the
# program, the name dialog counts as cancelled. Closing the main window or
# Ctrl+Q ends the program also while the name dialog is open. Runs the desktop
# program on a private X server; skipped (77) only when none can be started.
#   window_destroyed_test.sh GREETCARD [CLOSE_REQUEST]
# CLOSE_REQUEST: a program that asks a window to close as a window manager
# does; without it that case is left out.
set -uo pipefail
program=$1
close_request=${2:-}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number once it is ready.
# -noreset: by default the server resets when its last client leaves, and a
# program started during that reset cannot connect and aborts.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || skip "Xvfb did not start: $(tail -1 "$work/xvfb.log")"
    sleep 0.1
done
[ -s "$work/display" ] || skip "Xvfb gave no display within 10 s"
export DISPLAY=:$(head -1 "$work/display")

# Polls (at most about 60 s: a busy machine running other tests beside this
# one can take long to start the program) for a visible window of the
# program, by title.
window_of() {
    local found
    for _ in $(seq 600); do
        kill -0 "$program_pid" 2>/dev/null || return 1
        found=$(xdotool search --onlyvisible --pid "$program_pid" --name "$1" 2>/dev/null | head -1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}
# The name dialog: the program's visible window that is not Form1. A named
# one: an empty pattern also matches the root window.
dialog_of() {
    local main=$1 w
    for _ in $(seq 200); do
        for w in $(xdotool search --onlyvisible --pid "$program_pid" --name '.' 2>/dev/null); do
            [ "$w" != "$main" ] && { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
# Waits (at most 10 s) for the program to end; its status then.
ended_with() {
    for _ in $(seq 100); do
        kill -0 "$program_pid" 2>/dev/null || { wait "$program_pid"; return $?; }
        sleep 0.1
    done
    return 124
}
start() {
    HOME=$work QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
    program_pid=$!
    main=$(window_of '^Form1$') || fail "$1: the window did not open: $(cat "$work/program.log")"
    dialog=$(dialog_of "$main") || fail "$1: the name dialog did not open: $(cat "$work/program.log")"
}
expect_end() {
    ended_with
    local status=$?
    [ "$status" -eq 124 ] && fail "$1: the program still runs with its window gone"
    [ "$status" -eq 0 ] || fail "$1: the program ended with status $status: $(cat "$work/program.log")"
    program_pid=
    echo "ok: $1"
}

start "main window destroyed during the name dialog"
xdotool windowclose "$main"
expect_end "main window destroyed during the name dialog"

start "main window destroyed after a picture"
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
xdotool type --delay 10 "ana novak"
xdotool key Return
sleep 2
kill -0 "$program_pid" 2>/dev/null || fail "the program ended after a name"
xdotool windowclose "$main"
expect_end "main window destroyed after a picture"

start "name dialog destroyed"
xdotool windowclose "$dialog"
sleep 2
kill -0 "$program_pid" 2>/dev/null || fail "a destroyed name dialog ended the program"
xdotool search --onlyvisible --pid "$program_pid" --name '^Form1$' >/dev/null || fail "the window went with the dialog"
xdotool windowclose "$main"
expect_end "name dialog destroyed, then the main window"

# A modal dialog makes the toolkit drop a close request for the window
# behind it.
if [ -n "$close_request" ]; then
    start "main window closed during the name dialog"
    "$close_request" "$main" || fail "the close request could not be sent"
    expect_end "main window closed during the name dialog"
fi

start "Ctrl+Q at the name dialog"
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
xdotool key ctrl+q
expect_end "Ctrl+Q at the name dialog"
