#!/usr/bin/env python3
"""The card painted in the page, in headless chromium, against the native pass
in the same run: greetcard-web serves the page on loopback, and for each name

- "page": window.greetcard.paint (the module paints the card unpaced and the
  page puts it in its canvas), from the call to the finished canvas;
- "module": the module's gc_paint alone (set-up, palette, the picture pass
  on one thread, the caption, the rows handed on);
- "native": greetcard-bench's pass/one-thread (the picture pass and the
  caption on one thread, natively), run just before and just after.

Medians of REPEAT runs each; the ratios are what to compare, since the
machine is shared.

usage: bench/page_paint.py [BUILD_DIR] [REPEAT]"""
import json
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser_test import make_driver  # noqa: E402
from services import Replica  # noqa: E402

NAMES = ["ana novak", "zoe", "happy new year"]

TIME_PAGE = """
const [name, repeat, done] = arguments;
(async () => {
  const out = [];
  for (let k = 0; k < repeat; ++k) {
    const start = performance.now();
    await window.greetcard.paint(name, null, '');
    out.push(performance.now() - start);
  }
  done(out);
})();
"""

TIME_MODULE = """
const [name, repeat, done] = arguments;
(async () => {
  const m = await GreetcardModule({ locateFile: () => document.body.dataset.wasm, onRows: () => {} });
  const out = [];
  for (let k = 0; k < repeat; ++k) {
    const start = performance.now();
    m.ccall('gc_paint', 'string', ['string', 'number', 'string', 'string', 'number'], [name, 0, '', '', 0]);
    out.push(performance.now() - start);
  }
  done(out);
})();
"""


def native(build, repeat):
    out = subprocess.run([os.path.join(build, "bench", "greetcard-bench"), "--benchmark_filter=pass/one-thread/",
                          f"--benchmark_repetitions={repeat}", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True, timeout=900).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            name = b["run_name"].split("/")[-1].replace("-", " ")
            factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            medians[name] = b["real_time"] * factor
    return medians


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    before = native(build, repeat)
    replica = Replica(os.path.join(build, "src", "greetcard-web"), jobs=1)
    driver = make_driver()
    try:
        driver.set_script_timeout(600)
        driver.get(replica.url)
        assert driver.execute_script("return window.greetcard.ready"), "the page has no module"
        page, module = {}, {}
        for name in NAMES:
            page[name] = statistics.median(driver.execute_async_script(TIME_PAGE, name, repeat))
            module[name] = statistics.median(driver.execute_async_script(TIME_MODULE, name, repeat))
    finally:
        driver.quit()
        replica.stop()
    after = native(build, repeat)
    print(f"medians of {repeat} runs, ms (native: before / after the browser)")
    print(f"{'name':16} {'page':>8} {'module':>8} {'native':>15} {'module/native':>14}")
    for name in NAMES:
        n = (before[name] + after[name]) / 2
        print(f"{name:16} {page[name]:8.1f} {module[name]:8.1f} {before[name]:7.1f}/{after[name]:<7.1f}"
              f" {module[name] / n:14.2f}")


if __name__ == "__main__":
    main()
