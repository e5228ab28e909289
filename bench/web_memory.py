"""Peak memory of greetcard-web under the mixes that once took it past its
unit's MemoryMax=300M, with --jobs 2 and --jobs 8: 32 clients fetching a
cached animated card of about 5 MB while 6 print cards (scale=4) paint, and
8 print cards painting at once. Each mix on a fresh service; peak = VmHWM.

usage: web_memory.py BUILD_DIR"""
import os
import sys
import threading
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from services import Replica  # noqa: E402

BIG_WEBP = "card.webp?name=maximilijan+aleksander+vrhovnik"  # 4.8 MB


def peak_mb(replica):
    with open(f"/proc/{replica.proc.pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def fetch(url, statuses):
    try:
        with urllib.request.urlopen(url, timeout=120) as r:
            r.read()
            statuses.append(r.status)
    except urllib.error.HTTPError as e:
        statuses.append(e.code)
    except OSError:
        statuses.append("failed")


def paint_prints(replica, count, tag, statuses):
    threads = [threading.Thread(target=fetch, args=(replica.url + f"card.png?name=print+{tag}+{'p' * (k + 1)}&scale=4",
                                                    statuses)) for k in range(count)]
    for t in threads:
        t.start()
    return threads


def mix_webp_and_prints(replica):
    fetch(replica.url + BIG_WEBP, [])  # cached from now on
    statuses, webp = [], []
    stop = time.monotonic() + 1e9
    done = threading.Event()

    def client():
        while not done.is_set() and time.monotonic() < stop:
            fetch(replica.url + BIG_WEBP, webp)

    clients = [threading.Thread(target=client) for _ in range(32)]
    for c in clients:
        c.start()
    for t in paint_prints(replica, 6, "w", statuses):
        t.join()
    done.set()
    for c in clients:
        c.join()
    return statuses, len(webp)


def mix_prints(replica):
    statuses = []
    for t in paint_prints(replica, 8, "e", statuses):
        t.join()
    return statuses, 0


def main():
    web = os.path.join(sys.argv[1], "src", "greetcard-web")
    print("| mix | --jobs | print cards: answers | WebP answers | peak MB |")
    print("|---|---|---|---|---|")
    for jobs in (2, 8):
        for name, mix in (("32 clients fetching a cached 4.8 MB WebP, 6 scale=4 PNGs painting", mix_webp_and_prints),
                          ("8 scale=4 PNGs at once", mix_prints)):
            replica = Replica(web, jobs=jobs)
            try:
                statuses, webps = mix(replica)
                counts = ", ".join(f"{s}: {statuses.count(s)}" for s in sorted(set(statuses), key=str))
                print(f"| {name} | {jobs} | {counts} | {webps or ''} | {peak_mb(replica):.0f} |", flush=True)
            finally:
                replica.stop()


if __name__ == "__main__":
    main()
