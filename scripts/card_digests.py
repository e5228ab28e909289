#!/usr/bin/env python3
"""Digests of cards as a greetcard-cli build paints them, for the table in
tests/data/card_digests.txt that the core's cards are checked against.

    scripts/card_digests.py GREETCARD-CLI > tests/data/card_digests.txt

Each card is rendered as BMP; its digest is the first 16 hex digits of the
SHA-256 of its pixels as 32-bit words 0xFFRRGGBB stored little-endian, rows
top to bottom. `picture` covers the rows above the caption (490 rows at
scale 1, N times that at scale N), `card` all of them. Lines are tab
separated: name, greeting (\\N for the default one), settings (space
separated, - for none), scale, picture digest, card digest.
"""
import hashlib
import os
import struct
import subprocess
import sys
import tempfile

CAPTION_TOP = 490

NAMES = ["ana novak", "", "zoe", "janez", "eva", "happy new year", "z" * 20 + " " + "z" * 79, "a b c"]
GREETINGS = [None, "", "Srečno 2027!", "AVATAR Wave To kerning", "שנה טובה ומתוקה", "e\u0301a\u0300 o\u0308\u0327"]
SETTINGS = [[], ["r0=0", "tip1=2"], ["tip1=0", "tip2=-3", "tip3=1e9"], ["fak1=2.5", "korakfi1=0.01"]]


def cases():
    for name in NAMES:
        yield name, None, [], 1
    for greeting in GREETINGS[1:]:
        yield "ana novak", greeting, [], 1
    for settings in SETTINGS[1:]:
        yield "ana novak", None, settings, 1
    for scale in (2, 4):
        yield "ana novak", None, [], scale
        yield "zoe", "Srečno 2027!", [], scale
        yield "eva", None, ["tip1=3", "tip2=2", "tip3=4"], scale
    for tip1 in range(1, 16):
        for tip2 in range(1, 4):
            for tip3 in range(1, 5):
                yield "ana novak", None, [f"tip1={tip1}", f"tip2={tip2}", f"tip3={tip3}"], 1


def digests(path, scale):
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    assert bits == 24
    stride = (width * 3 + 3) & ~3
    bottom_up = height > 0
    height = abs(height)
    picture, card = hashlib.sha256(), hashlib.sha256()
    for y in range(height):
        row_at = offset + stride * ((height - 1 - y) if bottom_up else y)
        row = data[row_at:row_at + width * 3]
        words = bytearray(width * 4)
        words[0::4] = row[0::3]
        words[1::4] = row[1::3]
        words[2::4] = row[2::3]
        words[3::4] = b"\xff" * width
        card.update(words)
        if y < CAPTION_TOP * scale:
            picture.update(words)
    return picture.hexdigest()[:16], card.hexdigest()[:16]


def main():
    cli = sys.argv[1]
    env = dict(os.environ, SOURCE_DATE_EPOCH="1262304000")
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "card.bmp")
        for name, greeting, settings, scale in cases():
            args = [cli, "render", name, "-o", out, "--scale", str(scale)]
            if greeting is not None:
                args += ["--greeting", greeting]
            for s in settings:
                args += ["--set", s]
            subprocess.run(args, check=True, env=env)
            picture, card = digests(out, scale)
            g = "\\N" if greeting is None else greeting
            print("\t".join([name, g, " ".join(settings) or "-", str(scale), picture, card]))


main()
