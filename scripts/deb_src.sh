#!/usr/bin/env bash
# Adds the source entries (deb-src) for the system's own Debian suite, so that
# `apt-get source` can fetch the sources the cross builds' libraries are made
# from (scripts/cross_deps.sh). Idempotent: an entry that already lists
# deb-src is left as it is, and apt's lists are refreshed only after a change.
# Run as root (or with sudo at hand).
set -euo pipefail

. /etc/os-release
suite=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
changed=0

# deb822 files: a stanza whose Suites name the system's suite gets deb-src
# beside deb on its Types line.
for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    new=$(awk -v suite="$suite" '
        function flush() {
            if (n == 0) return
            if (ours && types > 0 && stanza[types] !~ /deb-src/) stanza[types] = stanza[types] " deb-src"
            for (k = 1; k <= n; k++) print stanza[k]
            n = 0; ours = 0; types = 0
        }
        /^[ \t]*$/ { flush(); print; next }
        {
            stanza[++n] = $0
            if ($0 ~ /^Types:/) types = n
            if ($0 ~ /^Suites:/ && (" " $0 " ") ~ (" " suite "[ -]")) ours = 1
        }
        END { flush() }' "$f")
    if [ "$new" != "$(cat "$f")" ]; then
        printf '%s\n' "$new" | "${sudo[@]}" tee "$f" >/dev/null
        changed=1
    fi
done

# One-line files: a deb-src line after each deb line of the suite that has none.
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    while IFS= read -r line; do
        src="deb-src${line#deb}"
        if ! grep -qxF -- "$src" "$f"; then
            printf '%s\n' "$src" | "${sudo[@]}" tee -a "$f" >/dev/null
            changed=1
        fi
    done < <(grep -E "^deb[[:space:]]+.*[[:space:]]$suite([[:space:]-]|$)" "$f" || true)
done

if [ "$changed" -eq 1 ] || ! apt-get source --print-uris zlib >/dev/null 2>&1; then
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
fi
