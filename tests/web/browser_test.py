"""The page in a real browser without WebAssembly (headless chromium driven by
selenium, WebAssembly turned off), which shows the service's cards, against
a greetcard-web on loopback: a typed name shows exactly the card that
greetcard-cli paints, a bad name is told under the field, a shared link opens
its card, at 360 px wide nothing overflows, and a busy service's card comes
after the page has asked again. Screenshots are kept in the
work folder.

usage: browser_test.py GREETCARD_WEB GREETCARD_CLI WORK_DIR"""
import base64
import os
import shutil
import struct
import subprocess
import sys
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

from services import Replica, get

WAIT = 60  # seconds for anything the page does; the machine may be busy


def cli_pixels(cli, name, work, extra=()):
    """RGB rows of the card greetcard-cli paints, read from its bitmap."""
    path = os.path.join(work, "cli.bmp")
    subprocess.run([cli, "render", name, "-o", path, *extra], check=True, timeout=120)
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    bits, = struct.unpack_from("<H", data, 28)
    assert bits == 24, bits
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        src = height - 1 - y if height > 0 else y
        row = data[offset + src * stride: offset + src * stride + width * 3]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::3], row[1::3], row[0::3]
        rows.append(bytes(rgb))
    return width, abs(height), b"".join(rows)


# The RGB of the canvas c with the RGBA data d, as [width, height, base64]:
# the end of every script that reads pixels back.
RGB_OF_CANVAS = """
const rgb = new Uint8Array(c.width * c.height * 3);
for (let p = 0, q = 0; p < d.length; p += 4) { rgb[q++] = d[p]; rgb[q++] = d[p + 1]; rgb[q++] = d[p + 2]; }
let s = '';
for (let k = 0; k < rgb.length; k += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(k, k + 0x8000));
return [c.width, c.height, btoa(s)];
"""

SHOWN_PIXELS = """
const img = document.getElementById('picture');
const c = document.createElement('canvas');
c.width = img.naturalWidth; c.height = img.naturalHeight;
const g = c.getContext('2d');
g.drawImage(img, 0, 0);
const d = g.getImageData(0, 0, c.width, c.height).data;
""" + RGB_OF_CANVAS

CARD_SHOWN = """
const img = document.getElementById('picture');
return !document.getElementById('card').hidden && img.complete && img.naturalWidth > 0
       && img.getAttribute('src') === arguments[0];
"""


def wait_for_card(driver, src):
    WebDriverWait(driver, WAIT).until(lambda d: d.execute_script(CARD_SHOWN, src))


def shown_pixels(driver):
    w, h, b64 = driver.execute_script(SHOWN_PIXELS)
    return w, h, base64.b64decode(b64)


def same_card(driver, cli, name, work, extra=()):
    """The picture shown ends as the card greetcard-cli paints: the page shows
    the painting as an animation whose last frame is the finished card."""
    expected = cli_pixels(cli, name, work, extra)
    end = time.monotonic() + WAIT
    while True:
        got = shown_pixels(driver)
        if got == expected:
            return
        if time.monotonic() > end:
            assert got[:2] == expected[:2], f"shown {got[:2]}, painted {expected[:2]}"
            diff = sum(1 for a, b in zip(got[2], expected[2]) if a != b)
            raise AssertionError(f"{diff} colour values of the shown card differ from greetcard-cli's")
        time.sleep(0.5)


def make_driver(script=True, wasm=True, downloads=None):
    """Headless chromium; wasm=False is a browser without WebAssembly, and
    downloads the folder files are saved to."""
    options = Options()
    prefs = {}
    if not script:
        prefs["profile.managed_default_content_settings.javascript"] = 2
    if downloads:
        prefs.update({"download.default_directory": downloads, "download.prompt_for_download": False})
    if prefs:
        options.add_experimental_option("prefs", prefs)
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--force-color-profile=srgb",
                "--force-device-scale-factor=1", "--window-size=1024,900", "--no-first-run",
                "--disable-extensions", "--disable-background-networking"):
        options.add_argument(arg)

    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    if not wasm:
        # This chromium keeps WebAssembly whatever V8's flags say; a page that
        # finds none takes the browser for one without it.
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": "delete globalThis.WebAssembly;"})
    driver.set_page_load_timeout(WAIT)
    driver.set_script_timeout(WAIT)
    return driver


def no_overflow(driver, width):
    over = driver.execute_script("""
        const w = arguments[0], out = [];
        if (document.documentElement.scrollWidth > w) out.push('page ' + document.documentElement.scrollWidth);
        for (const e of document.querySelectorAll('body *')) {
            const r = e.getBoundingClientRect();
            if (r.width > 0 && r.right > w + 0.5) out.push(e.tagName + '#' + e.id + ' ' + r.right);
        }
        return out;""", width)
    assert not over, f"wider than {width} px: {over}"


def queue_full(replica):
    """Two animations, the longest cards, on one painting thread: the wait for
    a third is past the bound for about the time of one, so it is told busy."""
    for k in range(2):
        threading.Thread(target=get, args=(replica.url + f"card.webp?name=filling+{'f' * (k + 1)}",),
                         daemon=True).start()
    time.sleep(0.3)
    status, _, _ = get(replica.url + "card.webp?name=told+busy")
    assert status == 503, f"the queue was not full: {status}"


def main():
    web, cli, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    replica, driver = None, None
    try:
        replica = Replica(web, jobs=2)
        driver = make_driver(wasm=False)

        # An empty page shows the example card.
        driver.get(replica.url)
        wait_for_card(driver, "/card.png?name=ana+novak")

        # Type a name, send it, see the card: the pixels greetcard-cli paints.
        driver.get(replica.url)
        field = driver.find_element(By.ID, "name")
        field.send_keys("ana novak")
        field.send_keys(Keys.ENTER)
        # First the painting, then the finished card in its place.
        WebDriverWait(driver, WAIT, poll_frequency=0.05).until(lambda d: d.execute_script(
            "return document.getElementById('picture').getAttribute('src')") != "/card.png?name=ana+novak")
        painting = driver.execute_script("return document.getElementById('picture').getAttribute('src')")
        assert painting == "/card.webp?name=ana+novak", painting
        wait_for_card(driver, "/card.png?name=ana+novak")
        assert driver.current_url == replica.url + "?name=ana+novak", driver.current_url
        same_card(driver, cli, "ana novak", work)
        alt = driver.find_element(By.ID, "picture").get_attribute("alt")
        assert alt == "ana novak, zelim ti veliko srece v letu 2010      www.greetcard.example", alt
        save = driver.find_element(By.ID, "save")
        assert save.get_attribute("download") == "ana-novak.png"
        driver.save_screenshot(os.path.join(work, "page.png"))

        # "new name" asks again; a bad name is told under the field, as typed.
        driver.find_element(By.ID, "repeat").click()
        field = driver.find_element(By.ID, "name")
        assert field.get_attribute("value") == "" and driver.switch_to.active_element == field
        field.send_keys("ana Novak")
        problem = driver.find_element(By.ID, "problem")
        expected = "bad name: the name has 'N' at position 5; only lowercase letters a-z and spaces are allowed"
        WebDriverWait(driver, WAIT).until(lambda d: problem.text == expected)
        assert field.get_attribute("aria-invalid") == "true"
        field.send_keys(Keys.ENTER)
        # No card of its own: the example stays, the address too.
        assert driver.current_url == replica.url, driver.current_url
        assert driver.find_element(By.ID, "status").text == 'an example: the card for "ana novak"'
        # Mending it clears the message.
        for _ in range(5):
            field.send_keys(Keys.BACKSPACE)
        field.send_keys("novak")
        WebDriverWait(driver, WAIT).until(lambda d: problem.text == "")

        # A shared link opens straight on its card, with its own greeting.
        driver.get(replica.url + "?name=zoe&greeting=happy+2027")
        wait_for_card(driver, "/card.png?name=zoe&greeting=happy+2027")
        same_card(driver, cli, "zoe", work, ["--greeting", "happy 2027"])
        assert driver.find_element(By.ID, "name").get_attribute("value") == "zoe"
        assert driver.find_element(By.ID, "greeting").get_attribute("value") == "happy 2027"
        assert driver.find_element(By.ID, "picture").get_attribute("alt") == "zoe, happy 2027"

        # A phone: 360 px wide, nothing overflows, the card fits the width.
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 360, "height": 740, "deviceScaleFactor": 1, "mobile": True})
        driver.get(replica.url + "?name=ana+novak")
        wait_for_card(driver, "/card.png?name=ana+novak")
        no_overflow(driver, 360)
        shown = driver.execute_script("return document.getElementById('picture').getBoundingClientRect().width")
        assert 300 <= shown <= 360, shown
        driver.save_screenshot(os.path.join(work, "page-360.png"))

        # A busy service: the page says the card is queued and asks again
        # after the Retry-After, until the card comes.
        busy = Replica(web, jobs=1)
        try:
            queue_full(busy)
            driver.get(busy.url + "?name=queued+card")
            WebDriverWait(driver, WAIT, poll_frequency=0.05).until(
                lambda d: d.find_element(By.ID, "status").text.startswith("queued: asking again in "))
            wait_for_card(driver, "/card.png?name=queued+card")
        finally:
            busy.stop()
        driver.quit()

        # Without script the form still sends the name and the service's card shows.
        driver = make_driver(script=False)
        driver.get(replica.url)
        field = driver.find_element(By.ID, "name")
        field.send_keys("zoe")
        field.send_keys(Keys.ENTER)
        WebDriverWait(driver, WAIT).until(lambda d: d.current_url == replica.url + "?name=zoe&greeting=")
        picture = driver.find_element(By.CSS_SELECTOR, "img.picture")
        assert picture.get_attribute("src") == replica.url + "card.png?name=zoe", picture.get_attribute("src")
        assert driver.find_element(By.ID, "share").get_attribute("hidden") is not None
        driver.save_screenshot(os.path.join(work, "page-no-script.png"))
        print("browser: typed name, bad name, shared link and 360 px checked; screenshots in", work)
    finally:
        if driver:
            driver.quit()
        if replica:
            replica.stop()


if __name__ == "__main__":
    main()
