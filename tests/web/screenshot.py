#!/usr/bin/env python3
"""The README's picture of the web version: the page in headless chromium
after the given keys, the canvas alone (640 x 400, scale 1), taken when the
cursor is in its on phase and checked cell by cell against the screen that
the same keys give on the scripted front end.

    screenshot.py OUT.png SITE_DIR EXPECT CHECK KEY...     (KEY: a name of browser.KEYS)
"""

import base64
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402


def main():
    out, site_dir, expect, check = sys.argv[1:5]
    names = sys.argv[5:]
    work = tempfile.mkdtemp(prefix="zavro-web-shot-")
    expected, ppm = os.path.join(work, "expected"), os.path.join(work, "shot.ppm")
    with open(expected, "w") as f:
        subprocess.run([expect] + [str(browser.CODES[n]) for n in names], stdout=f, check=True)
    site = browser.Site(site_dir)
    try:
        with browser.Browser(width=640, height=400) as b:
            b.viewport(640, 400, 1)
            b.open(site.url)
            for name in names:
                b.key(name)
                time.sleep(0.03)
            for _ in range(200):
                data = base64.b64decode(b.page("Page.captureScreenshot", format="png")["data"])
                browser.png_to_ppm(data, ppm)
                r = subprocess.run([check, expected, ppm], capture_output=True, text=True)
                if r.returncode == 0 and r.stdout.strip() == "blink on":
                    with open(out, "wb") as f:
                        f.write(data)
                    return 0
                time.sleep(0.02)
            sys.stderr.write(r.stderr)
            sys.exit("screenshot.py: the page did not show the expected screen")
    finally:
        site.close()
        for name in os.listdir(work):
            os.unlink(os.path.join(work, name))
        os.rmdir(work)


if __name__ == "__main__":
    sys.exit(main())
