#!/usr/bin/env python3
"""End-to-end tests of the web version: the built site in headless
chromium (real key and touch events over the DevTools protocol, phones and
tablets emulated) or in headless firefox-esr (over Marionette), and
screenshots read back into text cells with the window tests' decoder, or
the page's text of the screen, compared with the screen that the same keys
give on the scripted front end.

    e2e.py [--firefox] CASE SITE_DIR EXPECT CHECK PLAUSIBLE

SITE_DIR is the site (web/ of the build); the one-file build
zavro-othello.html is beside it. EXPECT, CHECK and PLAUSIBLE are the window
tests' zavro-screen-expect, zavro-screen-check and zavro-screen-plausible.
"""

import gzip
import inspect
import json
import os
import shutil
import struct
import subprocess
import threading
import http.server
import sys
import tempfile
import time
import urllib.parse
import urllib.request

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import browser  # noqa: E402
from browser import BOUND, CODES, Failure  # noqa: E402


# The decoder reads the picture in a black surround: the focus ring goes
# black for the screenshots it reads (focus_ring proves the ring itself).
RING_BLACK = "document.getElementById('screen').style.outlineColor = '#000'"


class Run:
    def __init__(self, site_dir, expect, check, plausible, work, firefox=False):
        self.site_dir, self.expect, self.check, self.plausible = site_dir, expect, check, plausible
        self.work = work
        self.firefox = firefox
        self.shot = os.path.join(work, "shot.ppm")
        self.one_file = os.path.join(os.path.dirname(os.path.abspath(site_dir)),
                                     "zavro-othello.html")
        self.site = None
        self.b = None

    def start(self, before=None, url=None, phone=None, headers=None, wait=True, **viewport):
        """Opens the page: the site served here, or url. phone: (width,
        height, ratio) of an emulated touch device."""
        if url is None:
            self.site = browser.Site(self.site_dir, headers=headers)
            url = self.site.url
        if self.firefox:
            self.b = browser.Firefox(**viewport)
            self.b.open(url, wait=wait)
            return
        self.b = browser.Browser(**viewport)
        if phone:
            self.b.phone(*phone)
        if wait:
            self.b.open(url, before=before)
        else:
            if before:
                self.b.page("Page.addScriptToEvaluateOnNewDocument", source=before)
            self.b.page("Page.navigate", url=url)

    def close(self):
        if self.b:
            self.b.close()
        if self.site:
            self.site.close()
        if getattr(self, "desktop", None):
            self.desktop.close()
        self.b = self.site = self.desktop = None

    def expected(self, codes):
        path = os.path.join(self.work, "expected")
        with open(path, "w") as f:
            subprocess.run([self.expect] + [str(c) for c in codes], stdout=f, check=True)
        return path

    def keys(self, names):
        for name in names:
            self.b.key(name)

    def stats(self):
        return self.b.evaluate("JSON.stringify(ZavroPage.stats)")

    def shows(self, codes, timeout=BOUND, phase=None, strip=True):
        """Waits until the page shows the screen that these keys give.
        strip=False: the key strip is hidden and the screenshots are of the
        screen alone (the decoder takes the screen to be centred in black)."""
        if not strip:
            self.b.evaluate("document.getElementById('keys').style.visibility = 'hidden'")
        self.b.evaluate(RING_BLACK)
        expected = self.expected(codes)
        deadline = time.monotonic() + timeout
        while True:
            if strip:
                self.b.screenshot(self.shot)
            else:
                self.b.screenshot(self.shot, around="#screen")
            r = subprocess.run([self.check, expected, self.shot], capture_output=True, text=True)
            if r.returncode == 0 and (phase is None or r.stdout.strip() == phase):
                return r.stdout.strip()
            if time.monotonic() > deadline:
                # What differs, and the whole screen as the page shows it.
                raise Failure("the page does not show the expected screen:\n%s%s"
                              % (r.stderr[-3000:], r.stdout))
            time.sleep(0.05)

    def reads(self, codes, timeout=BOUND):
        """Waits until the page's text of the screen, as screen readers get
        it, is the screen that these keys give (see browser.text_differs)."""
        expected = self.expected(codes)
        deadline = time.monotonic() + timeout
        while True:
            wrong = browser.text_differs(self.b.evaluate("ZavroPage.rows"), expected)
            if not wrong:
                return
            if time.monotonic() > deadline:
                raise Failure("the page's text of the screen differs in rows %s"
                              % "\n".join("%d: %s" % w for w in wrong))
            time.sleep(0.05)

    def looks(self, timeout=BOUND):
        """What zavro-screen-plausible reads from a screenshot, as a dict."""
        reference = self.expected([])
        self.b.evaluate(RING_BLACK)
        deadline = time.monotonic() + timeout
        while True:
            self.b.screenshot(self.shot)
            r = subprocess.run([self.plausible, reference, self.shot], capture_output=True,
                               text=True)
            if r.returncode == 0:
                out = {}
                for line in r.stdout.splitlines():
                    name, _, value = line.partition(": ")
                    out[name] = value
                return out
            if time.monotonic() > deadline:
                raise Failure("the page shows no screen of the game:\n" + r.stderr[-3000:])
            time.sleep(0.05)


# --- a whole game between two humans, first legal square each turn --------

# The tests' reference Othello, as the terminal e2e's game script gives it.
TMUX_NAMES = {"Up": "ArrowUp", "Down": "ArrowDown", "Left": "ArrowLeft", "Right": "ArrowRight"}


def othello_moves():
    """The keys of a whole game in which each side plays its first legal
    square in reading order (Z or z to place a disc, x where a human side
    passes and must press a key), as the tests' reference Othello computes
    it: zavro-game-script, named by ZAVRO_GAME_SCRIPT."""
    script = os.environ.get("ZAVRO_GAME_SCRIPT")
    if not script:
        raise Failure("ZAVRO_GAME_SCRIPT names no game script (zavro-game-script)")
    out = subprocess.run([script, "first", "first"], capture_output=True, text=True,
                         check=True).stdout
    keys = []
    for line in out.splitlines()[1:]:  # after the game's Enter
        keys += [TMUX_NAMES.get(k, k) for k in line.split("\t")[0].split()]
    return keys


def codes_of(names):
    return [CODES[n] for n in names]


# --- the cases -------------------------------------------------------------

SITE_FILES = sorted(["index.html", "index.js", "index.wasm", "page.css", "manifest.webmanifest",
                     "sw.js", "icon-64.png", "icon-192.png", "icon-512.png",
                     "icon-maskable-512.png", "screenshot-wide.png", "screenshot-narrow.png"])

def startup_screen(run):
    run.start()
    run.shows([])
    if run.b.evaluate("document.title") != "ZAVRO Othello":
        raise Failure("the page's title is %r" % run.b.evaluate("document.title"))
    # The keyboard focus on the game: its board in words, inside the canvas.
    focused = "document.activeElement === document.getElementById('board')"
    if not run.b.evaluate(focused):
        raise Failure("the game does not have the keyboard focus")
    # Focus taken away; a click on the screen gives it back.
    run.b.evaluate("document.activeElement.blur()")
    for kind in ("mousePressed", "mouseReleased"):
        run.b.page("Input.dispatchMouseEvent", type=kind, x=400, y=300, button="left",
                   clickCount=1)
    if not run.b.evaluate(focused):
        raise Failure("a click on the screen does not give the game the keyboard focus")
    # Served as a web server should: each file's type, gzip where taken.
    for name, kind in (("index.wasm", "application/wasm"), ("index.js", "text/javascript"),
                       ("manifest.webmanifest", "application/manifest+json"),
                       ("", "text/html")):
        request = urllib.request.Request(run.site.url + name, headers={"Accept-Encoding": "gzip"})
        with urllib.request.urlopen(request, timeout=BOUND) as r:
            got = (r.headers.get("Content-Type", "").split(";")[0],
                   r.headers.get("Content-Encoding"))
            body = gzip.decompress(r.read())
        with open(os.path.join(run.site_dir, name or "index.html"), "rb") as f:
            if got != (kind, "gzip") or body != f.read():
                raise Failure("%s is served as %s" % (name or "/", got))
    # Small: under 80 KB gzip'd in all that a visit takes (the screenshots
    # are only an installer's).
    packed = 0
    for name in os.listdir(run.site_dir):
        if name.startswith("screenshot-"):
            continue
        with open(os.path.join(run.site_dir, name), "rb") as f:
            packed += len(gzip.compress(f.read(), 9))
    if packed >= 80 * 1024:
        raise Failure("the site is %.1f KB gzip'd" % (packed / 1024))
    # The site is these files, and the page asks for nothing outside it.
    names = sorted(os.listdir(run.site_dir))
    if names != SITE_FILES:
        raise Failure("the site holds %s" % names)
    urls = sorted(set(run.b.requested_urls()))
    if not urls or any(not u.startswith(run.site.url) for u in urls):
        raise Failure("the page asked for %s" % urls)
    # Once loaded it plays with the server gone.
    run.site.close()
    run.site = None
    run.keys(["2", "Enter"])
    run.shows([50, 13])


def menu_toggles(run):
    run.start()
    run.keys(["1", "2", "2", "1", "1"])
    run.shows([49, 50, 50, 49, 49])


def human_game(run):
    run.start()
    names = ["Enter"] + othello_moves()
    run.keys(names)
    run.shows(codes_of(names), timeout=60)


def computer_game(run):
    run.start()
    run.keys(["1", "2", "Enter"])
    # Presses of Shift cut the computer's waits short; the game itself
    # ignores them.
    deadline = time.monotonic() + 90
    while True:
        for _ in range(20):
            run.b.key("Shift")
        looks = run.looks()
        if "Win!" in looks["status2"] or "Draw" in looks["status2"]:
            break
        if time.monotonic() > deadline:
            raise Failure("the computer game did not end: %s" % looks)
    board = looks["board"]
    p1, p2 = looks["player1"].split(), looks["player2"].split()
    if p1[0] != "CPU" or p2[0] != "CPU":
        raise Failure("the players are %s and %s" % (p1, p2))
    if int(p1[1]) != board.count("B") or int(p2[1]) != board.count("W"):
        raise Failure("the scores %s, %s do not count the board %s" % (p1, p2, board))
    want = ("Player 1  Win!" if board.count("B") > board.count("W") else
            "Player 2  Win!" if board.count("B") < board.count("W") else "  Draw  Game  ")
    if looks["status2"].strip('"') != want:
        raise Failure("the result reads %s, the board says %r" % (looks["status2"], want))


def suspension_and_abort(run):
    run.start()
    keys = ["Enter", "ArrowDown", "ArrowRight", "Escape"]
    run.keys(keys)
    run.shows(codes_of(keys))
    keys += ["2", "Enter"]  # player 2 to CPU, resume
    run.keys(["2", "Enter"])
    run.shows(codes_of(keys))
    keys += ["Escape", "r"]  # suspend again and abort
    run.keys(["Escape", "r"])
    run.shows(codes_of(keys))


# Each queued key handled and the program waiting again.
SETTLED = "ZavroPage.queue.length === 0 && ZavroPage.wake !== null"

# When the screen's canvas changed, as the page's clock tells, and how many
# pixels of the picture were drawn.
DRAW_TIMES = """
window.__draws = [];
const proto = CanvasRenderingContext2D.prototype;
const draw = proto.drawImage, put = proto.putImageData;
proto.drawImage = function (...args) {
  draw.apply(this, args);
  if (this.canvas.id === 'screen') window.__draws.push([performance.now(), args[7] * args[8]]);
};
proto.putImageData = function (...args) {
  put.apply(this, args);
  if (this.canvas.id === 'screen') window.__draws.push([performance.now(), args[5] * args[6]]);
};
"""


def releases_do_not_end_waits(run):
    """A release during the computer's one-second wait leaves the wait
    alone."""
    run.start(before=DRAW_TIMES)
    run.keys(["1"])
    run.shows([49])

    def time_to_move(extra):
        start = run.b.evaluate("performance.now()")
        run.b.key("Enter")
        time.sleep(0.1)
        extra()
        # Player 1 has moved once player 2's turn shows.
        while "Player 2" not in run.looks()["status1"]:
            pass
        # The game's first screen is drawn at once, then the cursor after
        # "Turn " blinks (one cell a time); the next bigger drawing is the
        # computer's move, at the end of its wait.
        draws = run.b.evaluate("window.__draws.filter(d => d[0] > %f)" % start)
        moves = [t for t, area in draws[1:] if area > 8 * 16]
        if not moves:
            raise Failure("no move was drawn: %s" % draws)
        return (moves[0] - start) / 1000

    run.b.key("Shift", up=False)  # held from the menu on
    # The move comes no sooner than the wait's second on the page's clock,
    # however loaded the machine: the release did not end the wait. (That a
    # press ends it at once is proved on the stand-in page's virtual clock.)
    slow = time_to_move(lambda: run.b.key("Shift", down=False))
    if slow < 0.95:
        raise Failure("a key release ended the wait after %.2f s" % slow)


def end_and_restart(run):
    run.start()
    run.keys(["2", "Enter", "Escape", "Escape"])  # a game, quit from its suspension
    run.b.wait_until("!document.getElementById('ended').hidden", timeout=BOUND)
    text = run.b.evaluate("document.getElementById('ended').textContent")
    if "ended" not in text or "Enter" not in text:
        raise Failure("the line under the screen says %r" % text)
    # The last screen stays: the suspended game, with the line under it.
    run.b.evaluate("document.getElementById('ended').hidden = true")
    run.shows([50, 13, 27])
    run.b.evaluate("document.getElementById('ended').hidden = false")
    run.keys(["a", "Escape", "2"])  # anything but Enter does nothing
    run.b.wait_until(SETTLED)
    if run.b.evaluate("document.getElementById('ended').hidden"):
        raise Failure("a key other than Enter started the program again")
    run.b.key("Enter")
    run.b.wait_until("document.getElementById('ended').hidden")
    run.shows([])  # afresh: both players MAN, no board
    run.keys(["Escape"])  # and it ends again
    run.b.wait_until("!document.getElementById('ended').hidden", timeout=BOUND)


def resize(run):
    """The picture follows the viewport to the largest whole scale that fits,
    sharp at any device pixel ratio: the decoder finds it there, each picture
    pixel a uniform block of scale x scale device pixels."""
    run.start(width=800, height=600)
    run.shows([])
    run.b.window_size(1500, 1100)  # the window resized
    run.shows([])
    if run.b.evaluate("ZavroPage.scale") != 2:
        raise Failure("scale %s in a window of 1500 x 1100" % run.b.evaluate("ZavroPage.scale"))
    # Another device pixel ratio, on a viewport as wide as the window (a
    # narrower one at a higher ratio is how chromium zooms: see zoom).
    run.b.viewport(1500, 900, 2)
    run.shows([])
    run.keys(["Enter"])
    run.shows([13])  # either phase of the cursor: a screenshot cannot pick one
    # A viewport smaller than the picture shows all of it, shrunk.
    run.b.viewport(480, 300, 1)
    run.b.wait_until("ZavroPage.canvas.style.width === '480px'")
    rect = run.b.evaluate("(r => [r.left, r.top, r.right, r.bottom])"
                          "(ZavroPage.canvas.getBoundingClientRect())")
    if rect != [0, 0, 480, 300]:
        raise Failure("in a viewport of 480 x 300 the screen is at %s" % rect)
    run.close()
    # Fractional ratios, as a desktop's scaling sets them.
    for ratio in (1.25, 1.5):
        run.start(width=1000, height=700, scale=ratio)
        run.shows([])
        run.close()


def idle_cpu(run):
    """Asleep in the menu: no wake-up of the program at all; in a human turn
    one redraw of the cursor's cell per blink phase and nothing else."""
    run.start(before=DRAW_TIMES)
    run.shows([])
    time.sleep(1.0)  # the page's own start-up work settles
    before, cpu0 = run.stats(), run.b.renderer_cpu()
    time.sleep(3.0)
    after, cpu1 = run.stats(), run.b.renderer_cpu()
    if before != after:
        raise Failure("the program woke in the menu: %s -> %s" % (before, after))
    if cpu1 - cpu0 > 0.15:  # 5 % of one core: nothing runs there
        raise Failure("the renderer used %.2f s of CPU in 3 s in the menu" % (cpu1 - cpu0))
    run.keys(["Enter"])
    run.shows([13])
    start = run.b.evaluate("performance.now()")
    s0 = json.loads(run.stats())
    time.sleep(2.0)
    s1 = json.loads(run.stats())
    end = run.b.evaluate("performance.now()")
    draws = run.b.evaluate("window.__draws.filter(d => d[0] > %f)" % start)
    # Four phases a second on the page's clock, at most: a late timer only
    # draws fewer.
    if not 1 <= len(draws) <= (end - start) / 250 + 2:
        raise Failure("%d redraws in %.0f ms of a blinking cursor" % (len(draws), end - start))
    if any(area != 8 * 16 for _, area in draws):
        raise Failure("a blink redrew more than the cursor's cell: %s" % draws)
    if s1["waits"] - s0["waits"] != s1["blits"] - s0["blits"]:
        raise Failure("the program woke other than for the blink: %s -> %s" % (s0, s1))


def keys_stay_the_games(run):
    """The game's keys do nothing else in the page; the browser's shortcuts
    are left to the browser."""
    run.start()
    run.b.evaluate("window.__seen = []; document.addEventListener('keydown', e =>"
                   " window.__seen.push([e.code, e.ctrlKey, e.defaultPrevented]))")
    for name in ("ArrowDown", "ArrowUp", "Space", "PageDown", "Enter", "z"):
        run.b.key(name)
    run.b.key("Equal", modifiers=browser.CTRL)  # zoom in
    run.b.key("F12")  # developer tools
    run.b.key("F5")  # reload: the page must not keep it
    seen = run.b.evaluate("window.__seen")
    want = [["ArrowDown", False, True], ["ArrowUp", False, True], ["Space", False, True],
            ["PageDown", False, True], ["Enter", False, True], ["KeyZ", False, True],
            ["Equal", True, False], ["F12", False, False], ["F5", False, False]]
    if seen[:len(want)] != want:
        raise Failure("keys and whether the page kept them: %s" % seen)


def close_request(run):
    """Ctrl+Break is a close request: in the menu it ends the program, in a
    human turn it quits the game and the program."""
    run.start()
    run.b.key("Break", modifiers=browser.CTRL)
    run.b.wait_until("!document.getElementById('ended').hidden", timeout=BOUND)
    run.b.evaluate("document.getElementById('ended').hidden = true")
    run.shows([])  # nothing drawn on the way out
    run.b.key("Enter")
    run.b.wait_until("document.getElementById('ended').hidden")
    run.keys(["Enter", "ArrowRight"])
    run.shows([13, 19712])
    run.b.key("Break", modifiers=browser.CTRL)
    run.b.wait_until("!document.getElementById('ended').hidden", timeout=BOUND)


def key_burst(run):
    """A burst of random presses and releases of the game's keys, Esc and
    Enter among them, at the protocol's full speed: afterwards a close
    request still ends the program and Enter starts it afresh."""
    import random
    rng = random.Random(20261220)
    run.start()
    names = ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "z", "1", "2", "r", "Enter",
             "Escape", "Shift", "a", "Numpad8"]
    held = set()
    for _ in range(1500):
        name = rng.choice(names)
        if name in held and rng.random() < 0.5:
            run.b.key(name, down=False)
            held.discard(name)
        else:
            run.b.key(name, up=rng.random() < 0.7, repeat=name in held)
            held.add(name)
    for name in held:
        run.b.key(name, down=False)
    # Each key handled and the program waiting again, whatever it is in.
    settled = SETTLED
    run.b.wait_until(settled, timeout=BOUND)
    run.b.key("Break", modifiers=browser.CTRL)
    run.b.wait_until("!document.getElementById('ended').hidden && " + settled, timeout=BOUND)
    run.b.key("Enter")
    run.b.wait_until("document.getElementById('ended').hidden")
    run.shows([])


# --- from disk, failures, CSP --------------------------------------------

def from_disk(run):
    """The one-file build opened straight from disk plays, with no service
    worker; the site's own index.html from disk says which file to open
    (chromium does not let a page from disk fetch its .wasm)."""
    run.start(url="file://" + os.path.abspath(run.one_file))
    run.shows([])
    if run.firefox:
        recentred_past_scrollbar(run)
    run.keys(["2", "Enter"])
    run.shows([50, 13])
    if run.b.evaluate("!!navigator.serviceWorker && navigator.serviceWorker.controller !== null"):
        raise Failure("a service worker controls the page from disk")
    run.close()
    index = "file://" + os.path.abspath(os.path.join(run.site_dir, "index.html"))
    if run.firefox:  # Firefox lets a page from disk fetch its .wasm
        run.start(url=index)
        run.keys(["1"])
        run.shows([49])
        return
    run.start(url=index, wait=False)
    run.b.wait_until("!!document.getElementById('status') && "
                     "!document.getElementById('status').hidden && "
                     "document.getElementById('status').classList.contains('now')")
    text = run.b.evaluate("document.getElementById('status').textContent")
    if "zavro-othello.html" not in text:
        raise Failure("from disk, the site's page says %r" % text)


def recentred_past_scrollbar(web):
    """The picture is centred again when the page's width changes with no
    resize of the window: a scrollbar that comes and goes, as one does in
    Firefox when it runs the page's script before it applies the page's
    style. (Chromium's scrollbars are hidden for the tests.)"""
    width = web.b.evaluate("document.documentElement.clientWidth")
    centred = ("(r => Math.abs(2 * r.left + r.width - document.documentElement.clientWidth) <= 1)"
               "(ZavroPage.canvas.getBoundingClientRect())")
    web.b.evaluate("document.documentElement.style.overflowY = 'scroll'")
    web.b.wait_until("document.documentElement.clientWidth < %d && %s" % (width, centred))
    web.b.evaluate("document.documentElement.style.overflowY = ''")
    web.b.wait_until("document.documentElement.clientWidth === %d" % width)
    web.shows([])


# A visible line: shown, in the viewport, with text.
STATUS = "document.getElementById('status')"
STATUS_SHOWN = ("(s => !!s && !s.hidden && getComputedStyle(s).visibility === 'visible' && "
                "s.getBoundingClientRect().height > 0 && s.getBoundingClientRect().top >= 0 && "
                "s.getBoundingClientRect().bottom <= innerHeight)(%s)" % STATUS)


def failures_visible(run):
    """Whatever stops the program shows one plain line, never a black page:
    no WebAssembly, a script or wasm that does not load, a crash."""
    cases = [
        ("no index.js", "index.js", None, "could not start"),
        ("no index.wasm", "index.wasm", None, "could not load its program"),
        ("no WebAssembly", None, "delete window.WebAssembly;", "needs WebAssembly"),
    ]
    for what, missing, before, says in cases:
        site = os.path.join(run.work, "site")
        shutil.rmtree(site, ignore_errors=True)
        shutil.copytree(run.site_dir, site)
        if missing:
            os.remove(os.path.join(site, missing))
        run.site_dir, real = site, run.site_dir
        try:
            run.start(before=before, wait=False)
        finally:
            run.site_dir = real
        try:
            run.b.wait_until("%s && %s.textContent.includes(%s)"
                             % (STATUS_SHOWN, STATUS, json.dumps(says)), timeout=BOUND)
        except Failure:
            raise Failure("%s: the page says %r" % (what, run.b.evaluate(STATUS + ".textContent")))
        run.close()
    # A crash while it runs: the page's script throws under the program.
    run.start()
    run.b.evaluate("ZavroPage.setRow = function () { throw new Error('broken on purpose'); }")
    if run.b.evaluate(STATUS_SHOWN):
        raise Failure("the line shows while the program runs")
    run.keys(["1"])
    run.b.wait_until(STATUS_SHOWN, timeout=BOUND)
    text = run.b.evaluate(STATUS + ".textContent")
    if "stopped" not in text or "broken on purpose" not in text:
        raise Failure("after a crash the page says %r" % text)


# The smallest policy the page works under (README gives it).
CSP = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'"


def content_security_policy(run):
    run.start(headers={"Content-Security-Policy": CSP},
              before="window.__violations = []; document.addEventListener("
                     "'securitypolicyviolation', e => window.__violations.push("
                     "e.violatedDirective + ' ' + e.blockedURI));")
    run.keys(["1"])
    run.shows([49])
    run.b.wait_until("navigator.serviceWorker.controller !== null", timeout=BOUND)
    violations = run.b.evaluate("window.__violations")
    if violations:
        raise Failure("under %s the page broke: %s" % (CSP, violations))


VIOLATIONS = ("window.__violations = []; document.addEventListener('securitypolicyviolation', "
              "e => window.__violations.push(e.violatedDirective + ' ' + e.blockedURI));")


def one_file_policy(run):
    """The one-file build plays under the policy it carries, from disk and
    served with that policy as the header too, and the policy holds: a
    script it did not bring is refused."""
    with open(run.one_file, encoding="utf-8") as f:
        html = f.read()
    policy = html.split('<meta http-equiv="Content-Security-Policy" content="', 1)[-1]
    policy = policy.split('"', 1)[0]
    if "'sha256-" not in policy or "unsafe-inline" in policy or "default-src 'none'" not in policy:
        raise Failure("the one-file build's policy is %r" % policy)
    folder = os.path.join(run.work, "served")
    os.makedirs(folder)
    shutil.copy(run.one_file, os.path.join(folder, "index.html"))
    for url in ("file://" + os.path.abspath(run.one_file), None):
        if url is None:
            run.site_dir = folder
        run.start(url=url, before=VIOLATIONS, headers={"Content-Security-Policy": policy})
        run.keys(["1"])
        run.shows([49])
        violations = run.b.evaluate("window.__violations")
        if violations:
            raise Failure("under its own policy the one-file build broke: %s" % violations)
        run.b.evaluate("(() => { const s = document.createElement('script'); "
                       "s.textContent = 'window.__ran = true'; document.body.appendChild(s); })()")
        run.b.wait_until("window.__violations.length > 0")
        if run.b.evaluate("window.__ran === true"):
            raise Failure("a script the file did not bring ran")
        run.close()


# --- installed and offline ----------------------------------------------------

def offline_reload(run):
    """The first visit caches the site; with the server gone a reload plays.
    A new build (another cache name) replaces the cache."""
    site = os.path.join(run.work, "site")
    shutil.copytree(run.site_dir, site)
    run.site_dir = site
    run.start()
    run.b.wait_until("navigator.serviceWorker.controller !== null", timeout=BOUND)
    names = run.b.evaluate("caches.keys()")
    with open(os.path.join(site, "sw.js")) as f:
        worker = f.read()
    if len(names) != 1 or '"%s"' % names[0] not in worker:
        raise Failure("the caches are %s" % names)
    manifest = run.b.evaluate("fetch('manifest.webmanifest').then(r => r.json())")
    icons = sorted((i["sizes"], i.get("purpose", "any")) for i in manifest["icons"])
    if manifest["display"] != "standalone" or manifest.get("id") != "./" or icons != [
            ("192x192", "any"), ("512x512", "any"), ("512x512", "maskable"), ("64x64", "any")]:
        raise Failure("the manifest is %s" % manifest)
    # Each screenshot as large as the manifest says.
    for shot in manifest["screenshots"]:
        with open(os.path.join(site, shot["src"]), "rb") as f:
            header = f.read(24)
        if "%dx%d" % struct.unpack(">II", header[16:24]) != shot["sizes"]:
            raise Failure("%s is not %s" % (shot["src"], shot["sizes"]))
    port = run.site.port
    run.site.close()
    run.site = None
    run.b.page("Page.reload")
    run.b.wait_until("typeof ZavroPage === 'object' && ZavroPage.stats.firstFullFrame >= 0")
    run.shows([])
    run.keys(["2", "Enter"])
    run.shows([50, 13])
    # A new build on the same address: the worker's cache goes with it.
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(worker.replace(names[0], names[0] + "-next"))
    run.site = browser.Site(site, port=port)
    run.b.evaluate("navigator.serviceWorker.getRegistration().then(r => r.update())")
    run.b.wait_until("caches.keys().then(k => k.length === 1 && k[0] === %s)"
                     % json.dumps(names[0] + "-next"), timeout=BOUND)


DAY = 24 * 3600


def age(folder, days):
    """Gives every file of folder a modification time days ago: a server
    that sends no Cache-Control then lets the browser keep them for days."""
    when = time.time() - days * DAY
    for name in os.listdir(folder):
        os.utime(os.path.join(folder, name), (when, when))


class PlainServer:
    """What python3 -m http.server serves (its own handler: Last-Modified,
    no Cache-Control), on 127.0.0.1, in this process."""

    def __init__(self, folder):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join()


CACHED = """(async () => {
  const hex = b => [...new Uint8Array(b)].map(x => x.toString(16).padStart(2, '0')).join('');
  const out = {};
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    for (const request of await cache.keys()) {
      const body = await (await cache.match(request)).arrayBuffer();
      out[name + ' ' + new URL(request.url).pathname] =
          hex(await crypto.subtle.digest('SHA-256', body));
    }
  }
  return out;
})()"""


def worker_files(folder):
    """The cache name and the files with their SHA-256 that a site's
    sw.js holds."""
    with open(os.path.join(folder, "sw.js")) as f:
        worker = f.read()
    name = worker.split('var kCache = "', 1)[1].split('"', 1)[0]
    files = json.loads("[" + worker.split("var kFiles = [", 1)[1].split("];", 1)[0]
                       .rstrip().rstrip(",") + "]")
    return name, files


def new_build_on_plain_server(run):
    """A new build served as python3 -m http.server serves it, from files of
    old modification times, which the browser's cache keeps: the worker
    takes each file from the server and only whole builds, so its cache
    then holds the new build alone, every file as the build's list says,
    and a reload runs the new index.js."""
    folder = os.path.join(run.work, "site")
    shutil.copytree(run.site_dir, folder)
    age(folder, 30)
    server = PlainServer(folder)
    try:
        run.start(url=server.url)
        run.b.wait_until("navigator.serviceWorker.controller !== null", timeout=BOUND)
        old_name, _ = worker_files(folder)
        if run.b.evaluate("caches.keys()") != [old_name]:
            raise Failure("the first visit's caches are %s" % run.b.evaluate("caches.keys()"))
        # The new build: index.js changed, the worker written again for it.
        with open(os.path.join(folder, "index.js"), "a") as f:
            f.write("\nvar zavroNewBuild = true;\n")
        cmake = shutil.which("cmake")
        if not cmake:
            raise Failure("cmake is not installed")
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                              "platform", "web")
        subprocess.run([cmake, "-DSOURCE=" + source, "-DSITE=" + folder, "-DWORKER_ONLY=ON",
                        "-P", os.path.join(source, "site.cmake")], check=True,
                       stdout=subprocess.DEVNULL)
        # Still old enough for the browser to keep the old build's files,
        # and newer than them, as a build made later is (a server asked
        # whether sw.js changed since it was fetched says no otherwise).
        age(folder, 20)
        new_name, files = worker_files(folder)
        run.b.evaluate("navigator.serviceWorker.getRegistration().then(r => r.update())")
        run.b.wait_until("caches.keys().then(k => k.length === 1 && k[0] === %s)"
                         % json.dumps(new_name), timeout=BOUND)
        cached = run.b.evaluate(CACHED)
        base = urllib.parse.urlparse(server.url).path
        expected = {new_name + " " + urllib.parse.urljoin(base, name): sha for name, sha in files}
        if cached != expected:
            raise Failure("the cache holds %s, not the new build's %s" % (cached, expected))
        for _ in range(2):
            run.b.page("Page.reload")
            run.b.wait_until("typeof ZavroPage === 'object' && "
                             "ZavroPage.stats.firstFullFrame >= 0")
            if not run.b.evaluate("window.zavroNewBuild === true"):
                raise Failure("a reload runs the old index.js")
        run.shows([])
    finally:
        run.close()
        server.close()


def wasm_in_parallel(run):
    """index.wasm is asked for while index.js is still on its way, under
    300 ms of added latency each way, in the one request that the loader
    then takes (the preload is used: no second request)."""
    run.site = browser.Site(run.site_dir)
    run.b = browser.Browser()
    run.b.page("Network.setCacheDisabled", cacheDisabled=True)
    run.b.page("Network.emulateNetworkConditions", offline=False, latency=300,
               downloadThroughput=100 * 1024, uploadThroughput=100 * 1024)
    run.b.open(run.site.url)
    run.shows([])
    sent = {}
    finished = {}
    for e in run.b.events:
        p = e["params"]
        if e["method"] == "Network.requestWillBeSent":
            name = urllib.parse.urlparse(p["request"]["url"]).path.rsplit("/", 1)[-1]
            sent.setdefault(name, []).append((p["requestId"], p["timestamp"]))
        elif e["method"] == "Network.loadingFinished":
            finished[p["requestId"]] = p["timestamp"]
    if len(sent.get("index.wasm", [])) != 1 or len(sent.get("index.js", [])) != 1:
        raise Failure("the page asked for index.js and index.wasm so often: %s" % sent)
    (js, _), = sent["index.js"]
    (_, wasm_at), = sent["index.wasm"]
    if js not in finished or not wasm_at < finished[js]:
        raise Failure("index.wasm was asked for at %s, after index.js had arrived at %s"
                      % (wasm_at, finished.get(js)))


# --- touch ---------------------------------------------------------------------

# A tap is a tap however late the machine delivers its end: no held key's
# repeat (the repeat is proved on its own, by a hold that waits for it).
TAPS_ONLY = "ZavroPage.repeatDelay = 1e9"
STRIP_NAMES = ["Up", "Left", "Down", "Right", "Z", "Enter", "Esc", "1", "2", "R"]
TAPS = {"ArrowUp": "Up", "ArrowDown": "Down", "ArrowLeft": "Left", "ArrowRight": "Right",
        "z": "Z", "Enter": "Enter", "Escape": "Esc", "1": "1", "2": "2", "r": "R"}
PHONES = [("portrait phone", (390, 844, 3)), ("landscape phone", (844, 390, 3)),
          ("portrait tablet", (820, 1180, 2))]

GEOMETRY = """(() => {
  const r = e => { const b = e.getBoundingClientRect();
                   return [b.left, b.top, b.right, b.bottom]; };
  const keys = document.getElementById('keys');
  return { w: innerWidth, h: innerHeight, scrollW: document.documentElement.scrollWidth,
           zoom: visualViewport.scale, canvas: r(ZavroPage.canvas), strip: r(keys),
           stripHidden: keys.hidden, scale: ZavroPage.scale,
           smooth: ZavroPage.canvas.style.imageRendering === 'auto',
           names: [...keys.querySelectorAll('button')].map(
             b => b.getAttribute('aria-label') || b.textContent),
           buttons: [...keys.querySelectorAll('button')].map(r) };
})()"""


def touch_layout(run):
    """On phones and tablets the whole screen shows, as large as fits, the
    key strip below it (portrait) or beside it (landscape), the layout
    viewport exactly the device's."""
    for what, (w, h, ratio) in PHONES:
        run.start(phone=(w, h, ratio), width=w, height=h)
        g = run.b.evaluate(GEOMETRY)
        left, top, right, bottom = g["canvas"]
        if g["w"] != w or g["scrollW"] > w or g["zoom"] != 1:
            raise Failure("%s: the layout viewport is %s wide (content %s, zoom %s)"
                          % (what, g["w"], g["scrollW"], g["zoom"]))
        if g["stripHidden"] or g["names"] != STRIP_NAMES:
            raise Failure("%s: the key strip is %s" % (what, g))
        inside = lambda b: b[0] >= 0 and b[1] >= 0 and b[2] <= w + 0.5 and b[3] <= h + 0.5
        if not inside(g["canvas"]) or not all(inside(b) for b in g["buttons"]):
            raise Failure("%s: not all inside the viewport: %s" % (what, g))
        sl, st, sr, sb = g["strip"]
        if w < h:
            if abs((right - left) - w) > 1 and not (not g["smooth"] and right - left >= 0.75 * w):
                raise Failure("%s: the screen is %s, not the width" % (what, g["canvas"]))
            if st < bottom - 0.5:
                raise Failure("%s: the strip %s is not below the screen %s"
                              % (what, g["strip"], g["canvas"]))
        else:
            if abs((bottom - top) - h) > 1:
                raise Failure("%s: the screen is %s, not the height" % (what, g["canvas"]))
            if sl < right - 0.5:
                raise Failure("%s: the strip %s is not beside the screen %s"
                              % (what, g["strip"], g["canvas"]))
        if what == "portrait tablet" and (g["scale"] != 2 or g["smooth"]):
            raise Failure("%s: a whole scale 2 fits with little unused: %s" % (what, g))
        if what == "portrait tablet":
            run.shows([], strip=False)  # sharp: the decoder reads it
        run.reads([])
        run.close()


def touch_play(run):
    """A touch user plays a whole session on a phone: toggles, a game with
    moves, suspension, continuing, abandoning and quitting, by taps alone;
    a held arrow repeats; nothing scrolls, zooms or selects."""
    run.start(phone=(390, 844, 3), width=390, height=844)
    run.b.evaluate(TAPS_ONLY)
    run.b.evaluate("window.__pushed = []; const push = ZavroPage.push; ZavroPage.push ="
                   " item => (window.__pushed.push(item), push(item));")

    def tap(names):
        for name in names:
            run.b.tap('#keys button[data-key="%s"]' % TAPS[name])

    keys = ["1", "1", "Enter"] + ["z" if k == "Z" else k for k in othello_moves()[:12]]
    tap(keys)
    run.reads(codes_of(keys))
    steps = [["Escape"], ["Enter"], ["Escape", "r"]]
    for step in steps:
        tap(step)
        keys += step
        run.reads(codes_of(keys))
    # Each tap is the key's press and release, as the keyboard gives them.
    pushed = run.b.evaluate("window.__pushed")
    want = []
    for name in keys:
        code, key = browser.KEYS[name][1], browser.KEYS[name][0]
        want += [{"flags": 1, "code": code, "key": key}, {"flags": 0, "code": code, "key": key}]
    if pushed != want:
        raise Failure("the taps queued %s" % pushed[:40])
    # A held arrow repeats like a held key, then is released once.
    tap(["Enter"])
    keys.append("Enter")
    run.reads(codes_of(keys))
    run.b.evaluate("window.__pushed = []; ZavroPage.repeatDelay = 500")
    x, y = run.b.centre('#keys button[data-key="Right"]')
    run.b.touch("touchStart", x, y)
    run.b.wait_until("window.__pushed.filter(p => p.flags === 3).length >= 2")
    run.b.touch("touchEnd")
    run.b.wait_until("window.__pushed.length > 0 && window.__pushed.at(-1).flags === 0")
    run.b.evaluate(TAPS_ONLY)
    pushed = run.b.evaluate("window.__pushed")
    repeats = [p for p in pushed if p["flags"] == 3]
    if pushed[0]["flags"] != 1 or not repeats or len(repeats) != len(pushed) - 2:
        raise Failure("a held arrow queued %s" % pushed)
    # Double taps and a long press on the screen and on a key: nothing
    # scrolls, zooms or selects, and the keyboard focus stays on the screen.
    for selector in ("#screen", '#keys button[data-key="2"]'):
        run.b.tap(selector)
        run.b.tap(selector)
        run.b.tap(selector, hold=1.0)
    state = run.b.evaluate("[scrollX, scrollY, visualViewport.scale, "
                           "String(getSelection()), document.activeElement.id]")
    if state != [0, 0, 1, "", "board"]:
        raise Failure("after taps: scroll, zoom, selection, focus %s" % state)
    # And quitting: the game abandoned, then Esc in the menu. The line that
    # says so covers none of the keys, and a tap on Enter starts again.
    tap(["Escape", "r", "Escape"])
    run.b.wait_until("!document.getElementById('ended').hidden", timeout=BOUND)
    g = run.b.evaluate(GEOMETRY)
    line = run.b.evaluate("(r => [r.left, r.top, r.right, r.bottom])"
                          "(document.getElementById('ended').getBoundingClientRect())")
    for b in g["buttons"]:
        if line[0] < b[2] and b[0] < line[2] and line[1] < b[3] and b[1] < line[3]:
            raise Failure("the line %s covers a key at %s" % (line, b))
    tap(["Enter"])
    run.b.wait_until("document.getElementById('ended').hidden")
    run.reads([])


def touch_whole_game(run):
    """A whole game by taps alone, passes too (any key of the strip)."""
    run.start(phone=(844, 390, 3), width=844, height=390)
    run.b.evaluate(TAPS_ONLY)
    keys = ["Enter"] + ["z" if k == "Z" else "1" if k == "x" else k for k in othello_moves()]
    if "1" not in keys[1:]:
        raise Failure("the reference game has no pass")
    centres = {name: run.b.centre('#keys button[data-key="%s"]' % name) for name in STRIP_NAMES}
    for name in keys:
        x, y = centres[TAPS[name]]
        run.b.touch("touchStart", x, y)
        run.b.touch("touchEnd")
    run.reads(codes_of(keys), timeout=60)


def touch_on_desktop(run):
    """A desktop shows no key strip until its screen is touched; then mouse
    clicks on the keys work too, and the picture stays sharp."""
    run.start(width=1400, height=900)
    if not run.b.evaluate("document.getElementById('keys').hidden"):
        raise Failure("a desktop shows the key strip untouched")
    run.b.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
    run.b.tap("#screen")
    run.b.page("Emulation.setTouchEmulationEnabled", enabled=False)
    # Laid out again for a fine pointer (touch emulation made it coarse for
    # a while): the strip where it stays, the picture sharp.
    run.b.wait_until("!document.getElementById('keys').hidden && "
                     "!matchMedia('(pointer: coarse)').matches && "
                     "ZavroPage.canvas.style.imageRendering === ''")
    run.b.click('#keys button[data-key="1"]')
    run.shows([49], strip=False)
    if run.b.evaluate("document.activeElement.id") != "board":
        raise Failure("a click on a key took the keyboard focus from the game")


# --- screen readers, Tab and the browser's chords --------------------------------

def ax_nodes(r):
    """The page's accessibility tree as chromium gives it to screen readers:
    (role, name) of each node that is not ignored, for the Run r."""
    nodes = r.b.page("Accessibility.getFullAXTree")["nodes"]
    return [(n.get("role", {}).get("value"), n.get("name", {}).get("value", ""))
            for n in nodes if not n.get("ignored")]


def screen_reader(run):
    """The game is an application named with the keys that play it, the
    board a grid of 64 named squares, the panel text, no smiling faces;
    each change is told once, politely, in the screen's words, never for
    the blink; Tab leaves the game."""
    run.start()
    run.reads([])
    nodes = ax_nodes(run)
    apps = [name for role, name in nodes if role == "application"]
    if apps != ["ZAVRO Othello game"]:
        raise Failure("the game is no application named as one: %s" % apps)
    # The application and what takes the focus in it (the board, which a
    # screen reader reads when it gets the focus) are described by the keys.
    for what in ("canvas", "game"):
        keys = run.b.evaluate("document.getElementById(ZavroPage.%s.getAttribute("
                              "'aria-describedby')).textContent" % what)
        if not keys.startswith("Keys: 1 and 2 switch the players between MAN and CPU"):
            raise Failure("the %s's description does not give its keys: %r" % (what, keys))
    if run.b.evaluate("ZavroPage.game.closest('[role=application]') !== ZavroPage.canvas"):
        raise Failure("the keyboard focus is not inside the application")
    for role, name in (("main", ""), ("heading", "ZAVRO Othello"), ("grid", "Board")):
        if not any(r == role and (not name or n == name) for r, n in nodes):
            raise Failure("no %s %r in the accessibility tree" % (role, name))
    cells = [name for role, name in nodes if role == "gridcell"]
    if len(cells) != 64 or cells[0] != "A1 empty" or cells[63] != "H8 empty":
        raise Failure("the board's squares read %s" % cells)
    names = "\n".join(name for _, name in nodes)
    for text in ("Player 1 BLACK MAN", "Player 2 WHITE MAN", "1: 1P Toggle", "Enter: Start"):
        if text not in names:
            raise Failure("%r is not in the accessibility tree:\n%s" % (text, names))
    if "\u263a" in names or "\u263b" in names:
        raise Failure("the smiling faces are in the accessibility tree")
    if run.b.evaluate("document.getElementById('news').getAttribute('aria-live')") != "polite":
        raise Failure("the announcements are not a polite live region")
    news = "document.getElementById('news').textContent"
    run.keys(["2"])  # player 2 to CPU: player 1, a human, moves first
    run.b.wait_until("%s === 'Player 2 CPU'" % news)
    run.keys(["Enter"])
    run.shows([50, 13])
    run.b.wait_until("%s === 'BLACK 2, WHITE 2. Player 1 Turn. A1, empty'" % news)
    cells = {name[:2]: name for role, name in ax_nodes(run) if role == "gridcell"}
    for square, text in (("D4", "D4 white"), ("E4", "E4 black"), ("D3", "D3 empty, a legal move"),
                         ("A1", "A1 empty")):
        if cells.get(square) != text:
            raise Failure("%s reads %r, not %r" % (square, cells.get(square), text))
    s0 = json.loads(run.stats())
    run.b.wait_until("ZavroPage.stats.blits >= %d" % (s0["blits"] + 3))  # blink phases
    s1 = json.loads(run.stats())
    if s1["announcements"] != s0["announcements"]:
        raise Failure("a blink was announced: %s -> %s" % (s0, s1))
    # Tab leaves the screen, Shift+Tab comes back; the game sees neither.
    run.b.key("Tab")
    if run.b.evaluate("document.activeElement === ZavroPage.game"):
        raise Failure("Tab does not leave the screen")
    run.b.key("Tab", modifiers=browser.SHIFT_HELD)
    if not run.b.evaluate("document.activeElement === ZavroPage.game"):
        raise Failure("Shift+Tab does not come back to the screen: %s"
                      % run.b.evaluate("document.activeElement.outerHTML"))
    run.keys(["ArrowRight", "ArrowRight", "ArrowRight", "ArrowDown", "ArrowDown"])
    run.shows([50, 13] + codes_of(["ArrowRight"] * 3 + ["ArrowDown"] * 2))
    # Told at the latest as the keys came: the square moved to, last.
    run.b.wait_until("%s === 'D3, empty, a legal move'" % news)
    run.keys(["z"])
    run.b.wait_until("%s.startsWith('BLACK plays D3, 1 disc turned. BLACK 4, WHITE 1. "
                     "Player 2 Turn')" % news)
    run.b.wait_until("%s.includes('WHITE plays ')" % news)


def zoom(run):
    """Browser zoom, as chromium applies it (the device pixel ratio times
    the zoom, the css viewport divided by it): at 100 % the whole scale,
    sharp; at 200 and 300 % larger, inside the viewport; at 50 % smaller.
    Then in the browser's own window, the keys typed through X, on a screen
    of ratio 1 and one of ratio 2 (zoom_by_keys); in Firefox only that."""
    if not run.firefox:
        zoom_emulated(run)
        run.close()
    for screen_ratio in (1, 2):
        zoom_by_keys(run, screen_ratio)


def zoom_emulated(run, width=1366, height=768):
    """The zoom as chromium's emulation gives it (see zoom), in a window of
    width x height."""
    run.start(width=width, height=height)
    run.shows([])
    iw, ih = run.b.evaluate("[innerWidth, innerHeight]")
    device = ("(r => [r.left, r.top, r.right, r.bottom].map(v => v * devicePixelRatio))"
              "(ZavroPage.canvas.getBoundingClientRect())")
    widths = {}
    for z in (1, 2, 3, 0.5):
        run.b.viewport(round(iw / z), round(ih / z), z)
        run.b.wait_until("ZavroPage.zoomNow === %s && String(ZavroPage.laidOut) === "
                         "String([innerWidth, innerHeight, devicePixelRatio])" % z)
        left, top, right, bottom = run.b.evaluate(device)
        if left < -0.5 or top < -0.5 or right > iw + 0.5 or bottom > ih + 0.5:
            raise Failure("at %s %% the picture is at %s in %s x %s"
                          % (z * 100, [left, top, right, bottom], iw, ih))
        widths[z] = right - left
    if widths[1] != 640 or not widths[2] > 1.5 * widths[1] or widths[3] < widths[2] or \
            not widths[0.5] < widths[1]:
        raise Failure("the picture's widths in device pixels by zoom: %s" % widths)
    run.b.viewport(iw, ih, 1)
    run.shows([])  # sharp again


class XDesktop:
    """A private Xvfb with openbox, for a browser's own window and keys typed
    into it through X as a person types them. Each in a session of its own,
    ended with everything it started."""

    def __init__(self, width, height):
        for tool in ("Xvfb", "openbox", "xdotool", "xprop"):
            if not shutil.which(tool):
                raise Failure("%s is not installed" % tool)
        self.tmp = tempfile.mkdtemp(prefix="zavro-web-x-")
        self.procs = []
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
        self.env.update(HOME=self.tmp, XDG_CONFIG_HOME=self.tmp, XDG_CACHE_HOME=self.tmp,
                        LANG="C.UTF-8", LC_ALL="C.UTF-8", TZ="UTC")
        try:
            # The X server picks a free display and says which.
            r, w = os.pipe()
            self.start(["Xvfb", "-displayfd", str(w), "-screen", "0",
                        "%dx%dx24" % (width, height), "-nolisten", "tcp"], pass_fds=(w,))
            os.close(w)
            with os.fdopen(r) as f:
                number = f.readline().strip()
            if not number:
                raise Failure("Xvfb did not start")
            self.display = self.env["DISPLAY"] = ":" + number
            self.start(["openbox"])
            # Managing the screen once it says so on the root window.
            deadline = time.monotonic() + BOUND
            while "window id" not in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"):
                if time.monotonic() > deadline:
                    raise Failure("openbox did not start")
                time.sleep(0.05)
        except BaseException:
            self.close()
            raise

    def start(self, cmd, pass_fds=()):
        log = open(os.path.join(self.tmp, os.path.basename(cmd[0]) + ".out"), "ab")
        self.procs.append(subprocess.Popen(
            cmd, stdin=subprocess.DEVNULL, stdout=log, stderr=log, env=self.env,
            start_new_session=True, pass_fds=pass_fds, cwd=self.tmp))

    def run(self, *cmd):
        return subprocess.run(cmd, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=BOUND).stdout

    def keys(self, *names):
        """Keys typed into the window that has the keyboard (xdotool's names)."""
        for name in names:
            self.run("xdotool", "key", "--clearmodifiers", name)

    def activate(self, window_class):
        """Gives the keyboard to the browser's window once it shows."""
        deadline = time.monotonic() + BOUND
        while True:
            windows = self.run("xdotool", "search", "--onlyvisible", "--class",
                               window_class).split()
            if windows:
                self.run("xdotool", "windowactivate", "--sync", windows[-1])
                return
            if time.monotonic() > deadline:
                raise Failure("no window of class %s shows" % window_class)
            time.sleep(0.1)

    def close(self):
        for proc in reversed(self.procs):
            browser.end_group(proc)
        self.procs = []
        shutil.rmtree(self.tmp, ignore_errors=True)


def zoom_by_keys(run, screen_ratio):
    """The browser's zoom as a player uses it: Ctrl+Plus, Ctrl+Minus and
    Ctrl+0 typed into its window, on an X screen whose own ratio is
    screen_ratio (GTK's scale for Firefox, chromium's device scale factor).
    At 100 % the picture has the largest whole scale, sharp; at 200 % it is
    larger, at 300 % as large as the viewport holds, below 100 % smaller; a
    reload at 200 % and (in Firefox) a new tab on the site, both of which
    the browser shows at the site's zoom from the start, show it at 200 %."""
    run.desktop = XDesktop(1600 * screen_ratio, 1400 * screen_ratio)
    # A window whose viewport holds the picture at scale 1 and not at 2 (too
    # narrow), with room for more of it (the browser's bars take up to 200
    # px of its height).
    size = dict(width=1200 // screen_ratio, height=1200 // screen_ratio,
                display=run.desktop.display)
    if run.firefox:
        # Fewer steps of the zoom than this version's own.
        run.start(more_env={"GDK_SCALE": str(screen_ratio)},
                  more_prefs={"toolkit.zoomManager.zoomValues": ".5,1,2,3"}, **size)
    else:
        run.start(scale=screen_ratio, **size)
    run.desktop.activate("firefox" if run.firefox else "chromium")
    layout = ("String(ZavroPage.laidOut) === String([document.documentElement.clientWidth, "
              "document.documentElement.clientHeight, devicePixelRatio])")
    device = ("(r => [r.left, r.top, r.right, r.bottom].map(v => v * devicePixelRatio))"
              "(ZavroPage.canvas.getBoundingClientRect())")
    viewport = ("[document.documentElement.clientWidth, document.documentElement.clientHeight]"
                ".map(v => v * devicePixelRatio)")

    def width_at(z, where=""):
        """The picture's width in device pixels, once laid out at zoom z."""
        what = "at %s %%%s on a screen of ratio %s" % (z * 100, where, screen_ratio)
        try:
            run.b.wait_until("Math.abs(devicePixelRatio - %s) < 0.02 && %s"
                             % (screen_ratio * z, layout))
        except Failure:
            raise Failure("%s: ratio %s, laid out %s" % (what, run.b.evaluate(
                "devicePixelRatio"), run.b.evaluate("String(ZavroPage.laidOut)")))
        left, top, right, bottom = run.b.evaluate(device)
        vw, vh = run.b.evaluate(viewport)
        if left < -0.5 or top < -0.5 or right > vw + 0.5 or bottom > vh + 0.5:
            raise Failure("%s the picture is at %s in %s x %s"
                          % (what, [left, top, right, bottom], vw, vh))
        zoom = run.b.evaluate("ZavroPage.zoomNow")
        if abs(zoom - z) > 0.02:
            raise Failure("%s the page takes the zoom for %s" % (what, zoom))
        if z == 3 and right - left < vw - 1 and bottom - top < vh - 1:
            raise Failure("%s the picture is %s x %s in a viewport of %s x %s"
                          % (what, right - left, bottom - top, vw, vh))
        return right - left

    def zoom_to(z, key):
        """Types key until the zoom is z, then the picture's width."""
        for _ in range(8):
            ratio = run.b.evaluate("devicePixelRatio")
            if abs(ratio - screen_ratio * z) < 0.02:
                break
            run.desktop.keys(key)
            run.b.wait_until("devicePixelRatio !== %r" % ratio)
        return width_at(z)

    def whole_and_sharp():
        width = width_at(1)
        scale = run.b.evaluate("ZavroPage.scale")
        if width != 640 * scale:
            raise Failure("at 100 %% the picture is %s device pixels wide at scale %s"
                          % (width, scale))
        run.shows([])  # each picture pixel a uniform block of scale x scale
        return width

    widths = {1: whole_and_sharp()}
    widths[2] = zoom_to(2, "ctrl+plus")
    # Reloaded, the page opens at the site's zoom.
    run.b.evaluate("window.__before = true")
    run.desktop.keys("F5")
    run.b.wait_until("!window.__before && typeof ZavroPage === 'object' && "
                     "ZavroPage.stats.firstFullFrame >= 0")
    reloaded = width_at(2, ", reloaded,")
    if reloaded != widths[2]:
        raise Failure("reloaded at 200 %% the picture is %s device pixels wide, not %s"
                      % (reloaded, widths[2]))
    if run.firefox and screen_ratio == 1:
        # A new tab on the site: the same.
        tab = run.b.call("WebDriver:NewWindow", type="tab")["handle"]
        run.b.call("WebDriver:SwitchToWindow", handle=tab)
        run.b.open(run.site.url)
        again = width_at(2, " in a new tab")
        if again != widths[2]:
            raise Failure("in a new tab at 200 %% the picture is %s device pixels wide, not %s"
                          % (again, widths[2]))
    if screen_ratio == 1:
        zoom_to(3, "ctrl+plus")  # as large as the viewport holds
    run.desktop.keys("ctrl+0")
    whole_and_sharp()
    run.desktop.keys("ctrl+minus")
    below = 0.5 if run.firefox else 0.9  # the next step down
    widths[below] = width_at(below)
    if not widths[2] > 1.4 * widths[1] or not widths[below] < widths[1]:
        raise Failure("the picture's widths in device pixels by zoom on a screen of ratio %s: "
                      "%s" % (screen_ratio, widths))
    run.close()


def focus_ring(run):
    """The focused game has a ring around the picture, outside it; with the
    focus elsewhere it has none; the picture itself is the same."""
    run.start(width=1024, height=768)
    # A headless page never has the window's focus: as if it had.
    run.b.page("Emulation.setFocusEmulationEnabled", enabled=True)
    run.shows([])  # (with the ring made black for the decoder)
    run.b.evaluate("ZavroPage.canvas.style.outlineColor = ''")
    left, top, right, bottom = run.b.evaluate(
        "(r => [r.left, r.top, r.right, r.bottom])(ZavroPage.canvas.getBoundingClientRect())")

    def ring():
        run.b.screenshot(run.shot)
        with open(run.shot, "rb") as f:
            data = f.read()
        # P6, width, height, 255, then RGB rows.
        fields = data.split(b"\n", 3)
        width = int(fields[1].split()[0])
        pixels = fields[3]
        at = lambda x, y: tuple(pixels[3 * (y * width + x):3 * (y * width + x) + 3])
        y = int((top + bottom) / 2)
        x = int((left + right) / 2)
        return [at(int(left) - 1, y), at(int(right), y), at(x, int(top) - 1), at(x, int(bottom))]

    focused = ring()
    if any(p != (0x55, 0x55, 0xff) for p in focused):
        raise Failure("no ring around the focused game: %s" % focused)
    run.b.key("Tab")
    if any(p != (0, 0, 0) for p in ring()):
        raise Failure("a ring around the game without the focus: %s" % ring())
    run.b.key("Tab", modifiers=browser.SHIFT_HELD)
    run.shows([])


def browser_chords(run):
    """A chord that the browser keeps never reaches the game; Ctrl+Break
    still does (a close request)."""
    run.start()
    for modifier in (browser.CTRL, browser.ALT, browser.META):
        run.b.key("1", modifiers=modifier)
        run.b.key("z", modifiers=modifier)
    run.keys(["2"])
    run.shows([50])  # player 1 untouched: only the plain 2 counted
    run.b.key("Break", modifiers=browser.CTRL)
    run.b.wait_until("!document.getElementById('ended').hidden", timeout=BOUND)


# Every function of one argument named run is a case: tests/web/CMakeLists.txt
# finds them by the same rule, each a CTest test.
CASES = {name: f for name, f in list(globals().items())
         if inspect.isfunction(f) and list(inspect.signature(f).parameters) == ["run"]}
# The cases that run in firefox-esr too: what needs no DevTools protocol.
FIREFOX_CASES = ["menu_toggles", "human_game", "suspension_and_abort", "end_and_restart",
                 "close_request", "from_disk", "browser_chords", "zoom"]


def main():
    args = sys.argv[1:]
    firefox = args[:1] == ["--firefox"]
    if firefox:
        args = args[1:]
    if len(args) != 5 or args[0] not in (FIREFOX_CASES if firefox else CASES):
        sys.exit("usage: e2e.py [--firefox] CASE SITE_DIR EXPECT CHECK PLAUSIBLE; cases: "
                 + " ".join(CASES) + "; in firefox: " + " ".join(FIREFOX_CASES))
    case, site_dir, expect, check, plausible = args
    work = tempfile.mkdtemp(prefix="zavro-web-e2e-")
    run = Run(site_dir, expect, check, plausible, work, firefox)
    try:
        CASES[case](run)
    except Failure as e:
        print("FAIL (%s%s): %s" % (case, " in firefox" if firefox else "", e), file=sys.stderr)
        return 1
    finally:
        run.close()
        shutil.rmtree(work, ignore_errors=True)
    print("ok", case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
