"""Load on greetcard-web over loopback, alone and behind nginx; stops by
itself. Prints a table for docs/performance.md.

usage: web_load.py BUILD_DIR [UNCACHED_REQUESTS] [CACHED_REQUESTS]
  (defaults 300 and 2000: every uncached request is a whole card painted)"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from services import Replica, behind_nginx  # noqa: E402


def peak_mb(replica):
    with open(f"/proc/{replica.proc.pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def cpu_seconds(replica):
    """User and system time the replica has used so far."""
    with open(f"/proc/{replica.proc.pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def load(build, port, prefix, requests, concurrency, mode, first=0):
    out = subprocess.run([os.path.join(build, "bench", "greetcard-load"), str(port), prefix, str(requests),
                          str(concurrency), mode, str(first)],
                         check=True, capture_output=True, text=True, timeout=900).stdout
    return json.loads(out)


def row(what, r, peak=None, cpu=None):
    statuses = ", ".join(f"{s}: {n}" for s, n in sorted(r["statuses"].items()))
    for status, body in r.get("examples", {}).items():
        print(f"<!-- {status}: {body} -->", file=sys.stderr)
    print(f"| {what} | {r['concurrency']} | {r['requests']} | {r['answered_per_second']:.1f} | "
          f"{r['p50_ms']:.0f} | {r['p99_ms']:.0f} | {statuses} | {r['failed']} |"
          + (f" {peak:.0f} |" if peak is not None else " |")
          + (f" {cpu * 1000:.0f} |" if cpu is not None else " |"))
    sys.stdout.flush()


def main():
    build = sys.argv[1]
    uncached = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    cached = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
    web = os.path.join(build, "src", "greetcard-web")
    print("| load | concurrency | requests | answers/s | p50 ms | p99 ms | statuses | failed | peak MB "
          "| CPU ms an answer |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    replica = Replica(web)
    try:
        first = 0
        for c in (1, 8, 32):
            before = cpu_seconds(replica)
            r = load(build, replica.port, "/card.png?name=", uncached, c, "distinct", first)
            first += uncached
            painted = r["statuses"].get("200", 0)
            row("uncached PNG cards", r, peak_mb(replica), (cpu_seconds(replica) - before) / max(painted, 1))
        for c in (8, 32):
            row("cached PNG (in-process cache)", load(build, replica.port, "/card.png?name=", cached, c, "same"),
                peak_mb(replica))
        row("304 (If-None-Match)", load(build, replica.port, "/card.png?name=", cached, 32, "etag"), peak_mb(replica))
    finally:
        replica.stop()

    site = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "deploy", "nginx-site.conf")
    with tempfile.TemporaryDirectory() as work, behind_nginx(web, site, work) as (_, port):
        load(build, port, "/card.png?name=", 1, 1, "same")  # the first fills the cache
        row("nginx cache HIT", load(build, port, "/card.png?name=", cached, 32, "same"))
        row("uncached PNG cards, nginx + 2 replicas", load(build, port, "/card.png?name=", uncached, 8,
                                                            "distinct", 10 ** 6))


if __name__ == "__main__":
    main()
