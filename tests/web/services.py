"""Services for the web tests: greetcard-web replicas and nginx on loopback
ports, started as children and always stopped again. Every wait is bounded."""
import contextlib
import json
import os
import re
import signal
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

LOOPBACK = "127.0.0.1"


class Replica:
    """greetcard-web on loopback: a free port unless one is given, jobs None
    for its default. Its standard output (the first line, then one JSON line
    a request) goes to a file, so that a long test never fills a pipe."""

    def __init__(self, program, jobs=None, env=None, port=0, args=()):
        self.program = program
        jobs_args = ["--jobs", str(jobs)] if jobs else []
        self.log = tempfile.TemporaryFile("w+")
        self.proc = subprocess.Popen(
            [program, "--bind", LOOPBACK, "--port", str(port)] + jobs_args + list(args),
            stdout=self.log, stderr=subprocess.PIPE, text=True,
            env=dict(os.environ, **(env or {})))
        line = ""
        end = time.monotonic() + 20
        while not line.endswith("\n") and time.monotonic() < end and self.proc.poll() is None:
            time.sleep(0.02)
            self.log.seek(0)
            line = self.log.readline()
        m = re.fullmatch(r"listening on http://127\.0\.0\.1:(\d+)/\n", line)
        if not m:
            self.stop()
            raise RuntimeError(f"greetcard-web did not start: {line!r} {self.proc.stderr.read()!r}")
        self.port = int(m.group(1))
        self.url = f"http://{LOOPBACK}:{self.port}/"

    def access_log(self):
        """The JSON lines it has written since it started, parsed."""
        self.log.seek(0)
        self.log.readline()
        return [json.loads(line) for line in self.log.read().splitlines() if line.startswith("{")]

    def asked(self, path, at_least=0, seconds=2):
        """How many requests for path (with its query) reached it, waiting up
        to `seconds` for `at_least`: a line is written once its answer has
        gone, so the client may have it first."""
        end = time.monotonic() + seconds
        while True:
            count = sum(1 for entry in self.access_log() if entry.get("path") == path)
            if count >= at_least or time.monotonic() > end:
                return count
            time.sleep(0.02)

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


# Debian's /etc/nginx/nginx.conf as it is installed, with only its pid, logs
# and include of sites pointed at the test's folder and the site under test.
DEBIAN_FRAME = """user www-data;
worker_processes auto;
pid {work}/nginx.pid;
error_log {work}/logs/error.log;
include /etc/nginx/modules-enabled/*.conf;

events {{
    worker_connections 768;
}}

http {{
    sendfile on;
    tcp_nopush on;
    types_hash_max_size 2048;

    include /etc/nginx/mime.types;
    default_type application/octet-stream;

    ssl_protocols TLSv1 TLSv1.1 TLSv1.2 TLSv1.3;
    ssl_prefer_server_ciphers on;

    access_log {work}/logs/access.log;

    gzip on;

    include {site};
}}
"""


def site_ports(site_text):
    """The replicas' ports the site's upstream names, and the port it listens on."""
    upstream = [int(p) for p in re.findall(r"(?m)^\s*server 127\.0\.0\.1:(\d+)\b", site_text)]
    listen = re.search(r"(?m)^\s*listen (\d+);", site_text)
    if not upstream or not listen:
        raise RuntimeError("the site names no replicas on 127.0.0.1 or no port of its own")
    return upstream, int(listen.group(1))


def require_free(port, why):
    with socket.socket() as s:
        # As the services bind: connections of an earlier run still closing do not count.
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind((LOOPBACK, port))
        except OSError as e:
            raise SystemExit(f"FAIL: port {port} on {LOOPBACK} is taken ({e.strerror}), and {why}: "
                             "stop what listens there and run the test again") from None


class Nginx:
    """Debian's nginx in the foreground with the site as installed, inside
    Debian's frame; the site's cache folder (/var/cache/greetcard) is made as
    the package makes it, on an empty /var/cache that only this nginx sees."""

    def __init__(self, site, work, www=None):
        self.work = work
        os.makedirs(os.path.join(work, "logs"), exist_ok=True)
        conf = os.path.join(work, "nginx.conf")
        with open(conf, "w") as f:
            f.write(DEBIAN_FRAME.format(work=work, site=site))
        with open(site) as f:
            root = re.search(r"(?m)^\s*root (/usr/share/\S+);", f.read())
        if not root:
            raise RuntimeError("the site serves no folder under /usr/share")
        prepare = ("mount -t tmpfs tmpfs /var/cache && "
                   "install -d -m 0700 -o www-data -g www-data /var/cache/greetcard && ")
        if www:
            # The page's files where the package puts them: /usr/share seen
            # through an overlay whose changes stay in this namespace's memory.
            prepare += ('mkdir -p "$1/overlay" && mount -t tmpfs tmpfs "$1/overlay" && '
                        'mkdir "$1/overlay/upper" "$1/overlay/work" && '
                        'mount -t overlay overlay -o "lowerdir=/usr/share,upperdir=$1/overlay/upper,'
                        'workdir=$1/overlay/work" /usr/share && '
                        'mkdir -p "$3" && mount --bind "$2" "$3" && ')
        prepare += 'exec nginx -c "$1/nginx.conf" -e "$1/logs/error.log" -g "daemon off;"'
        self.proc = subprocess.Popen(["unshare", "--mount", "sh", "-ec", prepare, "sh", work,
                                      os.path.abspath(www or work), root.group(1)],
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


@contextlib.contextmanager
def behind_nginx(program, site, work, www=None):
    """greetcard-web replicas on the ports the site's upstream names, behind
    nginx with the site as installed, the page's files (www) where the site
    looks for them; yields (replicas, nginx's port).
    Needs root (port 80, a mount namespace). Everything started is stopped
    again, also when a later start fails."""
    with open(site) as f:
        upstream, listen = site_ports(f.read())
    for port in upstream:
        require_free(port, "the site's upstream names it")
    require_free(listen, "the site listens on it")
    with contextlib.ExitStack() as stack:
        replicas = []
        for port in upstream:
            replicas.append(Replica(program, port=port))
            stack.callback(replicas[-1].stop)
        nginx = Nginx(os.path.abspath(site), work, www)
        stack.callback(nginx.stop)
        nginx.wait_listening(listen)
        yield replicas, listen


def get(url, headers=None, timeout=30):
    """(status, headers, body) of a GET; HTTP errors are answers too."""
    req = urllib.request.Request(url, headers=headers or {})
    try:
        with urllib.request.urlopen(req, timeout=timeout) as r:
            return r.status, r.headers, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, e.read()
