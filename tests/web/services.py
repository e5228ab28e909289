"""Services for the web tests: greetcard-web replicas and nginx on loopback
ports, started as children and always stopped again. Every wait is bounded."""
import contextlib
import os
import re
import signal
import socket
import subprocess
import time
import urllib.error
import urllib.request

LOOPBACK = "127.0.0.1"


def free_port():
    with socket.socket() as s:
        s.bind((LOOPBACK, 0))
        return s.getsockname()[1]


class Replica:
    """greetcard-web on a free loopback port; jobs None for its default."""

    def __init__(self, program, jobs=None, env=None):
        jobs_args = ["--jobs", str(jobs)] if jobs else []
        self.proc = subprocess.Popen(
            [program, "--bind", LOOPBACK, "--port", "0"] + jobs_args,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
            env=dict(os.environ, **(env or {})))
        line = self.proc.stdout.readline()
        m = re.fullmatch(r"listening on http://127\.0\.0\.1:(\d+)/\n", line)
        if not m:
            self.stop()
            raise RuntimeError(f"greetcard-web did not start: {line!r} {self.proc.stderr.read()!r}")
        self.port = int(m.group(1))
        self.url = f"http://{LOOPBACK}:{self.port}/"

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=10)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.kill()


class Nginx:
    """nginx in the foreground with its own prefix, logs and cache in `work`."""

    def __init__(self, conf_text, work):
        self.work = work
        os.makedirs(os.path.join(work, "logs"), exist_ok=True)
        conf = os.path.join(work, "nginx.conf")
        with open(conf, "w") as f:
            f.write(conf_text)
        globals_ = f"daemon off; pid {work}/nginx.pid;"
        if os.geteuid() == 0:
            # Workers would otherwise run as nobody, who cannot enter the build tree.
            globals_ += " user root;"
        self.proc = subprocess.Popen(
            ["nginx", "-p", work + "/", "-c", conf, "-e", f"{work}/logs/error.log", "-g", globals_],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

    def wait_listening(self, port, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.proc.poll() is not None:
                raise RuntimeError("nginx stopped: " + self.proc.stderr.read())
            try:
                with socket.create_connection((LOOPBACK, port), timeout=1):
                    return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("nginx did not listen in time")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGQUIT)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=10)


def config_for(shipped, replicas, port, work):
    """The shipped configuration on test ports and paths; the only addition
    names the replica that answered, for the test to see."""
    text = re.sub(r"(?m)^\s*server 127\.0\.0\.1:\d+ .*\n", "", shipped)
    servers = "".join(f"        server {LOOPBACK}:{r.port} max_fails=1 fail_timeout=30s;\n" for r in replicas)
    text = text.replace("        keepalive 16;", servers + "        keepalive 16;")
    text = text.replace("listen 80;", f"listen {LOOPBACK}:{port};")
    text = text.replace("/var/cache/nginx/greetcard", f"{work}/cache")
    text = text.replace("worker_processes auto;", "worker_processes 1;")
    text = text.replace("add_header X-Cache-Status", "add_header X-Upstream $upstream_addr always;\n            add_header X-Cache-Status")
    assert text.count(f"server {LOOPBACK}:") == len(replicas), "the upstream block was not found"
    return text


@contextlib.contextmanager
def behind_nginx(program, shipped, work, count=2):
    """`count` greetcard-web replicas behind nginx with the shipped
    configuration; yields (replicas, nginx's port). Everything started is
    stopped again, also when a later start fails."""
    with contextlib.ExitStack() as stack:
        replicas = []
        for _ in range(count):
            replicas.append(Replica(program))
            stack.callback(replicas[-1].stop)
        port = free_port()
        nginx = Nginx(config_for(shipped, replicas, port, work), work)
        stack.callback(nginx.stop)
        nginx.wait_listening(port)
        yield replicas, port


def get(url, headers=None, timeout=30):
    """(status, headers, body) of a GET; HTTP errors are answers too."""
    req = urllib.request.Request(url, headers=headers or {})
    try:
        with urllib.request.urlopen(req, timeout=timeout) as r:
            return r.status, r.headers, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, e.read()
