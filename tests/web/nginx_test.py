"""Two greetcard-web replicas behind nginx with the shipped configuration:
requests spread over both, a repeated card comes from nginx's cache without
reaching a replica, and with one replica killed the other answers all.

usage: nginx_test.py GREETCARD_WEB NGINX_CONF WORK_DIR"""
import os
import shutil
import sys

from services import LOOPBACK, behind_nginx, get


def main():
    program, shipped_conf, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(shipped_conf) as f:
        shipped = f.read()

    with behind_nginx(program, shipped, work) as (replicas, port):
        base = f"http://{LOOPBACK}:{port}/"
        addresses = {f"{LOOPBACK}:{r.port}" for r in replicas}

        # Spreading: answers that are never cached come from both replicas.
        seen = set()
        for _ in range(8):
            status, headers, body = get(base + "healthz")
            assert status == 200 and body == b"ok", (status, body)
            seen.add(headers["X-Upstream"])
        assert seen == addresses, f"requests reached {seen}, not both of {addresses}"

        # The cache: the second answer is nginx's own, the same bytes.
        card = base + "card.png?name=behind+nginx"
        status, first, body1 = get(card)
        assert status == 200 and first["X-Cache-Status"] == "MISS", (status, dict(first))
        assert first["X-Upstream"] in addresses
        status, second, body2 = get(card)
        assert status == 200 and second["X-Cache-Status"] == "HIT", dict(second)
        assert second.get("X-Upstream") in (None, "", "-"), "a HIT reached a replica: " + second["X-Upstream"]
        assert body1 == body2
        # Straight from a replica, the same bytes.
        status, _, direct = get(replicas[0].url + "card.png?name=behind+nginx")
        assert status == 200 and direct == body1

        # Failover: one replica gone, every request is still answered.
        replicas[0].kill()
        alive = f"{LOOPBACK}:{replicas[1].port}"
        for k in range(6):
            status, headers, body = get(base + f"card.png?name=after+the+fall+{'x' * (k + 1)}")
            assert status == 200 and body[:4] == b"\x89PNG", (k, status, body[:80])
            assert headers["X-Upstream"].endswith(alive), headers["X-Upstream"]
            status, _, body = get(base + "healthz")
            assert status == 200, status
        # Cached cards need no replica at all.
        replicas[1].kill()
        status, headers, body = get(card)
        assert status == 200 and headers["X-Cache-Status"] == "HIT" and body == body1
        print("nginx: spread over both replicas, HIT from the cache, failover answered every request")


if __name__ == "__main__":
    main()
