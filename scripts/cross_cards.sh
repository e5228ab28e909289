#!/usr/bin/env bash
# Whether the WebAssembly core makes the same card files as the Linux
# command-line tool: greetcard-card-files (one Node.js process for the whole
# table) writes the PNG and BMP of every order in tests/data/cross_cards.tsv,
# and each must be byte for byte `greetcard-cli render NAME [--greeting TEXT]
# [--set ...] -o x.png` (and x.bmp). The files are kept in
# build-browser/card-files/ (linux/ and browser/).
#   scripts/cross_cards.sh [LINUX_CLI]
set -euo pipefail
cd "$(dirname "$0")/.."

cli=${1:-build/src/greetcard-cli}
program=build-browser/src/app/browser/greetcard-card-files.js
table=tests/data/cross_cards.tsv
for p in "$cli" "$program"; do
    [ -f "$p" ] || { echo "cross_cards: $p is not built (scripts/dev.sh build, scripts/dev.sh browser)" >&2; exit 1; }
done

out=build-browser/card-files
rm -rf "$out"
mkdir -p "$out/linux" "$out/browser"

# fields LINE: name, greeting and settings of a line of the table. Not with
# read and IFS: a tab there joins empty fields (the empty name).
fields() {
    name=${1%%$'\t'*}
    local rest=${1#*$'\t'}
    greeting=${rest%%$'\t'*}
    settings=
    [ "$rest" = "$greeting" ] || settings=${rest#*$'\t'}
}

number=0
while IFS= read -r line; do
    fields "$line"
    number=$((number + 1))
    args=()
    [ "$greeting" = - ] || args+=(--greeting "${greeting#+}")
    for s in $settings; do args+=(--set "$s"); done
    for ext in png bmp; do
        "$cli" render "${args[@]}" -o "$out/linux/$number.$ext" -- "$name"
    done
done <"$table"

# This emscripten loads its .wasm with fetch() where fetch exists, and
# Node.js's takes no file paths.
timeout 600 node --no-experimental-fetch "$program" "$table" "$out/browser"

status=0
number=0
while IFS= read -r line; do
    fields "$line"
    number=$((number + 1))
    for ext in png bmp; do
        if cmp -s "$out/linux/$number.$ext" "$out/browser/$number.$ext"; then
            echo "cross_cards: the same $ext: '$name' $greeting $settings"
        else
            echo "cross_cards: a different $ext: '$name' $greeting $settings ($out/*/$number.$ext)"
            status=1
        fi
    done
done <"$table"
exit "$status"
