"""The README's set-up on loopback: Debian's nginx with the shipped site as it
is installed, and greetcard-web replicas on the ports its upstream names.
The page and its files come from nginx alone, a shared link's page (its
previews) from a replica, requests spread over both, a repeated card comes
from nginx's cache without reaching a replica (the replicas' access logs say
which was asked), a request hidden in the body of another changes no cached
card, /metrics is not served to the world, with one replica killed the other
answers all, and with none left the page still paints cards in chromium.
Needs root (port 80, a mount namespace for the cache folder): else skipped.

usage: nginx_test.py GREETCARD_WEB NGINX_SITE WORK_DIR WWW_DIR GREETCARD_CLI"""
import os
import re
import shutil
import socket
import sys
import threading

from services import LOOPBACK, behind_nginx, get


def raw(port, request, seconds=5):
    """What nginx sends back to bytes sent as given, until it closes."""
    with socket.create_connection((LOOPBACK, port), timeout=seconds) as s:
        s.sendall(request)
        data = b""
        try:
            while chunk := s.recv(65536):
                data += chunk
        except socket.timeout:
            pass
        return data


def smuggling(port, replicas):
    """A stranger hides a request for a card of their own in the body of a GET
    (with a length, or chunked), and a visitor asks for a card not cached yet
    right after; then again, from the cache. Every card nginx gives is the
    card of its address."""
    hidden = b"GET /card.png?name=smuggled&scale=4 HTTP/1.1\r\nHost: x\r\n\r\n"
    bodies = [b"Content-Length: %d\r\n\r\n%s" % (len(hidden), hidden),
              b"Transfer-Encoding: chunked\r\n\r\n%x\r\n%s\r\n0\r\n\r\n" % (len(hidden), hidden)]
    seen = {}

    def visit(path):
        status, headers, body = get(f"http://{LOOPBACK}:{port}/{path}")
        assert status == 200 and headers["X-Cache-Status"] == "MISS", (path, status, dict(headers))
        seen[path] = body

    for k in range(4):
        raw(port, b"GET /info.json?name=carrier HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + bodies[k % 2])
        # Two visitors at once: one of them is sent to the stranger's replica.
        visitors = [threading.Thread(target=visit, args=(f"card.png?name=visitor+{'v' * (2 * k + j + 1)}",))
                    for j in range(2)]
        for v in visitors:
            v.start()
        for v in visitors:
            v.join()
    assert len(seen) == 8, "a visitor was not answered"
    for path, body in seen.items():
        _, _, direct = get(replicas[0].url + path)
        status, headers, cached = get(f"http://{LOOPBACK}:{port}/{path}")
        assert status == 200 and headers["X-Cache-Status"] == "HIT", (path, status, dict(headers))
        assert body == direct and cached == direct, f"{path} is not the card of its address"
    # A body on a card's request: answered, but neither kept nor taken from the cache.
    with_body = raw(port, b"GET /card.png?name=with+a+body HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n"
                    b"Connection: close\r\n\r\nabc")
    assert b"X-Cache-Status: BYPASS" in with_body, with_body[:400]
    status, headers, _ = get(f"http://{LOOPBACK}:{port}/card.png?name=with+a+body")
    assert status == 200 and headers["X-Cache-Status"] == "MISS", dict(headers)


def static_page(base, replicas):
    """The page, its script and its module are nginx's files: no replica is
    asked for them. A shared link's page, with its previews, is a replica's."""
    status, headers, body = get(base)
    page = body.decode()
    assert status == 200 and headers["Cache-Control"] == "no-cache", (status, dict(headers))
    assert "'wasm-unsafe-eval'" in headers["Content-Security-Policy"], headers["Content-Security-Policy"]
    wasm = re.search(r'data-wasm="(/greetcard-page\.[0-9a-f]+\.wasm)"', page).group(1)
    status, headers, _ = get(base + wasm[1:], {"Accept-Encoding": "gzip"})
    assert status == 200 and headers["Content-Type"] == "application/wasm", (status, dict(headers))
    assert headers["Cache-Control"] == "public, max-age=31536000, immutable", dict(headers)
    assert headers["Content-Encoding"] == "gzip", dict(headers)
    for r in replicas:
        assert not r.access_log(), "a replica was asked for the page or its files"
    status, _, body = get(base + "?name=zoe")
    assert status == 200 and b'content="http://127.0.0.1/card.png?name=zoe"' in body, body[:2000]
    assert sum(r.asked("/?name=zoe", 1) for r in replicas) == 1, "a shared link's page did not come from a replica"


def painted_without_replicas(base, cli, work):
    """With no replica running, chromium gets the page from nginx, and a
    shared link (the page nginx falls back to) paints its card."""
    from browser_test import make_driver
    from paint_test import canvas_is, painted
    driver = make_driver()
    try:
        driver.get(base + "?name=janez")
        painted(driver)
        canvas_is(driver, cli, work, "janez")
        driver.save_screenshot(os.path.join(work, "page-nginx-alone.png"))
    finally:
        driver.quit()


def main():
    program, site, work, www, cli = sys.argv[1:6]
    if os.geteuid() != 0:
        print("skipped: the site listens on port 80 and nginx's cache is made in a mount namespace; needs root")
        sys.exit(77)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    with behind_nginx(program, site, work, www) as (replicas, port):
        base = f"http://{LOOPBACK}:{port}/"

        def asked(path, at_least=0):
            return [r.asked("/" + path, at_least) for r in replicas]

        static_page(base, replicas)

        # Spreading: cards not cached yet come from both replicas.
        for k in range(8):
            status, _, _ = get(base + f"info.json?name=spread+{'s' * (k + 1)}")
            assert status == 200, status
        spread = [sum(1 for e in r.access_log() if e.get("path", "").startswith("/info.json?name=spread")) for r in replicas]
        assert all(spread), f"the cards reached the replicas {spread} times, not both"

        # The cache: the second answer is nginx's own, the same bytes.
        path = "card.png?name=behind+nginx"
        status, first, body1 = get(base + path)
        assert status == 200 and first["X-Cache-Status"] == "MISS", (status, dict(first))
        status, second, body2 = get(base + path)
        assert status == 200 and second["X-Cache-Status"] == "HIT", dict(second)
        # The MISS's line is there once a line of the HIT would be too.
        assert max(asked(path, 1)) == 1 and sum(asked(path)) == 1, f"a HIT reached a replica: {asked(path)}"
        assert body1 == body2
        # Straight from a replica, the same bytes.
        status, _, direct = get(replicas[0].url + path)
        assert status == 200 and direct == body1

        smuggling(port, replicas)

        # The replicas' metrics are theirs to give, not the world's.
        status, _, _ = get(base + "metrics")
        assert status == 404, status
        status, _, body = get(replicas[0].url + "metrics")
        assert status == 200 and b"greetcard_web_requests_total" in body, status

        # Failover: one replica gone, every request is still answered.
        replicas[0].kill()
        for k in range(6):
            fallen = f"card.png?name=after+the+fall+{'x' * (k + 1)}"
            status, headers, body = get(base + fallen)
            assert status == 200 and body[:4] == b"\x89PNG", (k, status, body[:80])
            assert replicas[1].asked("/" + fallen, 1) == 1, f"{fallen} was not answered by the replica left"
        # Cached cards need no replica at all.
        replicas[1].kill()
        status, headers, body = get(base + path)
        assert status == 200 and headers["X-Cache-Status"] == "HIT" and body == body1
        painted_without_replicas(base, cli, work)
        print("nginx: the page from nginx, spread over both replicas, HIT from the cache, no smuggled card, "
              "failover answered every request, cards painted with no replica")


if __name__ == "__main__":
    main()
