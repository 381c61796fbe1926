#!/usr/bin/env python3
"""A link that cuts every byte: the program on a pseudo-terminal behind a relay
on 127.0.0.1, as over a slow and jittery connection.

    byte_relay.py PROGRAM [SEED [LEAST MOST]]

Run it in a terminal (the test's tmux pane): it puts that terminal in raw
mode and connects to a relay server of its own on 127.0.0.1, which runs
PROGRAM on a pseudo-terminal of the same size and TERM. What is typed goes
to the program one byte at a time, each LEAST to MOST milliseconds after the
one before (by default 50 to 250, 150 +- 100; drawn from SEED, so every run
cuts the same way); what the program writes comes back at once. It ends when the program does, with its exit status.
"""
import fcntl
import os
import pty
import random
import select
import signal
import socket
import struct
import sys
import termios
import threading
import time
import tty

PROGRAM = sys.argv[1]
SEED = int(sys.argv[2]) if len(sys.argv) > 2 else 1
LEAST, MOST = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (50, 250)


def serve(listener, rows, cols):
    """The relay's far end: the program on a pty, bytes to it one by one."""
    conn, _ = listener.accept()
    listener.close()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        os.execv(PROGRAM, [PROGRAM])
    delays = random.Random(SEED)

    def to_program():
        pending = b""
        while True:
            try:
                data = conn.recv(4096)
            except OSError:
                return
            if not data:  # the near end has gone: so does the program
                os.kill(pid, signal.SIGHUP)
                return
            pending += data
            while pending:
                time.sleep(delays.uniform(LEAST, MOST) / 1000)
                try:
                    os.write(fd, pending[:1])
                except OSError:
                    return
                pending = pending[1:]
                # What came meanwhile joins the queue.
                ready, _, _ = select.select([conn], [], [], 0)
                if ready:
                    break

    threading.Thread(target=to_program, daemon=True).start()
    while True:
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        conn.sendall(data)
    _, status = os.waitpid(pid, 0)
    code = os.WEXITSTATUS(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status)
    conn.sendall(b"")
    conn.shutdown(socket.SHUT_WR)
    os._exit(code)


def main():
    rows, cols, _, _ = struct.unpack("HHHH", fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8)))
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    server = os.fork()
    if server == 0:
        # In the caller's session, so that a test's clean-up ends it; the
        # program then loses its terminal and ends too.
        serve(listener, rows, cols)
    listener_port = listener.getsockname()[1]
    listener.close()
    conn = socket.create_connection(("127.0.0.1", listener_port))
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    try:
        while True:
            ready, _, _ = select.select([0, conn], [], [])
            if 0 in ready:
                data = os.read(0, 4096)
                if not data:
                    break
                conn.sendall(data)
            if conn in ready:
                data = conn.recv(65536)
                if not data:
                    break
                os.write(1, data)
    finally:
        termios.tcsetattr(0, termios.TCSADRAIN, saved)
        conn.close()
    _, status = os.waitpid(server, 0)
    sys.exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 1)


if __name__ == "__main__":
    signal.signal(signal.SIGINT, signal.SIG_IGN)  # Ctrl+C is a byte for the program
    main()
