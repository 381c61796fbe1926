#!/usr/bin/env python3
"""Terminal sizes that curses cannot hold: zavro-othello-term on a
pseudo-terminal of 32767, 32768 and 65535 rows or columns.

    pty_sizes.py PROGRAM

Each start shows the too-large message naming the size, never crashes,
ends at once with status 0 on Ctrl+C, and stays small in memory; a
terminal resized from such a size to 80 x 25 shows the game, and back to a
size too large the message again. Exit status 0 when all holds.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_term import Run, fail  # noqa: E402

PROGRAM = sys.argv[1]
LAST_LINE = b"zavro.example"  # the credit line, drawn last on a full screen
MAX_RSS_KB = 200 * 1024  # the screen of the largest terminal curses gets is far less


def too_large(cols, rows):
    return b"this one is %d x %d." % (cols, rows)


def expect_clean_end(run, what):
    status, usage = run.read_to_end()
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        fail(f"{what}: ended with {status:#x}, expected exit status 0", run.out)
    if usage.ru_maxrss > MAX_RSS_KB:
        fail(f"{what}: used {usage.ru_maxrss} kB of memory", run.out)
    return usage.ru_maxrss


for rows, cols in ((32767, 80), (25, 32768), (32768, 32768), (65535, 65535)):
    what = f"{cols} x {rows}"
    run = Run(PROGRAM, rows, cols)
    run.read_until(b"can use a terminal of at most")
    run.read_until(too_large(cols, rows))
    asked = time.monotonic()
    os.write(run.fd, b"\x03")
    rss = expect_clean_end(run, what)
    print(f"{what}: the message, Ctrl+C answered in {time.monotonic() - asked:.3f} s, "
          f"{rss} kB at most")

# From too large to the game and back; Esc while the message shows is
# dropped, Ctrl+C ends it.
run = Run(PROGRAM, 65535, 65535)
run.read_until(too_large(65535, 65535))
run.resize(25, 80)
run.read_until(LAST_LINE)
run.resize(40000, 100)
run.read_until(too_large(100, 40000))
run.type_read(b"\x1b")
run.resize(30, 90)
run.read_until(LAST_LINE, 2)
run.resize(25, 32767)
run.read_until(too_large(32767, 25))
os.write(run.fd, b"\x03")
expect_clean_end(run, "resized")
print("ok: too large terminals get the message, and the game once they fit")
