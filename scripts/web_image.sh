#!/usr/bin/env bash
# Builds an OCI image of the web service from the Debian package:
#   scripts/web_image.sh PACKAGE.deb OUT
# OUT/rootfs.tar is the root file system and OUT/greetcard-web-oci.tar the
# image (an OCI layout: `podman load`, `skopeo copy oci-archive:…`).
#
# The root holds greetcard-web as the package installs it and the Debian
# packages of the libraries it links, extracted by mmdebstrap from Debian's
# archive, and nothing else: no shell, no package manager. It runs as an
# unprivileged user (10001) and needs no writable file system.
set -euo pipefail

deb=$(realpath "$1") out=$2
mkdir -p "$out"
out=$(realpath "$out")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "web_image: $*" >&2
    exit 1
}

dpkg-deb -x "$deb" "$work/pkg"
program=$work/pkg/usr/bin/greetcard-web
[ -x "$program" ] || fail "$deb holds no usr/bin/greetcard-web"

# The Debian packages of every library the program loads, found through this
# machine's dynamic linker: the same packages, from the same suite.
libs=$(ldd "$program" | awk '$3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }')
packages=()
for lib in $libs; do
    real=$(readlink -f "$lib")
    pkg=""
    for p in "$lib" "$real" "/usr$lib" "/usr$real" "${lib#/usr}" "${real#/usr}"; do
        pkg=$(dpkg -S "$p" 2>/dev/null | head -n1 | sed -E 's/:.*//') && [ -n "$pkg" ] && break
    done
    [ -n "$pkg" ] || fail "no Debian package holds $lib"
    packages+=("$pkg")
done
include=$(printf '%s\n' "${packages[@]}" | sort -u | paste -sd, -)
echo "web_image: libraries from $include"

# extract: the named packages are only unpacked; none of their maintainer
# scripts runs and nothing else comes along. It runs no hooks, so the rest
# is added to the unpacked folder here.
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
root=$work/root
mmdebstrap --quiet --variant=extract --format=directory --include="$include" "$suite" "$root" \
    >"$work/mmdebstrap.log" 2>&1 || { cat "$work/mmdebstrap.log" >&2; fail "mmdebstrap failed"; }
install -D -m 0755 "$program" "$root/usr/bin/greetcard-web"
install -d "$root/usr/share/doc/greetcard"
install -m 0644 "$work"/pkg/usr/share/doc/greetcard/copyright* "$root/usr/share/doc/greetcard/"
rm -rf "$root"/usr/share/doc/*/changelog* "$root"/usr/share/man "$root"/usr/share/lintian \
    "$root"/var/cache/apt "$root"/var/lib/apt "$root"/var/lib/dpkg
echo "greetcard:x:10001:10001::/nonexistent:/usr/sbin/nologin" >"$root/etc/passwd"
echo "greetcard:x:10001:" >"$root/etc/group"
# The same bytes for the same packages: sorted, root's, no time stamps.
tar --sort=name --numeric-owner --owner=0 --group=0 --mtime=@0 -C "$root" -cf "$out/rootfs.tar" .

# The OCI layout: one gzip layer, its config and the manifest, named by digest.
python3 - "$out/rootfs.tar" "$work/oci" <<'PY'
import gzip, hashlib, json, os, sys
rootfs, oci = sys.argv[1], sys.argv[2]
blobs = os.path.join(oci, "blobs", "sha256")
os.makedirs(blobs)
def blob(data):
    d = hashlib.sha256(data).hexdigest()
    open(os.path.join(blobs, d), "wb").write(data)
    return "sha256:" + d, len(data)
raw = open(rootfs, "rb").read()
layer, layer_size = blob(gzip.compress(raw, 9, mtime=0))
config = {
    "architecture": "amd64", "os": "linux",
    "config": {
        "User": "10001:10001",
        "Entrypoint": ["/usr/bin/greetcard-web", "--bind", "0.0.0.0", "--port", "8080"],
        "ExposedPorts": {"8080/tcp": {}},
        "Env": ["PATH=/usr/bin"],
        "StopSignal": "SIGTERM",
    },
    "rootfs": {"type": "layers", "diff_ids": ["sha256:" + hashlib.sha256(raw).hexdigest()]},
}
cfg, cfg_size = blob(json.dumps(config, sort_keys=True).encode())
manifest = {
    "schemaVersion": 2, "mediaType": "application/vnd.oci.image.manifest.v1+json",
    "config": {"mediaType": "application/vnd.oci.image.config.v1+json", "digest": cfg, "size": cfg_size},
    "layers": [{"mediaType": "application/vnd.oci.image.layer.v1.tar+gzip", "digest": layer, "size": layer_size}],
}
man, man_size = blob(json.dumps(manifest, sort_keys=True).encode())
index = {"schemaVersion": 2, "manifests": [{
    "mediaType": "application/vnd.oci.image.manifest.v1+json", "digest": man, "size": man_size,
    "annotations": {"org.opencontainers.image.ref.name": "greetcard-web"}}]}
json.dump(index, open(os.path.join(oci, "index.json"), "w"))
json.dump({"imageLayoutVersion": "1.0.0"}, open(os.path.join(oci, "oci-layout"), "w"))
PY
tar -C "$work/oci" -cf "$out/greetcard-web-oci.tar" oci-layout index.json blobs
size=$(tar -tvf "$out/rootfs.tar" | awk '{ s += $3 } END { printf "%.1f", s / 1048576 }')
echo "web_image: $out/greetcard-web-oci.tar, root file system $size MiB unpacked"
