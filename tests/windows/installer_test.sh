#!/usr/bin/env bash
# The Windows installer under Wine, as a user would run it from a script:
# installed silently (/S), the programs run from where it put them, and the
# uninstaller (/S) removes everything it added: the files, the Start menu
# entry and the entry in the installed programs list.
#   tests/windows/installer_test.sh SETUP_EXE LINUX_CLI WINEPREFIX
set -euo pipefail
setup=$1 linux_cli=$2
export WINEPREFIX=$3 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$setup" ] || { echo "installer_test: no installer at $setup (scripts/dev.sh windows makes it)" >&2; exit 1; }

drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/greetcard"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/greetcard.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\greetcard'
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

fail() { echo "installer_test: $*" >&2; exit 1; }
# Every file and folder of the prefix's C: drive but Wine's and the
# installer's scratch space, which they may leave behind.
files() { (cd "$drive" && find . -path ./windows -prune -o -path '*/Temp' -prune -o -print | sort); }
wine_run() { timeout 120 wine "$@"; }
settle() { timeout 120 wineserver -w; }

# A run before this one that failed half-way may have left an installation.
[ -e "$folder" ] && fail "greetcard is already installed in $folder: remove it first"
settle
files >"$work/before"

wine_run "$setup" /S || fail "the installer failed (status $?)"
settle
for f in greetcard.exe greetcard-cli.exe README.txt LICENSE.txt THIRD-PARTY.txt uninstall.exe; do
    [ -f "$folder/$f" ] || fail "not installed: $f"
done
[ -f "$shortcut" ] || fail "no Start menu entry at $shortcut"
wine_run reg query "$key" /v UninstallString | tr -d '\r' | grep -q 'uninstall.exe' ||
    fail "no entry in the installed programs list ($key)"

# The installed command-line tool paints the card the Linux one does.
wine_run "C:\\Program Files\\greetcard\\greetcard-cli.exe" render "ana novak" -o 'C:\installer-test.bmp'
"$linux_cli" render "ana novak" -o "$work/linux.bmp"
cmp "$drive/installer-test.bmp" "$work/linux.bmp" || fail "the installed greetcard-cli.exe paints another card"
rm -f "$drive/installer-test.bmp"

# The uninstaller copies itself away and runs from there; the server waits
# for it to end.
wine_run "C:\\Program Files\\greetcard\\uninstall.exe" /S || fail "the uninstaller failed (status $?)"
settle
[ -e "$folder" ] && fail "the uninstaller left $folder: $(ls -A "$folder")"
[ -e "$shortcut" ] && fail "the uninstaller left the Start menu entry"
wine_run reg query "$key" >/dev/null 2>&1 && fail "the uninstaller left $key"
files >"$work/after"
diff "$work/before" "$work/after" >"$work/diff" || fail "the uninstaller left files behind:
$(cat "$work/diff")"
echo "installer_test: installed, ran and uninstalled without a trace"
