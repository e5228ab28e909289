"""Load figures for greetcard-web from Debian's wrk, a client nobody here
wrote: a cached card at 32 connections, a small answer on one kept-alive
connection, uncached PNG cards (each request a new name) at 8 connections.
The service runs with --jobs 2. Installs wrk when it is missing (root).

usage: web_wrk.py BUILD_DIR [SECONDS]"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from services import Replica, get  # noqa: E402

# Each request a name not asked before: letters from a counter.
DISTINCT = """
counter = 0
request = function()
  counter = counter + 1
  local n, name = counter, ""
  while n > 0 do
    name = name .. string.char(97 + n % 26)
    n = math.floor(n / 26)
  end
  return wrk.format("GET", "/card.png?name=wrk+" .. name)
end
"""


def wrk(url, connections, seconds, script=None, header=None):
    args = ["wrk", "-t", "2" if connections > 1 else "1", "-c", str(connections), "-d", f"{seconds}s", "--latency"]
    if header:
        args += ["-H", header]
    with tempfile.NamedTemporaryFile("w", suffix=".lua") as lua:
        if script:
            lua.write(script)
            lua.flush()
            args += ["-s", lua.name]
        out = subprocess.run(args + [url], check=True, capture_output=True, text=True, timeout=seconds + 60).stdout

    def latency(p):
        m = re.search(rf"^\s+{p}%\s+([\d.]+)(us|ms|s)\s*$", out, re.M)
        return float(m.group(1)) * {"us": 0.001, "ms": 1, "s": 1000}[m.group(2)]

    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    errors = re.search(r"Socket errors: (.*)", out)
    return rate, latency(50), latency(99), int(non2xx.group(1)) if non2xx else 0, errors.group(1) if errors else "none"


def yardstick(build):
    """The median wall time of greetcard-cli painting one card, in this run:
    the machine is shared, and the uncached rate is read against it."""
    times = []
    with tempfile.TemporaryDirectory() as d:
        for _ in range(5):
            t = time.monotonic()
            subprocess.run([os.path.join(build, "src", "greetcard-cli"), "render", "ana novak", "-o", f"{d}/x.png"],
                           check=True, capture_output=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
            times.append(time.monotonic() - t)
    return sorted(times)[2] * 1000


def main():
    if not shutil.which("wrk"):
        subprocess.run(["apt-get", "install", "-y", "-qq", "wrk"], check=True)
    build = sys.argv[1]
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    replica = Replica(os.path.join(build, "src", "greetcard-web"), jobs=2)
    try:
        card = replica.url + "card.png?name=ana+novak"
        _, headers, _ = get(card)  # in the cache from now on
        tag = headers["ETag"]
        print("| load (wrk) | connections | answers/s | p50 ms | p99 ms | non-2xx | socket errors |")
        print("|---|---|---|---|---|---|---|")
        for what, url, c, script, header in (
                ("cached PNG card", card, 32, None, None),
                ("304 (If-None-Match)", card, 32, None, f"If-None-Match: {tag}"),
                ("/healthz, one kept-alive connection", replica.url + "healthz", 1, None, None),
                ("uncached PNG cards", replica.url, 8, DISTINCT, None)):
            rate, p50, p99, non2xx, errors = wrk(url, c, seconds, script, header)
            print(f"| {what} | {c} | {rate:.1f} | {p50:.2f} | {p99:.2f} | {non2xx} | {errors} |", flush=True)
    finally:
        replica.stop()
    print(f"\nyardstick: greetcard-cli render of one PNG card, median of 5: {yardstick(build):.0f} ms; "
          f"load average {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
