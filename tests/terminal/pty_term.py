"""A program on a pseudo-terminal of the test's own: its output read as it
comes, with a generous limit on every wait for it."""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

LIMIT = 30.0  # seconds for any one thing the program is waited for


def fail(why, seen=b""):
    print(f"FAIL: {why}", file=sys.stderr)
    if seen:
        print(f"bytes seen (the last 800): {seen[-800:]!r}", file=sys.stderr)
    sys.exit(1)


class Run:
    """The program on the pty. A subclass that plays a terminal answers in
    received(), called after every read; label names it in failures."""

    label = ""

    def __init__(self, program, rows=25, cols=80, term="xterm-256color"):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
            env = {"TERM": term, "LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"}
            os.execve(program, [program], env)
        self.out = b""
        self.ended = False

    def resize(self, rows, cols):
        """As a terminal does: the new size, and SIGWINCH to the program."""
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

    def bytes_read(self):
        """How many bytes the program has read so far (the terminal's and
        its own signal pipe's)."""
        with open(f"/proc/{self.pid}/io") as io:
            for line in io:
                if line.startswith("rchar:"):
                    return int(line.split()[1])
        fail("cannot see what the program reads")

    def type_read(self, data):
        """Types data and waits until the program has read it."""
        mark = self.bytes_read()
        os.write(self.fd, data)
        deadline = time.monotonic() + LIMIT
        while self.bytes_read() < mark + len(data):
            if time.monotonic() > deadline:
                fail(f"the program did not read {data!r}", self.out)
            time.sleep(0.01)

    def fail(self, why):
        fail(f"{self.label}{why}", self.out)

    def received(self):
        pass

    def read_some(self, deadline, what):
        """Reads what has come by the deadline; fails past it."""
        left = deadline - time.monotonic()
        if left <= 0:
            self.fail(f"waited for {what}")
        ready, _, _ = select.select([self.fd], [], [], left)
        if not ready:
            return
        try:
            data = os.read(self.fd, 1 << 20)
        except OSError:  # the program has closed the terminal
            data = b""
        self.ended = not data
        self.out += data
        self.received()

    def read_until(self, what, count=1):
        """Reads until `what` has appeared `count` times in all output."""
        deadline = time.monotonic() + LIMIT
        while self.out.count(what) < count:
            if self.ended:
                self.fail(f"the program ended before {what!r} (x{count})")
            self.read_some(deadline, f"{what!r} (x{count})")

    def read_to_end(self):
        """Reads to the end; returns the wait status and the child's usage."""
        deadline = time.monotonic() + LIMIT
        while not self.ended:
            self.read_some(deadline, "the program to end")
        _, status, usage = os.wait4(self.pid, 0)
        os.close(self.fd)
        return status, usage
