#!/usr/bin/env python3
"""What zavro-othello-term sends to an xterm: the modes it sets at start (Alt as
Esc, pasted text between markers), puts back on Ctrl+Z and at exit, and after
a fatal signal.

    pty_bytes.py PROGRAM

Runs PROGRAM in a pseudo-terminal of 80 x 25 with TERM=xterm-256color and
checks the bytes it writes. Exit status 0 when they are right, 1 (with the
reason) when not. Every wait is for the program's own output, with a
generous time limit.
"""
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_term import Run, fail  # noqa: E402

PROGRAM = sys.argv[1]

ALT_AS_ESC_ON = b"\x1b[?1036h"
ALT_AS_ESC_OFF = b"\x1b[?1036l"
PASTE_MARKERS_ON = b"\x1b[?2004h"
PASTE_MARKERS_OFF = b"\x1b[?2004l"
EIGHTH_BIT_ALT = b"\x1b[?1034h"
APPLICATION_KEYPAD = b"\x1b="
ALTERNATE_SCREEN_ON = b"\x1b[?1049h"
ALTERNATE_SCREEN_OFF = b"\x1b[?1049l"
LAST_LINE = b"zavro.example"  # the credit line, drawn last on a full screen


def check_start(out):
    start = out[: out.index(LAST_LINE)]
    if ALT_AS_ESC_ON not in start:
        fail("Alt is not asked to send Esc at start", start)
    if PASTE_MARKERS_ON not in start:
        fail("pasted text is not asked for between markers at start", start)
    if EIGHTH_BIT_ALT in out:
        fail("the program asks for Alt as the eighth bit (?1034h)", out)
    if APPLICATION_KEYPAD in out:
        fail("the program puts the keypad in application mode", out)


# A game in the menu, Ctrl+Z, continued, then Esc: the modes go back at the
# stop and at the end, after the normal screen is back.
run = Run(PROGRAM)
run.read_until(LAST_LINE)
check_start(run.out)
os.write(run.fd, b"\x1a")
run.read_until(ALT_AS_ESC_OFF)
stop = run.out[run.out.rindex(ALTERNATE_SCREEN_OFF) :]
if ALT_AS_ESC_OFF not in stop or PASTE_MARKERS_OFF not in stop:
    fail("Alt as Esc or the paste markers are not put back when the program stops", run.out)
# In a session of its own the stop may not happen at all; continued either way.
os.kill(run.pid, signal.SIGCONT)
run.read_until(ALT_AS_ESC_ON, 2)
run.read_until(LAST_LINE, 2)
os.write(run.fd, b"\x1b")
status, _ = run.read_to_end()
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
    fail(f"the program ended with {status:#x}, expected exit status 0", run.out)
end = run.out[run.out.rindex(ALTERNATE_SCREEN_OFF) :]
if ALT_AS_ESC_OFF not in end or ALT_AS_ESC_ON in end:
    fail("Alt as Esc is not put back at the end", run.out)
if PASTE_MARKERS_OFF not in end or PASTE_MARKERS_ON in end:
    fail("the paste markers are not put back at the end", run.out)
if run.out.count(ALT_AS_ESC_ON) != run.out.count(ALT_AS_ESC_OFF):
    fail("Alt as Esc set and put back unequally often", run.out)
if run.out.count(PASTE_MARKERS_ON) != run.out.count(PASTE_MARKERS_OFF):
    fail("the paste markers set and put back unequally often", run.out)

# A fatal signal: the terminal is given back, Alt as Esc too.
run = Run(PROGRAM)
run.read_until(LAST_LINE)
check_start(run.out)
os.kill(run.pid, signal.SIGUSR1)
status, _ = run.read_to_end()
if not os.WIFSIGNALED(status) or os.WTERMSIG(status) != signal.SIGUSR1:
    fail(f"the program ended with {status:#x}, expected SIGUSR1", run.out)
end = run.out[run.out.rindex(LAST_LINE) :]
if ALTERNATE_SCREEN_OFF not in end or ALT_AS_ESC_OFF not in end or PASTE_MARKERS_OFF not in end:
    fail("after SIGUSR1 the normal screen, Alt as Esc or the paste markers are not put back",
         run.out)
print("ok: the bytes at start, on Ctrl+Z, at exit and after a fatal signal")
