"""The fault table of the web-safety issue, row by row, over loopback with raw
sockets: what a stranger or an odd client sends and what must come back.

usage: fault_table_test.py GREETCARD_WEB       start the service and run every row
       fault_table_test.py --port PORT          only the HTTP rows (1-5), against any
                                                server answering /healthz (the library probes)
Prints one line a row; exit status 1 when a row fails."""
import re
import socket
import sys
import threading
import time

from services import LOOPBACK, Replica

HOST = LOOPBACK


def connect(port, timeout=10):
    s = socket.create_connection((HOST, port), timeout=timeout)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def read_all(s, seconds):
    """Everything until the server closes or `seconds` pass."""
    s.settimeout(0.2)
    data = b""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            chunk = s.recv(65536)
        except socket.timeout:
            continue
        except OSError:
            break
        if not chunk:
            return data, True
        data += chunk
    return data, False


def statuses(data):
    # An answer may follow the body of the one before on the same line.
    return [int(m) for m in re.findall(rb"HTTP/1\.[01] (\d{3}) ", data)]


def exchange(port, raw, seconds=3):
    s = connect(port)
    try:
        s.sendall(raw)
    except OSError:
        pass
    data, closed = read_all(s, seconds)
    s.close()
    return data, closed


def first_status(port, raw, seconds=3):
    data, _ = exchange(port, raw, seconds)
    st = statuses(data)
    return st[0] if st else None


def header_values(data, name):
    head = data.split(b"\r\n\r\n", 1)[0].decode("latin-1")
    return [line.split(":", 1)[1].strip() for line in head.split("\r\n")[1:]
            if line.split(":", 1)[0].strip().lower() == name.lower()]


def simple_get(port, target, extra=""):
    data, _ = exchange(port, f"GET {target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n{extra}\r\n".encode(), 60)
    head, _, body = data.partition(b"\r\n\r\n")
    st = statuses(data)
    return (st[0] if st else None), data, body


# --- the rows --------------------------------------------------------------

def row1_smuggling(port):
    s = connect(port)
    s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 50\r\n\r\n")
    time.sleep(0.2)
    s.sendall(b"GET /info.json?name=smuggled HTTP/1.1\r\nHost: x\r\n\r\n")
    data, _ = read_all(s, 3)
    s.close()
    n = data.count(b"HTTP/1.1 ")
    return n == 1 and b"smuggled" not in data, f"{n} answer(s) to one request with a 50-byte body"


def row2_pipelining(port):
    s = connect(port)
    s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\nGET /no-such-thing HTTP/1.1\r\nHost: x\r\n\r\n")
    data, _ = read_all(s, 1.5)
    s.close()
    st = statuses(data)
    return st == [200, 404], f"two requests in one write answered {st}"


def row3_keepalive_latency(port):
    s = connect(port)
    times = []
    for _ in range(21):
        t = time.perf_counter()
        s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n")
        data = b""
        while not (b"\r\n\r\n" in data and data.endswith(b"ok")):
            chunk = s.recv(4096)
            if not chunk:
                break
            data += chunk
        times.append(time.perf_counter() - t)
    s.close()
    p50 = sorted(times[1:])[10] * 1000
    # Waiting for an acknowledgement before the body costs about 40 ms.
    return p50 <= 20, f"kept-alive /healthz p50 {p50:.2f} ms"


def row4_statuses(port):
    got = {}
    s = connect(port, timeout=30)
    s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\nAcc")
    t = time.monotonic()
    data, _ = read_all(s, 20)
    s.close()
    st = statuses(data)
    got["half-sent"] = (st[0] if st else None, round(time.monotonic() - t, 1))
    got["HTTP/2.0"] = first_status(port, b"GET /healthz HTTP/2.0\r\nHost: x\r\n\r\n")
    got["HTTP/9.9"] = first_status(port, b"GET /healthz HTTP/9.9\r\nHost: x\r\n\r\n")
    got["BREW"] = first_status(port, b"BREW /healthz HTTP/1.1\r\nHost: x\r\n\r\n")
    got["no Host"] = first_status(port, b"GET /healthz HTTP/1.1\r\n\r\n")
    got["two Hosts"] = first_status(port, b"GET /healthz HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n")
    ok = (got["half-sent"][0] == 408 and got["HTTP/2.0"] == 505 and got["HTTP/9.9"] == 505
          and got["BREW"] in (501, 405) and got["no Host"] == 400 and got["two Hosts"] == 400)
    return ok, str(got)


def row5_long(port):
    got = {}
    for kib in (9, 16, 64):
        got[f"line {kib} KiB"] = first_status(port, b"GET /healthz?" + b"a" * (kib * 1024) + b" HTTP/1.1\r\nHost: x\r\n\r\n")
        got[f"headers {kib} KiB"] = first_status(
            port, b"GET /healthz HTTP/1.1\r\nHost: x\r\n" + b"X-A: " + b"b" * 100 + b"\r\n" * 0
            + b"".join(b"X-%d: %s\r\n" % (k, b"c" * 100) for k in range(kib * 1024 // 108)) + b"\r\n")
    ok = all(v == 414 for k, v in got.items() if k.startswith("line")) and \
        all(v == 431 for k, v in got.items() if k.startswith("headers"))
    return ok, str(got)


def row6_10_busy_answers(port):
    # Many distinct animations at once on one painting thread: admitted by the
    # wait they would have (an animation is about 1.3 s of painting, the
    # bound 2 s), so only the first two are taken; the rest are busy, each
    # with one Cache-Control and a Retry-After.
    answers = []

    def ask(k):
        data, _ = exchange(port, f"GET /card.webp?name=busy+{'x' * (k + 1)} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n".encode(), 60)
        answers.append(data)

    threads = [threading.Thread(target=ask, args=(k,)) for k in range(12)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    busy = [a for a in answers if statuses(a)[:1] == [503]]
    painted = [a for a in answers if statuses(a)[:1] == [200]]
    bad = [header_values(a, "Cache-Control") for a in busy if len(header_values(a, "Cache-Control")) != 1
           or not header_values(a, "Retry-After")]
    return (1 <= len(painted) <= 3 and len(busy) + len(painted) == 12 and not bad,
            f"{len(painted)} painted, {len(busy)} busy of 12; Cache-Control of the bad ones: {bad}")


def row7_equals_in_values(port):
    st_name, _, body_name = simple_get(port, "/info.json?name=ana=bob")
    st, _, body = simple_get(port, "/info.json?name=ana&greeting=E%3Dmc2")
    st2, _, body2 = simple_get(port, "/info.json?name=ana&greeting=E=mc2")
    ok = st_name == 400 and st == 200 and st2 == 200 and body == body2 and b"E=mc2" in body2
    return ok, f"name=ana=bob {st_name} {body_name[:60]!r}; greeting=E=mc2 {st2}, same as %3D: {body == body2}"


def row8_ranges(port):
    st, data, body = simple_get(port, "/card.png?name=ana")
    tag = header_values(data, "ETag")[0]
    size = len(body)
    got = {}
    st1, d1, b1 = simple_get(port, "/card.png?name=ana", "Range: bytes=0-9\r\nIf-Range: \"other\"\r\n")
    got["If-Range other"] = (st1, len(b1))
    st2, d2, b2 = simple_get(port, "/card.png?name=ana", f"Range: bytes=0-9\r\nIf-Range: {tag}\r\n")
    got["If-Range same"] = (st2, len(b2))
    st3, d3, _ = simple_get(port, "/card.png?name=ana", "Range: bytes=999999999-\r\n")
    got["past the end"] = (st3, header_values(d3, "Content-Range"))
    st4, d4, _ = simple_get(port, "/card.png?name=bad1", "Range: bytes=0-9\r\n")
    got["400"] = (st4, header_values(d4, "Content-Range"))
    ok = (got["If-Range other"] == (200, size) and got["If-Range same"] == (206, 10)
          and got["past the end"] == (416, [f"bytes */{size}"]) and got["400"] == (400, []))
    return ok, str(got)


def row10_idle_connections(port):
    idle = []
    for _ in range(300):
        idle.append(connect(port))
    time.sleep(0.5)
    t = time.monotonic()
    st, _, _ = simple_get(port, "/info.json?name=among+the+idle")
    took = time.monotonic() - t
    for s in idle:
        s.close()
    return st == 200 and took < 1, f"with 300 idle connections: {st} in {took * 1000:.0f} ms"


def row11_page_caching(port):
    st, data, body = simple_get(port, "/?name=ana")
    cc = header_values(data, "Cache-Control")
    tag = header_values(data, "ETag")
    assets = re.findall(rb'(?:href|src)="(/[a-z]+\.[0-9a-f]{8,}\.(?:js|css))"', body)
    asset_cc = [header_values(simple_get(port, a.decode())[1], "Cache-Control") for a in assets]
    st304, _, _ = simple_get(port, "/?name=ana", f"If-None-Match: {tag[0]}\r\n") if tag else (None, 0, 0)
    ok = (cc == ["no-cache"] and st304 == 304 and len(assets) == 2
          and all(c == ["public, max-age=31536000, immutable"] for c in asset_cc))
    return ok, f"page {cc}, 304 on its tag: {st304}, assets {[a.decode() for a in assets]} {asset_cc}"


HTTP_ROWS = [row1_smuggling, row2_pipelining, row3_keepalive_latency, row4_statuses, row5_long]
SERVICE_ROWS = [row6_10_busy_answers, row7_equals_in_values, row8_ranges, row10_idle_connections,
                row11_page_caching]


def run(port, rows):
    failed = 0
    for row in rows:
        try:
            ok, what = row(port)
        except Exception as e:  # a row that cannot even be asked fails
            ok, what = False, f"{e.__class__.__name__}: {e}"
        failed += not ok
        print(f"{'ok  ' if ok else 'FAIL'} {row.__name__}: {what}", flush=True)
    return failed


def main():
    if sys.argv[1] == "--port":
        sys.exit(1 if run(int(sys.argv[2]), HTTP_ROWS) else 0)
    replica = Replica(sys.argv[1], jobs=1)
    try:
        failed = run(replica.port, HTTP_ROWS + SERVICE_ROWS)
    finally:
        replica.stop()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
