#!/usr/bin/env python3
"""The web version with a real screen reader: Orca on the AT-SPI bus of a
private D-Bus session, chromium or firefox-esr in a private X server with a
window manager, and keys typed through X with xdotool as a person types
them. What Orca says is read from its debug log (each line it sends to
speech), and each step waits until Orca has said what a listener needs:
the game when it gets the focus, the players toggled with 1 and 2 (also
after Tab and Shift+Tab, out of the game and back), the square that each
arrow moves the cursor to, the move that Z plays and the computer's
answer, the suspension, and then a whole game between the computers to
its result.

    orca.py BROWSER SITE_DIR       BROWSER: chromium or firefox

Each step waits for what a listener must hear, in the words of the page,
not for Orca's own words (which differ between its versions, Debian 12's
43 and Debian 13's 48).

Orca writes its debug log with Python's buffering: to a file in 8 KiB
blocks, so that what it has just said may not be there for many seconds,
until more is written; to a terminal a line at a time. The log goes to a
pseudo-terminal here, and from it to a file as it comes.

Nothing outlives a run: every process started here is in a session of its
own, and its whole group is ended at the end.
"""

import errno
import os
import pty
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import tty

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import browser  # noqa: E402
from browser import BOUND, Failure  # noqa: E402

# A whole game between the computers: a second a move, at most 60 moves,
# on a busy machine.
GAME_BOUND = 180
# Another run of this user's to end: a whole one on a busy machine.
TURN_BOUND = 600

SPEECH = re.compile(r" - SPEECH OUTPUT: '(.*?)'(?: ?\{|$)")
# What Orca 48 writes to its log every 2 s, busy or not.
TICK = re.compile(rb" - GENERATOR: Clearing cache\.\r?$")


class Desktop:
    """Xvfb, a D-Bus session bus, openbox and Orca, each in a session of its
    own, with HOME and the XDG folders in a temporary folder."""

    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix="zavro-web-orca-")
        self.procs = []
        self.pty = self.pty_slave = None
        home = os.path.join(self.tmp, "home")
        run = os.path.join(self.tmp, "run")
        os.makedirs(home)
        os.makedirs(run, mode=0o700)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                 "XAUTHORITY", "AT_SPI_BUS_ADDRESS")}
        self.env.update(HOME=home, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=home + "/.config",
                        XDG_DATA_HOME=home + "/.local/share", XDG_CACHE_HOME=home + "/.cache",
                        LANG="C.UTF-8", LC_ALL="C.UTF-8", TZ="UTC",
                        # Firefox and GTK programs talk to the AT-SPI bus.
                        GNOME_ACCESSIBILITY="1", NO_AT_BRIDGE="0")
        for tool in ("Xvfb", "dbus-daemon", "openbox", "orca", "speech-dispatcher", "xdotool"):
            if not shutil.which(tool):
                raise Failure("%s is not installed" % tool)
        try:
            # The X server picks a free display and says which.
            r, w = os.pipe()
            self.start(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                        "-nolisten", "tcp"], pass_fds=(w,))
            os.close(w)
            self.env["DISPLAY"] = ":" + self.read_line(r, "Xvfb")
            r, w = os.pipe()
            self.start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                        "--address=unix:path=" + os.path.join(run, "bus"),
                        "--print-address=%d" % w], pass_fds=(w,))
            os.close(w)
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self.read_line(r, "dbus-daemon")
            self.start(["openbox"])
            # Speech to speech-dispatcher, through a module that runs true
            # for each text: done at once.
            config = os.path.join(home, ".config", "speech-dispatcher")
            os.makedirs(os.path.join(config, "modules"))
            with open(os.path.join(config, "speechd.conf"), "w") as f:
                f.write('AddModule "silent" "sd_generic" "silent.conf"\n'
                        'DefaultModule silent\nAudioOutputMethod "libao"\n')
            # (Its sound, of which there is none, to libao's null driver.)
            with open(os.path.join(home, ".libao"), "w") as f:
                f.write("default_driver=null\n")
            with open(os.path.join(config, "modules", "silent.conf"), "w") as f:
                f.write('GenericExecuteSynth "true"\nAddVoice "en" "MALE1" "en"\n')
            self.start(["speech-dispatcher", "--run-single", "--timeout", "0",
                        "--config-dir", config, "--log-dir", self.tmp])
            socket = os.path.join(run, "speech-dispatcher", "speechd.sock")
            deadline = time.monotonic() + BOUND
            while not os.path.exists(socket):
                if time.monotonic() > deadline:
                    raise Failure("speech-dispatcher did not start")
                time.sleep(0.05)
            # Orca's debug log to a terminal, which Python writes a line at a
            # time (to a file it writes 8 KiB blocks, and the last things
            # said would sit in its buffer), copied to a file as it comes.
            self.orca_log = os.path.join(self.tmp, "orca.log")
            self.pty, self.pty_slave = pty.openpty()
            tty.setraw(self.pty_slave)
            open(self.orca_log, "wb").close()
            self.busy_at = time.monotonic()
            self.copier = threading.Thread(target=self.copy_log, daemon=True)
            self.copier.start()
            # Orca runs once per user on the machine: it will not start
            # beside another (and --replace would kill every other one, a
            # person's too): one run at a time.
            self.orca = self.start(["orca", "--debug-file", os.ttyname(self.pty_slave)])
            self.wait_said([r"Screen reader on\."], 0, "Orca to start")
        except BaseException:
            self.close()
            raise

    def start(self, cmd, pass_fds=()):
        log = open(os.path.join(self.tmp, os.path.basename(cmd[0]) + ".out"), "ab")
        proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                env=self.env, start_new_session=True, pass_fds=pass_fds,
                                cwd=self.tmp)
        log.close()
        self.procs.append(proc)
        return proc

    def read_line(self, fd, what):
        deadline = time.monotonic() + BOUND
        data = b""
        while b"\n" not in data:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                os.close(fd)
                raise Failure("%s did not start" % what)
            chunk = os.read(fd, 4096)
            if not chunk:
                os.close(fd)
                raise Failure("%s did not start" % what)
            data += chunk
        os.close(fd)
        return data.decode().split("\n", 1)[0].strip()

    def copy_log(self):
        rest = b""
        with open(self.orca_log, "ab") as log:
            while True:
                try:
                    chunk = os.read(self.pty, 65536)
                except OSError:
                    return
                if not chunk:
                    return
                log.write(chunk)
                log.flush()
                lines = (rest + chunk).split(b"\n")
                rest = lines[-1]
                if any(line.strip() and not TICK.search(line) for line in lines):
                    self.busy_at = time.monotonic()

    def said(self):
        """Every text that Orca has sent to speech so far, in order."""
        try:
            with open(self.orca_log, encoding="utf-8", errors="replace") as f:
                return [m.group(1) for m in map(SPEECH.search, f) if m]
        except FileNotFoundError:
            return []

    def wait_said(self, texts, start, what, timeout=BOUND):
        """Waits until Orca has said each of texts (regular expressions), in
        this order, from the start-th character of all it has said (one
        utterance a line); returns where the last one ends."""
        deadline = time.monotonic() + timeout
        while True:
            said = "\n".join(self.said())
            at = start
            for text in texts:
                m = re.compile(text).search(said, at)
                if not m:
                    break
                at = m.end()
            else:
                return at
            if self.orca.poll() is not None:
                with open(os.path.join(self.tmp, "orca.out"), errors="replace") as f:
                    raise Failure("Orca ended (status %s) while waiting for %s: %s"
                                  % (self.orca.returncode, what, f.read()[-2000:].strip()))
            if time.monotonic() > deadline:
                raise Failure("waiting for %s, Orca said only:\n%s"
                              % (what, said[-3000:]))
            time.sleep(0.1)

    def wait_idle(self, quiet=1.0):
        """Waits until Orca has written nothing to its log for quiet
        seconds (but its clock's tick): it has said what it had to and
        handled every event, as a listener waits for the speech to end
        before the next key. (A key typed while Orca still asks the browser
        about an event can stall both: the browser hands the key to Orca's
        key listener and waits, while Orca waits on the browser.)"""
        deadline = time.monotonic() + BOUND
        while True:
            now = time.monotonic()
            if now - self.busy_at >= quiet:
                return
            if now > deadline:
                raise Failure("Orca is never idle")
            time.sleep(0.05)

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env, check=True,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=BOUND)

    def close(self):
        for proc in reversed(self.procs):
            try:
                os.killpg(proc.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for proc in reversed(self.procs):
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
            # What the process started in its session (the AT-SPI bus that
            # the session bus started, a browser's helpers) goes too.
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.procs = []
        if self.pty is not None:
            # With Orca gone and this end closed, the copier reads the end.
            os.close(self.pty_slave)
            self.copier.join(timeout=10)
            os.close(self.pty)
            self.pty = None
        shutil.rmtree(self.tmp, ignore_errors=True)


def open_browser(desktop, kind, url):
    profile = os.path.join(desktop.tmp, kind)
    os.makedirs(profile)
    if kind == "chromium":
        exe = shutil.which("chromium")
        if not exe:
            raise Failure("chromium is not installed")
        cmd = [exe, "--user-data-dir=" + profile, "--force-renderer-accessibility",
               "--ozone-platform=x11", "--no-first-run", "--no-default-browser-check",
               "--disable-gpu", "--disable-dev-shm-usage", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--password-store=basic",
               "--window-size=1000,700", url]
        if os.geteuid() == 0:
            cmd.insert(1, "--no-sandbox")
        window_class = "chromium"
    else:
        exe = shutil.which("firefox-esr") or shutil.which("firefox")
        if not exe:
            raise Failure("firefox-esr is not installed")
        browser.write_firefox_prefs(profile, {"accessibility.force_disabled": 0})
        cmd = [exe, "--no-remote", "--profile", profile, "--width", "1000", "--height", "700",
               url]
        window_class = "firefox"
    desktop.start(cmd)
    # The window, given the keyboard.
    deadline = time.monotonic() + 5 * BOUND
    while True:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", window_class],
                           env=desktop.env, capture_output=True, text=True,
                           stdin=subprocess.DEVNULL)
        windows = r.stdout.split()
        if windows:
            break
        if time.monotonic() > deadline:
            raise Failure("%s shows no window" % kind)
        time.sleep(0.2)
    desktop.xdotool("windowactivate", "--sync", windows[-1])


def take_turn():
    """Orca runs once per user on a machine: it does not start while the
    same user runs another (it looks among the machine's processes), even
    one on another D-Bus session, and its --replace would end that one. A
    run waits for another of the same user to end: each holds an abstract
    socket of that user's name while it lasts, which goes with it however
    it ends, and which every root of the machine that shares its network
    sees (as Orca sees the processes of a root that shares them)."""
    turn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    deadline = time.monotonic() + TURN_BOUND
    while True:
        try:
            turn.bind("\0zavro-othello-orca-%d" % os.getuid())
            return turn
        except OSError as e:
            if e.errno != errno.EADDRINUSE:
                turn.close()
                raise
        if time.monotonic() > deadline:
            turn.close()
            raise Failure("another run with Orca, of the same user, did not end")
        time.sleep(0.5)


def play(kind, site_dir):
    turn = take_turn()
    try:
        play_in_turn(kind, site_dir)
    finally:
        turn.close()


def play_in_turn(kind, site_dir):
    desktop = Desktop()
    site = None
    try:
        site = browser.Site(site_dir)
        n = len("\n".join(desktop.said()))
        open_browser(desktop, kind, site.url)
        # The game takes the keyboard focus, and Orca says what has it and
        # which keys play (the board and its description). Whether Orca
        # says that it has gone to its focus mode, and in which words,
        # differs between its versions: that it has shows in what the keys
        # below do, which in its browse mode would move Orca's reading point
        # and never reach the game.
        n = desktop.wait_said([r"\bBoard\b", r"Keys: 1 and 2 switch the players between MAN "
                               r"and CPU, Enter starts, the arrows move the cursor"],
                              n, "the game in focus", timeout=2 * BOUND)
        began = time.monotonic()

        def step(keys, *texts, timeout=BOUND):
            nonlocal n
            for key in keys.split():
                desktop.wait_idle()
                desktop.xdotool("key", "--clearmodifiers", key)
            n = desktop.wait_said([re.escape(t) for t in texts], n,
                                  "%r after %s" % (texts, keys or "no key"), timeout=timeout)
            print("%6.1f s  %s: %s" % (time.monotonic() - began, keys or "(no key)",
                                       " ... ".join(texts)), flush=True)

        step("1", "Player 1 CPU")
        step("1", "Player 1 MAN")
        # Out of the game and back, as a listener may: the keys still play.
        step("Tab shift+Tab 2", "Board", "Player 2 CPU")
        step("Return", "BLACK 2, WHITE 2. Player 1 Turn. A1, empty")
        step("Right", "B1, empty")
        step("Down", "B2, empty")
        step("Right Right Up", "D1, empty")
        step("Down Down", "D3, empty, a legal move")
        step("z", "BLACK plays D3, 1 disc turned. BLACK 4, WHITE 1. Player 2 Turn",
             "WHITE plays ")
        # Player 1 to the computer in the suspension: the computers play on
        # to the end, and the result is said, a second after GAME OVER on
        # the screen: within the bound, not behind minutes of queued speech.
        step("Escape", "Game Suspended")
        step("1", "Player 1 CPU")
        step("Return", "BLACK plays ")
        step("", "GAME OVER", timeout=GAME_BOUND)
        desktop.wait_said([r"Player [12] Win!|Draw Game"], n, "the result")
    finally:
        if site:
            site.close()
        desktop.close()


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("chromium", "firefox"):
        sys.exit(__doc__)
    try:
        play(sys.argv[1], sys.argv[2])
    except Failure as e:
        print("FAIL (orca with %s): %s" % (sys.argv[1], e), file=sys.stderr)
        return 1
    print("ok orca with", sys.argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main())
