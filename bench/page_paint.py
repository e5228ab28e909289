#!/usr/bin/python3
"""The card painted in the page, in headless chromium, against the native pass
in the same run: greetcard-web serves the page on loopback, and for each name

- "page": window.greetcard.paint (the module paints the card unpaced in the
  page's worker, the page puts it in its canvas, and the PNG and bitmap are
  made for "save"), from the call to the finished canvas;
- "module": the module's gc_paint alone, in the page's worker (set-up,
  palette, the picture pass on one thread, the caption, the rows handed on);
- "native": greetcard-bench's pass/one-thread (the picture pass and the
  caption on one thread, natively), run just before and just after.

Medians of REPEAT runs each; the ratios are what to compare, since the
machine is shared. Before that, what the first visit of a shared link
transfers (the page and everything it loads, by the browser's resource
timing, compressed as sent) and what a second name typed then transfers.

usage: bench/page_paint.py [BUILD_DIR] [REPEAT]   (Debian's python3, which has selenium)"""
import json
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser_test import make_driver  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402
from services import Replica  # noqa: E402

NAMES = ["ana novak", "zoe", "happy new year"]

# Each run: [from the call to the finished canvas, the module's own time].
TIME_PAGE = """
const [name, repeat, done] = arguments;
(async () => {
  const out = [];
  for (let k = 0; k < repeat; ++k) {
    const start = performance.now();
    const module = await window.greetcard.paint(name, null, '');
    out.push([performance.now() - start, module]);
  }
  done(out);
})();
"""


# What the page and its painter (a worker, which fetches the module) fetched.
TRANSFERRED = """
const done = arguments[arguments.length - 1];
const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
window.greetcard.fetched().then((worker) => done([...entries.map((e) => [e.name, e.transferSize]), ...worker]));
"""


def transferred(driver, url):
    """Bytes of the first visit of a shared link, and of a second name after it."""
    driver.get(url + "?name=ana+novak")
    WebDriverWait(driver, 120).until(
        lambda d: d.execute_script("return document.getElementById('card').dataset.painted === 'yes'"))
    first = driver.execute_async_script(TRANSFERRED)
    driver.execute_script("""
        const f = document.getElementById('name'); f.value = 'zoe';
        document.getElementById('ask').requestSubmit();""")
    WebDriverWait(driver, 120).until(
        lambda d: d.execute_script("return document.getElementById('card').dataset.painted === 'no'"))
    WebDriverWait(driver, 120).until(
        lambda d: d.execute_script("return document.getElementById('card').dataset.painted === 'yes'"))
    later = [e for e in driver.execute_async_script(TRANSFERRED) if e not in first]
    return first, later


def native(build):
    """Medians of greetcard-bench's pass/one-thread (15 runs each), in ms."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([os.path.join(build, "bench", "greetcard-bench"), "--benchmark_filter=pass/one-thread/",
                        f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
                       check=True, capture_output=True, timeout=900)
        runs = json.load(open(out.name))["benchmarks"]
    medians = {}
    for b in runs:
        if b.get("aggregate_name") == "median":
            name = b["run_name"].split("/")[2].replace("-", " ")
            factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            medians[name] = b["real_time"] * factor
    return medians


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    before = native(build)
    replica = Replica(os.path.join(build, "src", "greetcard-web"), jobs=1)
    driver = make_driver()
    try:
        driver.set_script_timeout(600)
        first, later = transferred(driver, replica.url)
        for name, size in first:
            print(f"first visit: {size:9d} B  {name.replace(replica.url, '/')}")
        print(f"first visit in all: {sum(s for _, s in first)} B; a second name: "
              f"{sum(s for _, s in later)} B in {len(later)} requests")
        driver.get(replica.url)
        assert driver.execute_script("return window.greetcard.ready"), "the page has no module"
        page, module = {}, {}
        for name in NAMES:
            runs = driver.execute_async_script(TIME_PAGE, name, repeat)
            page[name] = statistics.median(r[0] for r in runs)
            module[name] = statistics.median(r[1] for r in runs)
    finally:
        driver.quit()
        replica.stop()
    after = native(build)
    print(f"medians in ms of {repeat} runs in the browser and 15 natively (before / after the browser)")
    print(f"{'name':16} {'page':>8} {'module':>8} {'native':>15} {'module/native':>14}")
    for name in NAMES:
        n = (before[name] + after[name]) / 2
        print(f"{name:16} {page[name]:8.1f} {module[name]:8.1f} {before[name]:7.1f}/{after[name]:<7.1f}"
              f" {module[name] / n:14.2f}")


if __name__ == "__main__":
    main()
