"""The slow-client and oversized-request cases against an HTTP server on a
loopback port: how long a half-sent request is kept, whether endless headers
or a large body are read into memory. usage: probe.py PORT PID"""
import socket
import sys
import time


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024


def held_for(port, data, limit=30):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(data)
    s.settimeout(limit)
    t = time.monotonic()
    try:
        while s.recv(4096):
            pass
    except socket.timeout:
        return f"still open after {limit} s"
    finally:
        s.close()
    return f"dropped after {time.monotonic() - t:.1f} s"


def stream(port, head, filler, megabytes, pid):
    s = socket.create_connection(("127.0.0.1", port))
    s.settimeout(5)
    before = rss_mb(pid)
    sent = 0
    try:
        s.sendall(head)
        chunk = filler * (65536 // len(filler))
        while sent < megabytes << 20:
            s.sendall(chunk)
            sent += len(chunk)
    except OSError as e:
        return f"cut after {sent >> 10} KiB ({e.__class__.__name__}), RSS {before:.0f} -> {rss_mb(pid):.0f} MB"
    finally:
        s.close()
    return f"all {megabytes} MiB taken, RSS {before:.0f} -> {rss_mb(pid):.0f} MB"


port, pid = int(sys.argv[1]), int(sys.argv[2])
print("half-sent request:", held_for(port, b"GET /healthz HTTP/1.1\r\nHost: x\r\nAcc"))
print("endless headers:", stream(port, b"GET /healthz HTTP/1.1\r\nHost: x\r\n", b"X-A: 0123456789abcdef\r\n", 64, pid))
print("large body:", stream(port, b"POST /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 1073741824\r\n\r\n", b"x", 256, pid))
