"""The page painting cards itself with the WebAssembly module, in headless
chromium against a greetcard-web on loopback:

- the finished canvas is greetcard-cli's card pixel for pixel, for the table
  of names, greetings and settings the WebAssembly core's files are checked
  with (tests/data/cross_cards.tsv), and for the example of an empty page;
- a typed name grows from the top in steps, and a tap shows it finished;
- "save" gives /card.png's bytes, made in the page; no card is asked of the
  service for all that;
- the lowercase name is offered for capitals; "share" copies the link;
- share and save are in sight at 360 and 1280 px (screenshots kept);
- the link previews name the card's PNG, which a client following them gets;
- with the service stopped, a page opened before paints a new name (the
  service worker).

usage: paint_test.py GREETCARD_WEB GREETCARD_CLI CARD_TABLE WORK_DIR"""
import base64
import glob
import os
import re
import shutil
import subprocess
import sys
import time

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

from browser_test import RGB_OF_CANVAS, WAIT, cli_pixels, make_driver
from services import Replica, get

CANVAS_PIXELS = """
const c = document.getElementById('canvas');
const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
""" + RGB_OF_CANVAS

# Rows of the canvas with any pixel painted, for the growth.
PAINTED_ROWS = """
const c = document.getElementById('canvas');
const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
let rows = 0;
for (let y = 0; y < c.height; ++y) {
  for (let x = 0; x < c.width * 4; x += 4) {
    const p = y * c.width * 4 + x;
    if (d[p] | d[p + 1] | d[p + 2]) { ++rows; break; }
  }
}
return [rows, document.getElementById('card').dataset.painted];
"""


def read_table(path):
    cases = []
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            name, greeting, settings = (line.split("\t") + [""])[:3]
            cases.append((name, None if greeting == "-" else greeting[1:], settings))
    return cases


def cli_args(greeting, settings):
    args = [] if greeting is None else ["--greeting", greeting]
    for s in settings.split():
        args += ["--set", s]
    return args


def painted(driver):
    WebDriverWait(driver, WAIT).until(
        lambda d: d.execute_script("return document.getElementById('card').dataset.painted === 'yes'"))


def canvas_is(driver, cli, work, name, greeting=None, settings=""):
    w, h, b64 = driver.execute_script(CANVAS_PIXELS)
    got = (w, h, base64.b64decode(b64))
    expected = cli_pixels(cli, name, work, cli_args(greeting, settings))
    if got != expected:
        diff = sum(1 for a, b in zip(got[2], expected[2]) if a != b)
        raise AssertionError(f"{name!r} {greeting!r} {settings!r}: {diff} colour values differ from greetcard-cli's")


def in_sight(driver, ids):
    """The elements lie wholly inside the first screen."""
    return driver.execute_script("""
        return arguments[0].every((id) => {
          const r = document.getElementById(id).getBoundingClientRect();
          return r.width > 0 && r.top >= 0 && r.bottom <= innerHeight && r.right <= innerWidth;
        });""", ids)


def previews(replica, work, cli):
    """The page of a shared link names the card's PNG in its previews, by an
    absolute address; following it gives greetcard-cli's bytes. A public
    address given wins over the forwarded host."""
    status, _, body = get(replica.url + "?name=zoe", {"X-Forwarded-Proto": "https"})
    page = body.decode()
    assert status == 200
    image = re.search(r'<meta property="og:image" content="([^"]+)">', page).group(1)
    expected = f"https://127.0.0.1:{replica.port}/card.png?name=zoe"
    assert image == expected, image
    for tag in ('property="og:title" content="A New Year card for zoe"', 'property="og:image:width" content="700"',
                'name="twitter:card" content="summary_large_image"', 'name="description"'):
        assert tag in page, tag
    status, headers, png = get(image.replace("https://", "http://"))
    path = os.path.join(work, "zoe.png")
    subprocess.run([cli, "render", "zoe", "-o", path], check=True, timeout=120)
    cli_png = open(path, "rb").read()
    assert status == 200 and headers["Content-Type"] == "image/png" and png == cli_png

    public = Replica(replica.program, args=["--public-url", "https://cards.example/"])
    try:
        _, _, body = get(public.url + "?name=zoe", {"X-Forwarded-Host": "elsewhere.example"})
        assert '<meta property="og:image" content="https://cards.example/card.png?name=zoe">' in body.decode()
    finally:
        public.stop()


def main():
    web, cli, table, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads)
    replica, driver = None, None
    try:
        replica = Replica(web, jobs=1)
        driver = make_driver(downloads=downloads)
        driver.set_window_size(1280, 800)

        # An empty page: the example card, painted here.
        driver.get(replica.url)
        assert driver.execute_script("return window.greetcard.ready"), "the module did not load"
        painted(driver)
        canvas_is(driver, cli, work, "ana novak")
        assert driver.find_element(By.ID, "status").text == 'an example: the card for "ana novak"'

        # The table: names, greetings, settings; the canvas is the CLI's card.
        for name, greeting, settings in read_table(table):
            driver.execute_script("return window.greetcard.paint(arguments[0], arguments[1], arguments[2])",
                                  name, greeting, settings)
            painted(driver)
            canvas_is(driver, cli, work, name, greeting, settings)

        # A typed name grows from the top in steps, at the painting's pace.
        field = driver.find_element(By.ID, "name")
        field.send_keys("zoe")
        driver.find_element(By.ID, "greeting").send_keys("happy 2027")
        field.send_keys(Keys.ENTER)
        seen = []
        end = time.monotonic() + WAIT
        while time.monotonic() < end:
            rows, state = driver.execute_script(PAINTED_ROWS)
            # The card before stays until the new painting's first rows come.
            if state == "no" and (seen or rows < 525) and (not seen or rows != seen[-1]):
                seen.append(rows)
            if state == "yes":
                break
            time.sleep(0.1)
        assert len(seen) >= 5 and seen == sorted(seen), f"no growth in steps: {seen}"
        painted(driver)
        assert driver.current_url == replica.url + "?name=zoe&greeting=happy+2027", driver.current_url
        canvas_is(driver, cli, work, "zoe", "happy 2027")

        # A tap shows the painting finished at once.
        field.clear()
        field.send_keys("marija")
        field.send_keys(Keys.ENTER)
        # The new painting has begun once the canvas is black below its first rows.
        WebDriverWait(driver, WAIT, poll_frequency=0.02).until(
            lambda d: d.execute_script(PAINTED_ROWS) in ([r, "no"] for r in range(0, 500)))
        rows = driver.execute_script("document.getElementById('canvas').click();" + PAINTED_ROWS)[0]
        assert rows == 525, f"a tap left the painting at {rows} rows"
        painted(driver)
        canvas_is(driver, cli, work, "marija", "happy 2027")

        # "save": the PNG made in the page is the service's /card.png.
        driver.find_element(By.ID, "save").click()
        end = time.monotonic() + WAIT
        while not glob.glob(os.path.join(downloads, "marija.png")) and time.monotonic() < end:
            time.sleep(0.1)
        saved = open(os.path.join(downloads, "marija.png"), "rb").read()
        asked = [e["path"] for e in replica.access_log() if e.get("path", "").startswith("/card.")]
        assert not asked, f"the page asked the service for cards: {asked}"
        status, _, served = get(replica.url + "card.png?name=marija&greeting=happy+2027")
        assert status == 200 and saved == served, "the saved card is not the service's"

        # Capitals: the lowercase name is offered, and taken with a tap.
        field.clear()
        field.send_keys("Ana Novak")
        offer = driver.find_element(By.ID, "lowercase")
        WebDriverWait(driver, WAIT).until(lambda d: offer.is_displayed())
        assert offer.text == 'use "ana novak"', offer.text
        offer.click()
        assert field.get_attribute("value") == "ana novak"
        assert driver.find_element(By.ID, "problem").text == ""

        # "share" without a share sheet: the link is copied, and said so.
        driver.find_element(By.ID, "share").click()
        told = driver.find_element(By.ID, "told")
        WebDriverWait(driver, WAIT).until(lambda d: told.text != "")
        assert told.text in ("link copied", driver.current_url), told.text

        # Share and save in sight on a phone and on a laptop.
        for width, height in ((360, 740), (1280, 720)):
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})
            driver.get(replica.url + "?name=ana+novak")
            painted(driver)
            assert in_sight(driver, ["save", "share"]), f"save or share below the fold at {width} px"
            driver.save_screenshot(os.path.join(work, f"page-{width}.png"))
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

        previews(replica, work, cli)

        # Offline: the service worker kept the page and the module.
        WebDriverWait(driver, WAIT).until(lambda d: d.execute_script(
            "return navigator.serviceWorker.controller !== null"))
        replica.stop()
        driver.get(replica.url + "?name=janez")
        painted(driver)
        canvas_is(driver, cli, work, "janez")
        print("paint: the table's cards, growth, tap, save, lowercase, share, fold, previews and offline checked;"
              " screenshots in", work)
    finally:
        if driver:
            driver.quit()
        if replica:
            replica.stop()


if __name__ == "__main__":
    main()
