#!/usr/bin/env python3
"""Figures of the web version in headless chromium (see bench/parts/30-web.sh).

    web_bench.py SITE_DIR
"""

import gzip
import json
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "lib"))
import browser  # noqa: E402

# Seen from outside the page: when a key event reached the page and when
# the canvas's pixels were next changed.
PROBE = """
window.__bench = { key: -1, latencies: [] };
window.addEventListener('keydown', e => { window.__bench.key = performance.now(); }, true);
window.addEventListener('pointerdown', e => { window.__bench.key = performance.now(); }, true);
const proto = CanvasRenderingContext2D.prototype;
for (const name of ['drawImage', 'putImageData']) {
  const original = proto[name];
  proto[name] = function (...args) {
    original.apply(this, args);
    if (this.canvas.id === 'screen' && window.__bench.key >= 0) {
      window.__bench.latencies.push(performance.now() - window.__bench.key);
      window.__bench.key = -1;
    }
  };
}
"""


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def vm(pid, field, name="status"):
    with open("/proc/%d/%s" % (pid, name)) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024  # MB
    return float("nan")


def idle(b, seconds):
    before, cpu0 = b.evaluate("JSON.stringify(ZavroPage.stats)"), b.renderer_cpu()
    time.sleep(seconds)
    after, cpu1 = b.evaluate("JSON.stringify(ZavroPage.stats)"), b.renderer_cpu()
    s0, s1 = json.loads(before), json.loads(after)
    wakes = s1["waits"] - s0["waits"]
    return 100 * (cpu1 - cpu0) / seconds, wakes, s1["blits"] - s0["blits"]


def memory(b, game):
    pid = b.page_renderer()
    heap = b.page("Runtime.getHeapUsage")
    line = ("renderer memory: %.1f MB proportional set size (Pss), %.1f MB resident (peak %.1f);"
            " JavaScript heap %.1f MB" % (vm(pid, "Pss", "smaps_rollup"), vm(pid, "VmRSS"),
                                          vm(pid, "VmHWM"), heap["usedSize"] / 1048576))
    if game:
        line += "; the program's own memory %.1f MB" % (b.evaluate("HEAPU8.length") / 1048576)
    return line


def first_frames(b, url, n=9):
    starts = []
    for i in range(n):
        b.open(url + "?run=%d" % i)
        starts.append(b.evaluate("ZavroPage.stats.firstFullFrame"))
    return "median %.0f ms (%d loads; min %.0f, max %.0f)" % (
        statistics.median(starts), n, min(starts), max(starts))


# A slow phone: DevTools' Slow 3G (2 s round trip, 50 KB/s each way) and
# a CPU six times slower.
SLOW_3G = {"offline": False, "latency": 2000, "downloadThroughput": 50 * 1024,
           "uploadThroughput": 50 * 1024}


def slow_first_frames(url, n=3):
    """Navigation to the first full frame of a first visit (nothing cached,
    no service worker yet) on a slow phone."""
    starts = []
    for i in range(n):
        with browser.Browser() as b:
            b.page("Network.setCacheDisabled", cacheDisabled=True)
            b.page("Network.emulateNetworkConditions", **SLOW_3G)
            b.page("Emulation.setCPUThrottlingRate", rate=6)
            b.open(url + "?run=%d" % i, timeout=120)
            starts.append(b.evaluate("ZavroPage.stats.firstFullFrame"))
    return "median %.0f ms (%d first visits; min %.0f, max %.0f)" % (
        statistics.median(starts), n, min(starts), max(starts))


def latencies(b, press, samples=300):
    b.evaluate("window.__bench.latencies = []")
    for i in range(samples):
        press()
        b.wait_until("window.__bench.latencies.length >= %d" % (i + 1), interval=0.001)
    lat = b.evaluate("window.__bench.latencies")
    return "median %.2f ms, 99th percentile %.2f ms (%d samples)" % (
        statistics.median(lat), percentile(lat, 99), len(lat))


def main():
    site_dir = sys.argv[1]
    one_file = os.path.join(os.path.dirname(os.path.abspath(site_dir)), "zavro-othello.html")
    files = sorted(os.listdir(site_dir))
    raw = sum(os.path.getsize(os.path.join(site_dir, f)) for f in files)
    packed = 0
    for f in files:
        with open(os.path.join(site_dir, f), "rb") as fh:
            packed += len(gzip.compress(fh.read(), 9))
    print("web: site size %.1f KB, %.1f KB gzip'd (%d files: %s); the one-file build %.1f KB"
          % (raw / 1024, packed / 1024, len(files), ", ".join(files),
             os.path.getsize(one_file) / 1024))

    figures = {}
    site = browser.Site(site_dir)
    try:
        with browser.Browser() as b:
            b.page("Network.enable")
            b.page("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
            b.page("Network.setCacheDisabled", cacheDisabled=True)
            print("web: navigation to the first full frame, cache off: " + first_frames(b, site.url))
            b.page("Network.setCacheDisabled", cacheDisabled=False)
            print("web: navigation to the first full frame, warm (service worker): "
                  + first_frames(b, site.url))
            print("web: navigation to the first full frame, the one-file build from disk: "
                  + first_frames(b, "file://" + one_file))
            b.open(site.url)
            # Key to changed pixels: a player's label, toggled back and forth.
            print("web: key event to changed canvas pixels (toggle): "
                  + latencies(b, lambda: b.key("1")))
        print("web: first visit on Slow 3G with a 6x slower CPU, to the first full frame: "
              + slow_first_frames(site.url))
        # CPU and memory in a browser of their own, as the bare page's are.
        with browser.Browser() as b:
            b.open(site.url)
            time.sleep(3)  # what the page does after start-up settles
            cpu, wakes, blits = idle(b, 10)
            figures["idle"] = cpu
            print("web: renderer CPU idle in the menu (10 s): %.3f %% of one core, %d wake-ups"
                  " of the program, %d redraws" % (cpu, wakes, blits))
            b.key("Enter")
            time.sleep(1)
            cpu, wakes, blits = idle(b, 10)
            figures["blink"] = cpu
            print("web: renderer CPU in a human turn, cursor blinking (10 s): %.3f %% of one core,"
                  " %d wake-ups, %d redraws of the cursor's cell" % (cpu, wakes, blits))
            print("web: " + memory(b, True))
        # A tap on the key strip of a phone to changed pixels.
        with browser.Browser(width=390, height=844) as b:
            b.phone(390, 844, 3)
            b.page("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
            b.open(site.url)
            print("web: tap on the phone's key strip to changed canvas pixels (toggle): "
                  + latencies(b, lambda: b.tap('#keys button[data-key="1"]')))
    finally:
        site.close()

    # The one-file build served, on the slow phone.
    folder = tempfile.mkdtemp(prefix="zavro-web-bench-")
    shutil.copy(one_file, os.path.join(folder, "index.html"))
    served = browser.Site(folder)
    try:
        print("web: first visit on Slow 3G with a 6x slower CPU, the one-file build served: "
              + slow_first_frames(served.url))
    finally:
        served.close()
        shutil.rmtree(folder, ignore_errors=True)

    # The same two figures for a bare page that only changes one cell of a
    # canvas at the blink's rate: what chromium itself costs.
    bare = browser.Site(os.path.dirname(os.path.abspath(__file__)))
    try:
        print("web: bare page, first visit on Slow 3G with a 6x slower CPU: "
              + slow_first_frames(bare.url + "bare_page.html"))
        for mode, what in (("idle", "doing nothing"), ("blink", "blinking one cell")):
            with browser.Browser() as b:
                b.open(bare.url + "bare_page.html#" + mode)
                time.sleep(3)
                cpu, _, blits = idle(b, 10)
                print("web: bare page %s (10 s): renderer CPU %.3f %% of one core, %d redraws;"
                      " the web version %.2fx" % (what, cpu, blits,
                                                   figures[mode] / cpu if cpu else float("nan")))
                if mode == "blink":
                    print("web: bare page " + memory(b, False))
    finally:
        bare.close()


if __name__ == "__main__":
    main()
