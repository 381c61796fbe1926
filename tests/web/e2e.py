#!/usr/bin/env python3
"""End-to-end tests of the web version: the built site in headless
chromium, real key events over the DevTools protocol, and screenshots read
back into text cells with the window tests' decoder and compared with the
screen that the same keys give on the scripted front end.

    e2e.py CASE SITE_DIR EXPECT CHECK PLAUSIBLE

EXPECT, CHECK and PLAUSIBLE are the window tests' zavro-window-expect,
zavro-window-check and zavro-window-plausible.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
from browser import CODES, Failure  # noqa: E402

SHIFT = 100225  # the code of left Shift: ignored wherever keys are read


class Run:
    def __init__(self, site_dir, expect, check, plausible, work):
        self.site_dir, self.expect, self.check, self.plausible = site_dir, expect, check, plausible
        self.work = work
        self.shot = os.path.join(work, "shot.ppm")
        self.site = None
        self.b = None

    def start(self, before=None, **viewport):
        self.site = browser.Site(self.site_dir)
        self.b = browser.Browser(**viewport)
        self.b.open(self.site.url, before=before)

    def close(self):
        if self.b:
            self.b.close()
        if self.site:
            self.site.close()
        self.b = self.site = None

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

    def shows(self, codes, timeout=30, phase=None):
        """Waits until the page shows the screen that these keys give."""
        expected = self.expected(codes)
        deadline = time.monotonic() + timeout
        while True:
            self.b.screenshot(self.shot)
            r = subprocess.run([self.check, expected, self.shot], capture_output=True, text=True)
            if r.returncode == 0 and (phase is None or r.stdout.strip() == phase):
                return r.stdout.strip()
            if time.monotonic() > deadline:
                # What differs, and the whole screen as the page shows it.
                raise Failure("the page does not show the expected screen:\n%s%s"
                              % (r.stderr[-3000:], r.stdout))
            time.sleep(0.05)

    def looks(self, timeout=10):
        """What zavro-window-plausible reads from a screenshot, as a dict."""
        reference = self.expected([])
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

def othello_moves():
    """The keys of a whole game in which each side plays its first legal
    square in reading order, walking the cursor there from where it is, and
    a Shift press where a human side passes first and must press a key."""
    board = [[0] * 8 for _ in range(8)]
    board[3][3] = board[4][4] = 2
    board[3][4] = board[4][3] = 1
    dirs = [(dr, dc) for dr in (-1, 0, 1) for dc in (-1, 0, 1) if dr or dc]

    def flips(r, c, p):
        if board[r][c]:
            return []
        out = []
        for dr, dc in dirs:
            line, rr, cc = [], r + dr, c + dc
            while 0 <= rr < 8 and 0 <= cc < 8 and board[rr][cc] == 3 - p:
                line.append((rr, cc))
                rr, cc = rr + dr, cc + dc
            if line and 0 <= rr < 8 and 0 <= cc < 8 and board[rr][cc] == p:
                out += line
        return out

    keys, turn, passes, cur = [], 1, 0, (0, 0)
    while True:
        count = [sum(row.count(p) for row in board) for p in (1, 2)]
        if sum(count) > 63 or 0 in count or passes > 1:
            return keys
        legal = [(r, c) for r in range(8) for c in range(8) if flips(r, c, turn)]
        if not legal:
            passes += 1
            if passes == 1:
                keys.append("Shift")  # "Press any key."
            turn = 3 - turn
            continue
        passes = 0
        r, c = legal[0]
        dr, dc = r - cur[0], c - cur[1]
        keys += ["ArrowDown" if dr > 0 else "ArrowUp"] * abs(dr)
        keys += ["ArrowRight" if dc > 0 else "ArrowLeft"] * abs(dc)
        keys.append("z")
        for rr, cc in flips(r, c, turn) + [(r, c)]:
            board[rr][cc] = turn
        cur, turn = (r, c), 3 - turn


def codes_of(names):
    return [SHIFT if n == "Shift" else CODES[n] for n in names]


# --- the cases -------------------------------------------------------------

def startup_screen(run):
    run.start()
    run.shows([])
    if run.b.evaluate("document.title") != "ZAVRO Othello":
        raise Failure("the page's title is %r" % run.b.evaluate("document.title"))
    focused = "document.activeElement === document.getElementById('screen')"
    if not run.b.evaluate(focused):
        raise Failure("the canvas does not have the keyboard focus")
    # Focus taken away; a click on the screen gives it back.
    run.b.evaluate("document.activeElement.blur()")
    for kind in ("mousePressed", "mouseReleased"):
        run.b.page("Input.dispatchMouseEvent", type=kind, x=400, y=300, button="left",
                   clickCount=1)
    if not run.b.evaluate(focused):
        raise Failure("a click on the screen does not give the canvas the keyboard focus")
    # The site is three files, and the page asks for nothing else.
    names = sorted(os.listdir(run.site_dir))
    if names != ["index.html", "index.js", "index.wasm"]:
        raise Failure("the site holds %s" % names)
    urls = sorted(set(run.b.requested_urls()))
    if urls != [run.site.url, run.site.url + "index.js", run.site.url + "index.wasm"]:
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


# When the canvas's pixels changed, as the page's clock tells, and how many
# of them were drawn.
DRAW_TIMES = """
window.__draws = [];
const draw = CanvasRenderingContext2D.prototype.drawImage;
CanvasRenderingContext2D.prototype.drawImage = function (...args) {
  draw.apply(this, args);
  window.__draws.push([performance.now(), args[7] * args[8]]);
};
"""


def releases_do_not_end_waits(run):
    """A release during the computer's one-second wait leaves the wait
    alone; a press cuts it short."""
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
    slow = time_to_move(lambda: run.b.key("Shift", down=False))
    if slow < 0.95:
        raise Failure("a key release ended the wait after %.2f s" % slow)
    # Player 2 is a human: Esc and R abort, and a press then cuts the wait.
    run.keys(["Escape", "r"])
    fast = time_to_move(lambda: run.b.key("Shift"))
    if fast > 0.8:
        raise Failure("a key press did not cut the wait short (%.2f s)" % fast)


def end_and_restart(run):
    run.start()
    run.keys(["2", "Enter", "Escape", "Escape"])  # a game, quit from its suspension
    run.b.wait_until("!document.getElementById('ended').hidden", timeout=20)
    text = run.b.evaluate("document.getElementById('ended').textContent")
    if "ended" not in text or "Enter" not in text:
        raise Failure("the line under the screen says %r" % text)
    # The last screen stays: the suspended game, with the line under it.
    run.b.evaluate("document.getElementById('ended').hidden = true")
    run.shows([50, 13, 27])
    run.b.evaluate("document.getElementById('ended').hidden = false")
    run.keys(["a", "Escape", "2"])  # anything but Enter does nothing
    time.sleep(0.3)
    if run.b.evaluate("document.getElementById('ended').hidden"):
        raise Failure("a key other than Enter started the program again")
    run.b.key("Enter")
    run.b.wait_until("document.getElementById('ended').hidden")
    run.shows([])  # afresh: both players MAN, no board
    run.keys(["Escape"])  # and it ends again
    run.b.wait_until("!document.getElementById('ended').hidden", timeout=20)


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
    run.b.viewport(700, 450, 2)  # another device pixel ratio
    run.shows([])
    run.keys(["Enter"])
    run.shows([13], phase="blink on")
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
    draws = run.b.evaluate("window.__draws.filter(d => d[0] > %f)" % start)
    if not 6 <= len(draws) <= 10:  # four phases a second
        raise Failure("%d redraws in 2 s of a blinking cursor" % len(draws))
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
    run.b.wait_until("!document.getElementById('ended').hidden", timeout=20)
    run.b.evaluate("document.getElementById('ended').hidden = true")
    run.shows([])  # nothing drawn on the way out
    run.b.key("Enter")
    run.b.wait_until("document.getElementById('ended').hidden")
    run.keys(["Enter", "ArrowRight"])
    run.shows([13, 19712])
    run.b.key("Break", modifiers=browser.CTRL)
    run.b.wait_until("!document.getElementById('ended').hidden", timeout=20)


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
    settled = "ZavroPage.queue.length === 0 && ZavroPage.wake !== null"
    run.b.wait_until(settled, timeout=30)
    run.b.key("Break", modifiers=browser.CTRL)
    run.b.wait_until("!document.getElementById('ended').hidden && " + settled, timeout=30)
    run.b.key("Enter")
    run.b.wait_until("document.getElementById('ended').hidden")
    run.shows([])


CASES = {f.__name__: f for f in (startup_screen, menu_toggles, human_game, computer_game,
                                 suspension_and_abort, releases_do_not_end_waits,
                                 end_and_restart, resize, idle_cpu, keys_stay_the_games,
                                 close_request, key_burst)}


def main():
    if len(sys.argv) != 6 or sys.argv[1] not in CASES:
        sys.exit("usage: e2e.py CASE SITE_DIR EXPECT CHECK PLAUSIBLE; cases: " + " ".join(CASES))
    case, site_dir, expect, check, plausible = sys.argv[1:]
    work = tempfile.mkdtemp(prefix="zavro-web-e2e-")
    run = Run(site_dir, expect, check, plausible, work)
    try:
        CASES[case](run)
    except Failure as e:
        print("FAIL (%s): %s" % (case, e), file=sys.stderr)
        return 1
    finally:
        run.close()
        shutil.rmtree(work, ignore_errors=True)
    print("ok", case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
