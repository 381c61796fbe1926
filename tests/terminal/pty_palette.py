#!/usr/bin/env python3
"""The palette zavro-othello-term draws in, and the player's palette after it,
on pretend terminals that all claim TERM=xterm-256color:

    pty_palette.py PROGRAM

- silent: answers no question at all;
- da1: answers only the device attributes (as Konsole and mosh do);
- ignoring: answers colour questions, but ignores changes (its own cube);
- xterm: keeps the colours it is given and answers every question.

Each pretend terminal keeps a palette of 256 entries with a theme of the
player's own (entries 1, 5 and 200 changed), and applies every OSC 4 and
OSC 104 the program sends. The program must draw in its own entries 16-31
only on xterm, in the terminal's 16 colours elsewhere; must never reset
the whole palette; and after every way out (Esc, Ctrl+C, SIGTERM, SIGHUP,
a fatal signal, and during a Ctrl+Z stop) the palette must be the
player's again. A key typed before the terminal answers is not lost.

Exit status 0 when all is right, 1 with the reason when not. Every wait is
for the program's own output, with a generous time limit.
"""
import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_term import LIMIT, Run, fail  # noqa: E402

PROGRAM = sys.argv[1]
LAST_LINE = b"zavro.example"  # the credit line, drawn last on a full screen
OWN = range(16, 32)


def default_palette():
    base = [(0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0), (0, 0, 238), (205, 0, 205),
            (0, 205, 205), (229, 229, 229), (127, 127, 127), (255, 0, 0), (0, 255, 0),
            (255, 255, 0), (92, 92, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
    levels = [0, 95, 135, 175, 215, 255]
    cube = [(levels[i // 36], levels[i // 6 % 6], levels[i % 6]) for i in range(216)]
    grey = [(8 + 10 * i,) * 3 for i in range(24)]
    return base + cube + grey


THEME = {1: (1, 2, 3), 5: (40, 50, 60), 200: (7, 8, 9)}
STRING = re.compile(rb"\x1b\](.*?)(?:\x07|\x1b\\)", re.S)
RGB_VALUE = re.compile(rb"rgb:([0-9a-fA-F]{1,4})/([0-9a-fA-F]{1,4})/([0-9a-fA-F]{1,4})$")


def scale(digits):
    return round(int(digits, 16) * 255 / (16 ** len(digits) - 1))


class Terminal(Run):
    """A pretend terminal on the master side of a pty."""

    def __init__(self, kind, typed_early=b""):
        self.kind = kind
        self.label = f"{kind}: "
        self.defaults = default_palette()
        self.palette = list(self.defaults)
        for entry, rgb in THEME.items():
            self.palette[entry] = rgb
        self.theme = list(self.palette)
        self.whole_resets = 0
        self.scanned = 0  # how far the output has been acted on
        self.typed_early = typed_early
        self.started = time.monotonic()
        self.answered_at = None
        super().__init__(PROGRAM)

    def answer(self, data):
        if self.kind != "silent":
            os.write(self.fd, data)

    def received(self):
        """Applies what the program sent since the last call."""
        text = self.out
        pos = self.scanned
        while True:
            m = STRING.search(text, pos)
            da1 = text.find(b"\x1b[c", pos)
            if da1 >= 0 and (not m or da1 < m.start()):
                if self.typed_early:  # typed before the terminal answers
                    os.write(self.fd, self.typed_early)
                    self.typed_early = b""
                self.answer(b"\x1b[?64;1;2;6;22c")
                self.answered_at = time.monotonic()
                pos = da1 + 3
                continue
            if not m:
                break
            if m.end() == len(text) and not text.endswith((b"\x07", b"\x1b\\")):
                break
            self.string(m.group(1))
            pos = m.end()
        # Keep an unfinished sequence for the next call.
        esc = text.rfind(b"\x1b", pos)
        self.scanned = esc if esc >= 0 and len(text) - esc < 600 else len(text)

    def string(self, body):
        parts = body.split(b";")
        if parts[0] == b"104":
            if len(parts) == 1 or parts[1:] == [b""]:
                self.whole_resets += 1
                self.palette = list(self.defaults)
            for p in parts[1:]:
                if p:
                    self.palette[int(p)] = self.defaults[int(p)]
            self.at_reset = list(self.palette)
        elif parts[0] == b"4":
            for entry, value in zip(parts[1::2], parts[2::2]):
                n = int(entry)
                if value == b"?":
                    if self.kind in ("xterm", "ignoring"):
                        r, g, b = self.palette[n]
                        self.answer(b"\x1b]4;%d;rgb:%02x%02x/%02x%02x/%02x%02x\x1b\\"
                                    % (n, r, r, g, g, b, b))
                elif self.kind == "xterm":
                    m = RGB_VALUE.match(value)
                    if m:
                        self.palette[n] = tuple(scale(d) for d in m.groups())

    def expect_theme(self, when, palette=None):
        if self.whole_resets:
            self.fail(f"the whole palette was reset ({when})")
        palette = palette or self.palette
        changed = [n for n in range(256) if palette[n] != self.theme[n]]
        if changed:
            self.fail(f"entries {changed} are not the player's {when}")


OWN_SGR = re.compile(rb"\x1b\[(?:[0-9;]*;)?[34]8;5;(1[6-9]|2[0-9]|3[01])[;m]")
ANY_256 = re.compile(rb"\x1b\[(?:[0-9;]*;)?[34]8;5;([0-9]+)[;m]")


def check_drawing(t):
    screen = t.out[: t.out.index(LAST_LINE)]
    own = OWN_SGR.findall(screen)
    if t.kind == "xterm":
        if len(set(own)) < 8:
            fail("xterm: the game is not drawn in its own colours 16-31", screen)
        if t.palette[16:32] != PALETTE:
            fail(f"xterm: entries 16-31 are {t.palette[16:32]}", screen)
    else:
        high = [int(n) for n in ANY_256.findall(screen) if int(n) > 15]
        if high:
            fail(f"{t.kind}: drawn in colours {sorted(set(high))} the terminal never showed",
                 screen)
        if not re.search(rb"\x1b\[(?:[0-9;]*;)?9[0-7]m", screen):
            fail(f"{t.kind}: no bright colour of the terminal's own 16", screen)


PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
           (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
           (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]

# Start, a key typed before the answers (1: player 1 becomes CPU), Esc.
for kind in ("silent", "da1", "ignoring", "xterm"):
    t = Terminal(kind, typed_early=b"1")
    t.read_until(LAST_LINE)
    drawn = time.monotonic()
    check_drawing(t)
    if kind == "silent":
        os.write(t.fd, b"1")  # nothing was asked of a silent terminal to answer
    t.read_until(b"CPU")
    os.write(t.fd, b"\x1b")
    status, _ = t.read_to_end()
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        fail(f"{kind}: ended with {status:#x}", t.out)
    t.expect_theme("after Esc")
    print(f"{kind}: screen drawn {drawn - t.started:.3f} s after start")

# Every other way out on xterm, and the palette during a Ctrl+Z stop.
ways = [
    ("Ctrl+C", lambda t: os.write(t.fd, b"\x03"), "exit", 0),
    ("SIGTERM", lambda t: os.kill(t.pid, signal.SIGTERM), "exit", 0),
    ("SIGHUP", lambda t: os.kill(t.pid, signal.SIGHUP), "exit", 0),
    ("SIGUSR1", lambda t: os.kill(t.pid, signal.SIGUSR1), "signal", signal.SIGUSR1),
]
for name, way, how, value in ways:
    t = Terminal("xterm")
    t.read_until(LAST_LINE)
    way(t)
    status, _ = t.read_to_end()
    got = os.WEXITSTATUS(status) if os.WIFEXITED(status) else -os.WTERMSIG(status)
    want = value if how == "exit" else -value
    if got != want:
        fail(f"xterm, {name}: ended with {status:#x}", t.out)
    t.expect_theme(f"after {name}")

t = Terminal("xterm")
t.read_until(LAST_LINE)
os.write(t.fd, b"\x1a")
t.at_reset = None
deadline = time.monotonic() + LIMIT
while t.at_reset is None:
    if t.ended:
        fail("xterm: the program ended at Ctrl+Z", t.out)
    t.read_some(deadline, "the own colours put back at Ctrl+Z")
# As it was when the stop's reset had been applied: in a pty of its own
# (an orphaned process group) the program is not stopped, and sets its
# colours again at once.
t.expect_theme("during a Ctrl+Z stop", t.at_reset)
os.kill(t.pid, signal.SIGCONT)
os.write(t.fd, b"1")  # taken after the continue, and drawn after its redraw
t.read_until(b"CPU")
if t.palette[16:32] != PALETTE:
    fail("xterm: the own colours are not set again after Ctrl+Z", t.out)
os.write(t.fd, b"\x1b")
t.read_to_end()
t.expect_theme("after Ctrl+Z, fg and Esc")
print("ok: own colours only where shown; the player's palette kept on every way out")
