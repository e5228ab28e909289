#!/usr/bin/env bash
# Lighthouse's mobile audit (slow 4G, a mid-range phone's processor) of a
# shared link, with Debian's chromium, against greetcard-web on loopback:
# largest contentful paint, performance, accessibility and what was
# transferred. Lighthouse comes from npm (12.2.3: the last for Node.js 20),
# installed once into build/lighthouse. By hand, not in the tests:
#   bash bench/lighthouse.sh [BUILD_DIR] [NAME]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
name=${2:-ana novak}
tool=$build/lighthouse
# The npm package and Debian's: scripts/dev.sh (lighthouse_packages).
if [ ! -x "$tool/node_modules/.bin/lighthouse" ]; then
    mkdir -p "$tool"
    npm install --prefix "$tool" --no-audit --no-fund -E lighthouse@12.2.3 >/dev/null
fi

log=$(mktemp)
"$build/src/greetcard-web" --port 0 --jobs 1 >"$log" &
web=$!
trap 'kill "$web" 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 100); do grep -q '^listening on' "$log" && break; sleep 0.1; done
url=$(sed -n 's/^listening on \(.*\)$/\1/p' "$log")
query=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.urlencode({"name": sys.argv[1]}))' "$name")

out=$build/lighthouse/report.json
CHROME_PATH=/usr/bin/chromium "$tool/node_modules/.bin/lighthouse" "$url?$query" --quiet \
    --chrome-flags="--headless=new --no-sandbox --disable-gpu" --only-categories=performance,accessibility \
    --output=json --output-path="$out"
python3 - "$out" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
a = r["audits"]
print(f"performance {r['categories']['performance']['score'] * 100:.0f}, "
      f"accessibility {r['categories']['accessibility']['score'] * 100:.0f}")
for key in ("first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "speed-index"):
    print(f"{a[key]['title']}: {a[key]['displayValue']}")
print(f"transferred: {a['total-byte-weight']['numericValue'] / 1024:.0f} KiB")
PY
