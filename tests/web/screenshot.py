#!/usr/bin/env python3
"""The README's pictures of the web version: the page in headless chromium
after the given keys, the canvas alone (640 x 400, scale 1), taken when the
cursor is in its on phase and checked cell by cell against the screen that
the same keys give on the scripted front end; or, with --phone, the whole
page on a portrait phone (390 x 844 CSS px at ratio 2, touch), the keys
tapped on its key strip, taken when the page's text of the screen is that
screen.

    screenshot.py [--phone] OUT.png SITE_DIR EXPECT CHECK KEY...
    (KEY: a name of browser.KEYS that the key strip has)
"""

import base64
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import browser  # noqa: E402


STRIP = {"ArrowUp": "Up", "ArrowDown": "Down", "ArrowLeft": "Left", "ArrowRight": "Right",
         "z": "Z", "Enter": "Enter", "Escape": "Esc", "1": "1", "2": "2", "r": "R"}


def phone(out, site_url, expected, names):
    with browser.Browser(width=390, height=844) as b:
        b.phone(390, 844, 2)
        b.open(site_url)
        b.evaluate("ZavroPage.repeatDelay = 1e9")  # taps, however slow the machine
        for name in names:
            b.tap('#keys button[data-key="%s"]' % STRIP[name])
        for _ in range(200):
            if not browser.text_differs(b.evaluate("ZavroPage.rows"), expected):
                time.sleep(0.3)  # the last change drawn on the screen too
                with open(out, "wb") as f:
                    f.write(base64.b64decode(b.page("Page.captureScreenshot",
                                                    format="png")["data"]))
                return 0
            time.sleep(0.05)
        sys.exit("screenshot.py: the phone's page did not show the expected screen")


def main():
    args = sys.argv[1:]
    on_phone = args[:1] == ["--phone"]
    if on_phone:
        args = args[1:]
    out, site_dir, expect, check = args[:4]
    names = args[4:]
    work = tempfile.mkdtemp(prefix="zavro-web-shot-")
    expected, ppm = os.path.join(work, "expected"), os.path.join(work, "shot.ppm")
    with open(expected, "w") as f:
        subprocess.run([expect] + [str(browser.CODES[n]) for n in names], stdout=f, check=True)
    site = browser.Site(site_dir)
    try:
        if on_phone:
            return phone(out, site.url, expected, names)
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
