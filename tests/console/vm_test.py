#!/usr/bin/env python3
"""zavro-othello-term on a real Linux virtual console.

Boots Debian's kernel in QEMU (TCG, no KVM needed) with a busybox initramfs
that holds the game, its libraries, the linux terminfo entry, the C.UTF-8
locale, kbd's setfont and Debian's console fonts. The game runs on tty1 of
the VGA text console; keys go in through QEMU's monitor (sendkey); the
screen is read from /dev/vcsa1 (glyph and attribute of each cell) and
/dev/vcsu1 (the character written there) over a shell on the serial port.

On the VGA text console (80 x 25), then on the framebuffer console of a
VESA mode (128 x 48, the game in its middle), for the kernel's built-in
font, Lat15-Fixed16 and Uni2-Fixed16 in turn:
the start-up screen cell by cell against the screen oracle (the character
may be a stand-in, the colours may not differ), the discs and dots of a
game in progress by glyph, the blinking cursor's colour on a dot and on a
white disc, the end by Esc or Ctrl+C with status 0, and the console's state
(stty -g, keyboard mode, font, palette) as before. Then Ctrl+Z with
Uni2-Fixed16, Uni2-Terminus16 loaded while the game is stopped, and the game
going on in that font's own characters; and Lat15-Fixed16 without its
full block, where the cursor is a reversed blank that is not brightened.

  vm_test.py   (paths from the environment: ZAVRO_TERM_BIN, ZAVRO_TERM_EXPECT,
                ZAVRO_TERM_GAME_SCRIPT, ZAVRO_CONSOLE_STATE)
"""

import base64
import ctypes
import functools
import glob
import gzip
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

FONT_DIR = "/usr/share/consolefonts"
ROWS, COLS = 25, 80

# Each code page 437 code's character (the kit's table, from the oracle's
# codes to what the console is sent).
CP437_LOW = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def cp437(code):
    if code < 32:
        return CP437_LOW[code]
    if code == 127:
        return "⌂"
    if code < 127:
        return chr(code)
    return bytes([code]).decode("cp437")


# The stand-ins each font gets for the hollow disc (1), the filled disc (2)
# and the legal-move dot (249), where it lacks the characters themselves.
STAND_INS = {
    "built-in": {1: "☺", 2: "☻", 249: "∙"},
    "Lat15-Fixed16": {1: "O", 2: "●", 249: "·"},
    "Uni2-Fixed16": {1: "O", 2: "●", 249: "∙"},
    "Uni2-Terminus16": {1: "☺", 2: "☻", 249: "∙"},
    "Lat15-Fixed16-noblock": {1: "O", 2: "●", 249: "·"},
}

# Lat15-Fixed16 without the full block in its Unicode map (made by the
# test): the cursor's way where a font has no █.
NO_BLOCK = "Lat15-Fixed16-noblock"

# Where the test finds each font file (the ones it made, elsewhere).
FONT_FILES = {}


def font_file(name):
    return FONT_FILES.get(name, os.path.join(FONT_DIR, name + ".psf.gz"))

# sendkey names of the oracle's key names.
SENDKEY = {"Return": "ret", "Enter": "ret", "Escape": "esc", "Up": "up", "Down": "down",
           "Left": "left", "Right": "right", "space": "spc"}


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


def need(path, what):
    if not path or not os.path.exists(path):
        fail(f"{what} is missing ({path or 'not named'})")
    return path


@functools.lru_cache(maxsize=None)
def font_map(name):
    """A PSF1 font's Unicode map, as setfont loads it: character -> glyph."""
    if name == "built-in":
        return {cp437(code): code for code in range(256)}
    data = gzip.open(font_file(name)).read()
    if data[:2] != b"\x36\x04" or not data[2] & 2:
        fail(f"{name} is not a PSF1 font with a Unicode table")
    count = 512 if data[2] & 1 else 256
    table, glyph, i, umap = data[4 + count * data[3]:], 0, 0, {}
    while glyph < count and i + 1 < len(table):
        value = table[i] | table[i + 1] << 8
        i += 2
        if value == 0xFFFF:
            glyph += 1
        elif value == 0xFFFE:
            while i + 1 < len(table) and (table[i] | table[i + 1] << 8) != 0xFFFF:
                i += 2
        else:
            umap.setdefault(chr(value), glyph)
    return umap


@functools.lru_cache(maxsize=None)
def font_glyphs(name):
    if name == "built-in":
        return 256
    return 512 if gzip.open(font_file(name)).read(3)[2] & 1 else 256


class Oracle:
    """The screens the game draws for keys, from the scripted front end."""

    def __init__(self, expect, script):
        self.expect = expect
        steps = subprocess.run([script, "first", "first"], check=True, capture_output=True,
                               text=True).stdout.splitlines()
        self.steps = [line.split("\t") for line in steps if line]

    def screen(self, keys):
        out = subprocess.run([self.expect] + keys, check=True, capture_output=True,
                             text=True).stdout.splitlines()
        cells = [[(int(line[4 * c:4 * c + 2], 16), int(line[4 * c + 2], 16),
                   int(line[4 * c + 3], 16)) for c in range(COLS)] for line in out[:ROWS]]
        words = out[ROWS].split()
        if words[0] != "cursor":
            fail("the oracle's screen has no cursor line")
        cursor = (int(words[1]), int(words[2]), int(words[3]))  # visible, row, col (1-based)
        return cells, cursor


def die_with_parent():
    """QEMU never outlives the test, however the test ends."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Machine:
    """The VM: its serial shell and its monitor."""

    def __init__(self, work, kernel, initrd, boot_options=""):
        self.work = work
        for name in ("serial", "monitor"):
            for end in ("in", "out"):
                os.mkfifo(os.path.join(work, f"{name}.{end}"))
        self.log = open(os.path.join(work, "qemu.log"), "wb")
        self.qemu = subprocess.Popen(
            ["qemu-system-x86_64", "-accel", "tcg", "-m", "256", "-nodefaults", "-vga", "std",
             "-display", "none", "-no-reboot", "-kernel", kernel, "-initrd", initrd,
             "-append", "console=ttyS0 loglevel=1 rdinit=/init panic=-1 " + boot_options,
             "-serial", "pipe:" + os.path.join(work, "serial"),
             "-monitor", "pipe:" + os.path.join(work, "monitor")],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
            preexec_fn=die_with_parent)
        # Read-write, so that opening never waits for QEMU's end.
        self.serial_in = os.open(os.path.join(work, "serial.in"), os.O_RDWR)
        self.serial_out = os.open(os.path.join(work, "serial.out"), os.O_RDWR)
        self.monitor_in = os.open(os.path.join(work, "monitor.in"), os.O_RDWR)
        self.monitor_out = os.open(os.path.join(work, "monitor.out"), os.O_RDWR)
        self.buffer = b""
        self.transcript = open(os.path.join(work, "serial.log"), "wb")

    def read_until(self, pattern, seconds, what):
        deadline = time.monotonic() + seconds
        while True:
            match = re.search(pattern, self.buffer)
            if match:
                self.buffer = self.buffer[match.end():]
                return match
            if self.qemu.poll() is not None:
                fail(f"QEMU ended (status {self.qemu.returncode}) waiting for {what}")
            left = deadline - time.monotonic()
            if left <= 0:
                fail(f"no {what} within {seconds} s (serial log: {self.transcript.name})")
            ready, _, _ = select.select([self.serial_out, self.monitor_out], [], [], min(left, 1))
            if self.monitor_out in ready:
                os.read(self.monitor_out, 65536)  # the monitor's echo
            if self.serial_out in ready:
                data = os.read(self.serial_out, 65536)
                self.transcript.write(data)
                self.transcript.flush()
                self.buffer += data.replace(b"\r", b"")

    def run(self, command, seconds=30):
        """Runs a shell command in the VM; its output and status."""
        self.buffer = b""
        after = " " if command.rstrip().endswith("&") else "; "
        os.write(self.serial_in, f'{command}{after}echo "@@END $?@@"\n'.encode())
        match = self.read_until(rb"(?s)(.*?)@@END (\d+)@@\n", seconds, f"the end of: {command}")
        return match.group(1).decode(errors="replace"), int(match.group(2))

    def check(self, command, seconds=30):
        out, status = self.run(command, seconds)
        if status != 0:
            fail(f"in the VM, '{command}' ended with status {status}: {out.strip()}")
        return out

    def key(self, name):
        os.write(self.monitor_in, f"sendkey {name}\n".encode())

    def screen(self):
        """The game's 80 x 25 cells in the middle of the console, each
        (glyph, attribute, character) by row; self.border: the cells around
        them, as (row, column, cell)."""
        # The glyphs again after the characters: a read that a change (a
        # blink) cut through is taken again. Packed, for the serial line.
        while True:
            out = self.check("cat /dev/vcsa1 /dev/vcsu1 /dev/vcsa1 >/tmp/screen; "
                             "gzip -c /tmp/screen | base64")
            data = gzip.decompress(base64.b64decode("".join(out.split())))
            rows, cols = data[0], data[1]
            size = 4 + 2 * rows * cols
            if len(data) != 2 * size + 4 * rows * cols:
                fail(f"{len(data)} bytes of screen from a {cols} x {rows} console")
            a, again = data[:size], data[-size:]
            if a == again:
                break
        if rows < ROWS or cols < COLS:
            fail(f"the console is {cols} x {rows}, smaller than 80 x 25")
        u = struct.unpack(f"<{rows * cols}I", data[size:-size])
        top, left = (rows - ROWS) // 2, (cols - COLS) // 2
        self.size = (cols, rows)
        cells, self.border = [], []
        for r in range(rows):
            row = []
            for c in range(cols):
                i = 4 + 2 * (r * cols + c)
                cell = (a[i], a[i + 1], chr(u[r * cols + c]))
                if top <= r < top + ROWS and left <= c < left + COLS:
                    row.append(cell)
                else:
                    self.border.append((r, c, cell))
            if row:
                cells.append(row)
        return cells, (a[3] - top, a[2] - left)  # the cursor's row and column, 0-based

    def stop(self):
        if self.qemu.poll() is None:
            self.qemu.kill()
        self.qemu.wait()
        for fd in (self.serial_in, self.serial_out, self.monitor_in, self.monitor_out):
            os.close(fd)
        self.log.close()
        self.transcript.close()


def copy_with_libraries(binary, root, dest=None):
    dest = dest or binary
    os.makedirs(os.path.dirname(root + dest), exist_ok=True)
    shutil.copy(binary, root + dest)
    ldd = subprocess.run(["ldd", binary], capture_output=True, text=True).stdout
    for lib in re.findall(r"(/\S+) \(0x", ldd):
        real = os.path.realpath(lib)
        os.makedirs(os.path.dirname(root + lib), exist_ok=True)
        if not os.path.exists(root + lib):
            shutil.copy(real, root + lib)


INIT = """#!/bin/busybox sh
/bin/busybox --install -s /bin
mkdir -p /proc /sys /dev /tmp
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
export PATH=/bin:/usr/bin
# The serial line's commands, a line each, run by a shell that is not
# interactive: no prompts, job messages or line editing.
stty -F /dev/ttyS0 -echo
echo @@UP@@ >/dev/ttyS0
while read -r line; do eval "$line"; done </dev/ttyS0 >/dev/ttyS0 2>&1
poweroff -f
"""


# The game as a job of a shell with job control, as a login shell runs it,
# so that Ctrl+Z stops it (the kernel discards stop signals to a process
# group with no parent in its session); it goes on when /tmp/go is written.
RUN_GAME = """#!/bin/busybox sh
set -m
LANG=C.UTF-8 TERM=linux /zavro-othello-term 2>/tmp/stderr
s=$?
while [ $s = 148 ]; do
  : >/tmp/stopped
  read -r _ </tmp/go
  rm -f /tmp/stopped
  fg >/dev/null
  s=$?
done
echo $s >/tmp/status
"""


def write_cpio(root, path):
    """The folder as an uncompressed newc archive, which the kernel unpacks."""
    entries = []
    for top, dirs, files in os.walk(root):
        for name in sorted(dirs) + sorted(files):
            entries.append(os.path.join(top, name))
    with open(path, "wb") as out:
        def put(name, st, data):
            name_bytes = name.encode() + b"\0"
            fields = [1, st.st_mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name_bytes), 0]
            out.write(b"070701" + b"".join(b"%08x" % f for f in fields) + name_bytes)
            out.write(b"\0" * (-(110 + len(name_bytes)) % 4) + data + b"\0" * (-len(data) % 4))
        for full in entries:
            st = os.lstat(full)
            if os.path.islink(full):
                data = os.readlink(full).encode()
            elif os.path.isfile(full):
                data = open(full, "rb").read()
            else:
                data = b""
            put(os.path.relpath(full, root), st, data)
        put("TRAILER!!!", os.stat(root), b"")


def build_initrd(work, game, state_tool):
    root = os.path.join(work, "root")
    os.makedirs(root + "/bin")
    busybox = need(shutil.which("busybox") and os.path.realpath(shutil.which("busybox")),
                   "busybox (busybox-static)")
    kind = subprocess.run(["file", "-L", busybox], capture_output=True, text=True).stdout
    if "dynamically linked" in kind or not re.search(r"static(ally|-pie) linked", kind):
        fail(f"{busybox} is not the static busybox (busybox-static)")
    shutil.copy(busybox, root + "/bin/busybox")
    with open(root + "/init", "w") as f:
        f.write(INIT)
    os.chmod(root + "/init", 0o755)
    with open(root + "/run-game", "w") as f:
        f.write(RUN_GAME)
    os.chmod(root + "/run-game", 0o755)
    copy_with_libraries(game, root, "/zavro-othello-term")
    copy_with_libraries(state_tool, root, "/zavro-console-state")
    setfont = need(shutil.which("setfont", path="/usr/bin:/bin"), "setfont (kbd)")
    copy_with_libraries(os.path.realpath(setfont), root, "/usr/bin/setfont")
    terminfo = need(next(iter(glob.glob("/lib/terminfo/l/linux") +
                              glob.glob("/usr/share/terminfo/l/linux")), None),
                    "the linux terminfo entry")
    os.makedirs(root + "/usr/share/terminfo/l")
    shutil.copy(terminfo, root + "/usr/share/terminfo/l/linux")
    locale = need("/usr/lib/locale/C.utf8", "the C.UTF-8 locale (libc-bin)")
    shutil.copytree(locale, root + "/usr/lib/locale/C.utf8")
    os.makedirs(root + FONT_DIR)
    for name in STAND_INS:
        if name not in ("built-in", NO_BLOCK):
            shutil.copy(need(font_file(name), f"{name} (console-setup-linux)"), root + FONT_DIR)
    # Lat15-Fixed16 with U+2588 taken out of its table.
    data = gzip.open(font_file("Lat15-Fixed16")).read()
    table_at = 4 + 256 * data[3]
    table = data[table_at:]
    entries = [table[i:i + 2] for i in range(0, len(table) - 1, 2)]
    if b"\x88\x25" not in entries:
        fail("Lat15-Fixed16 has no full block to take out")
    FONT_FILES[NO_BLOCK] = os.path.join(work, NO_BLOCK + ".psf.gz")
    with gzip.open(FONT_FILES[NO_BLOCK], "wb") as f:
        f.write(data[:table_at] + b"".join(e for e in entries if e != b"\x88\x25"))
    shutil.copy(FONT_FILES[NO_BLOCK], root + FONT_DIR)
    initrd = os.path.join(work, "initrd.cpio")
    write_cpio(root, initrd)
    return initrd


# Where a 512-glyph font puts its ninth glyph bit in a cell's attribute
# byte: the VGA text console takes the foreground's intensity bit for it (no
# bright foregrounds), the framebuffer console shifts the colours up a bit
# (no blinking) and takes bit 0. Set for each boot.
FRAMEBUFFER = False


def expected_attr(fg, bg, glyphs):
    """The colours of a cell in these palette colours, as cell_attr gives
    them: the console's colour order is the palette's; 8 background
    colours."""
    if glyphs == 512 and not FRAMEBUFFER:
        return (bg & 7) << 4 | (fg & 7)
    return (bg & 7) << 4 | fg


def cell_attr(attr, glyphs):
    """The colours of a cell's attribute byte."""
    if glyphs == 512:
        return attr >> 1 if FRAMEBUFFER else attr & 0x77
    return attr & 0x7F


def glyph_of(cell, glyphs):
    glyph, attr, _ = cell
    if glyphs == 512:
        return glyph | (attr & (0x01 if FRAMEBUFFER else 0x08)) << (8 if FRAMEBUFFER else 5)
    return glyph


def compare(font, expected, shown, skip=()):
    """Every cell's character (or its stand-in) and colours; the differences."""
    umap, glyphs = font_map(font), font_glyphs(font)
    problems = []
    for r in range(ROWS):
        for c in range(COLS):
            if (r, c) in skip:
                continue
            code, fg, bg = expected[r][c]
            cell = shown[r][c]
            want = STAND_INS[font].get(code, cp437(code)) if code else " "
            if cell[2] != want:
                problems.append(f"row {r + 1}, column {c + 1}: {cell[2]!r}, expected {want!r}")
            elif want != " " and umap.get(want) != glyph_of(cell, glyphs):
                problems.append(f"row {r + 1}, column {c + 1}: {want!r} drawn with glyph "
                                f"{glyph_of(cell, glyphs)}, the font's is {umap.get(want)}")
            # A blank's foreground is never seen (curses leaves it as is).
            mask = 0x70 if want == " " else 0x7F
            if cell_attr(cell[1], glyphs) & mask != expected_attr(fg, bg, glyphs) & mask:
                problems.append(f"row {r + 1}, column {c + 1}: colours "
                                f"{cell_attr(cell[1], glyphs):02x}, expected "
                                f"{expected_attr(fg, bg, glyphs):02x}")
    return problems


def console_state(vm):
    return vm.check("/zavro-console-state /dev/tty1; stty -g </dev/tty1").strip()


def wait_screen(vm, font, expected, what, cursor=None, seconds=60):
    """Until the console shows the expected screen (the cursor's cell aside,
    which blinks)."""
    skip = {(cursor[1] - 1, cursor[2] - 1)} if cursor and cursor[0] else set()
    deadline = time.monotonic() + seconds
    while True:
        shown, _ = vm.screen()
        glyphs = font_glyphs(font)
        problems = compare(font, expected, shown, skip) + [
            f"row {r + 1}, column {c + 1} around the game's screen: {cell[2]!r}, colours "
            f"{cell_attr(cell[1], glyphs):02x}" for r, c, cell in vm.border
            if cell[2] != " " or cell_attr(cell[1], glyphs) & 0x70]
        if not problems:
            return shown
        if time.monotonic() > deadline:
            fail(f"{font}: {what} differs from the oracle's in {len(problems)} cells:\n  " +
                 "\n  ".join(problems[:12]))
        time.sleep(0.2)


def send_keys(vm, words):
    for word in words:
        if word in SENDKEY:
            vm.key(SENDKEY[word])
        elif len(word) == 1 and word.isupper():
            vm.key("shift-" + word.lower())
        elif len(word) == 1:
            vm.key(word)
        else:
            fail(f"no sendkey name for {word}")


def wait_cursor(vm, font, expected, cursor, what, seconds=30):
    """The blinking cursor's cell in its on phase: a full block in the
    cell's own colour; without a █ in the font, a reversed blank, not
    brightened (the cell's colour dimmed)."""
    glyphs = font_glyphs(font)
    r, c = cursor[1] - 1, cursor[2] - 1
    code, fg, bg = expected[r][c]
    deadline = time.monotonic() + seconds
    seen = []
    while time.monotonic() < deadline:
        shown, _ = vm.screen()
        cell = shown[r][c]
        if "█" not in font_map(font):
            if cell[2] == " ":
                if cell_attr(cell[1], glyphs) != (fg & 7) << 4 | (bg & 7):
                    fail(f"{font}: the cursor on {what} has attribute {cell[1]:02x}, expected "
                         f"{(fg & 7) << 4 | (bg & 7):02x} (reversed, not bright)")
                return
        elif cell[2] == "█":
            if cell_attr(cell[1], glyphs) != expected_attr(fg, bg, glyphs):
                fail(f"{font}: the cursor on {what} has attribute {cell[1]:02x}, expected "
                     f"{expected_attr(fg, bg, glyphs):02x} (the cell's colours)")
            if font_map(font).get("█") != glyph_of(cell, glyphs):
                fail(f"{font}: the cursor on {what} is glyph {glyph_of(cell, glyphs)}, not the "
                     f"font's full block {font_map(font).get('█')}")
            return
        seen.append(f"{cell[2]!r}/{cell[1]:02x}")
    fail(f"{font}: no block cursor on {what} within {seconds} s (seen {', '.join(seen[:8])})")


def set_font(vm, font):
    vm.check(f"setfont -C /dev/tty1 {FONT_DIR}/{font}.psf.gz")


def play_case(vm, oracle, font, end_by, suspend_to=None):
    """suspend_to: a font that is loaded while the game is stopped by
    Ctrl+Z, and put back after its end."""
    first_font = font
    if font != "built-in":
        set_font(vm, font)
    before = console_state(vm)
    vm.check("rm -f /tmp/status /tmp/go; mkfifo /tmp/go; "
             "setsid -c /run-game </dev/tty1 >/dev/tty1 2>&1 &")

    start, start_cursor = oracle.screen([])
    wait_screen(vm, font, start, "the start-up screen", start_cursor)
    if suspend_to:
        vm.key("ctrl-z")
        vm.check("i=0; while [ ! -e /tmp/stopped ] && [ $i -lt 200 ]; do sleep 0.1; "
                 "i=$((i+1)); done; grep -q '^State:.*stopped' "
                 "/proc/$(pidof zavro-othello-term)/status")
        set_font(vm, suspend_to)
        vm.check("echo >/tmp/go")
        font = suspend_to
        wait_screen(vm, font, start, f"the start-up screen after Ctrl+Z with {font} loaded",
                    start_cursor)

    # A game in progress: a few moves of the oracle's game, the human's
    # cursor on a dot and then on a white disc.
    # Each step's keys once the previous step shows, as a player types.
    keys = []
    for n, step in enumerate(oracle.steps[:5]):
        send_keys(vm, step[0].split())
        keys += step[0].split()
        game, cursor = oracle.screen(keys)
        shown = wait_screen(vm, font, game, f"the game after {n} moves", cursor)
    glyphs = font_glyphs(font)
    by_code = {}
    for r in range(ROWS):
        for c in range(COLS):
            code = game[r][c][0]
            if code in (1, 2, 249) and (r, c) != (cursor[1] - 1, cursor[2] - 1):
                by_code.setdefault(code, set()).add(glyph_of(shown[r][c], glyphs))
    if sorted(by_code) != [1, 2, 249]:
        fail(f"{font}: the game shows no discs of both sides and dots ({sorted(by_code)})")
    if any(len(g) != 1 for g in by_code.values()) or len(set().union(*by_code.values())) != 3:
        fail(f"{font}: discs and dots are not three glyphs: {by_code}")
    replacement = font_map(font).get("\ufffd")
    if replacement in set().union(*by_code.values()):
        fail(f"{font}: a disc or dot is the replacement glyph")

    def on_square(code):
        return [(r, c) for r in range(ROWS) for c in range(COLS) if game[r][c][0] == code]
    cr, cc = cursor[1] - 1, cursor[2] - 1
    for code, what in ((249, "a dot"), (2, "a white disc")):
        r, c = min(on_square(code), key=lambda p: abs(p[0] - cr) + abs(p[1] - cc))
        moves = (["Down"] * ((r - cr) // 2) + ["Up"] * ((cr - r) // 2) +
                 ["Right"] * ((c - cc) // 4) + ["Left"] * ((cc - c) // 4))
        send_keys(vm, moves)
        keys += moves
        game, cursor = oracle.screen(keys)
        if (cursor[1] - 1, cursor[2] - 1) != (r, c):
            fail(f"{font}: the oracle's cursor did not reach {what}")
        wait_screen(vm, font, game, f"the cursor moved to {what}", cursor)
        wait_cursor(vm, font, game, cursor, what)
        cr, cc = r, c

    if end_by == "esc":
        # The suspension menu, then quit: two Escs at once would be one
        # (Esc typed with Esc, as Alt+Esc).
        send_keys(vm, ["Escape"])
        menu, menu_cursor = oracle.screen(keys + ["Escape"])
        wait_screen(vm, font, menu, "the suspension menu", menu_cursor)
        send_keys(vm, ["Escape"])
    else:
        vm.key("ctrl-c")
    out = vm.check("i=0; while [ ! -s /tmp/status ] && [ $i -lt 200 ]; do sleep 0.1; "
                   "i=$((i+1)); done; cat /tmp/status")
    if out.strip() != "0":
        print(vm.run("cat /tmp/stderr")[0], file=sys.stderr)
        fail(f"{font}: ended by {end_by} with status {out.strip() or 'none (still running)'}")
    if suspend_to:
        set_font(vm, first_font)
    after = console_state(vm)
    if after != before:
        fail(f"{font}: the console's state changed:\n  before {before}\n  after  {after}")
    print(f"{first_font}{' then ' + font + ' after Ctrl+Z' if suspend_to else ''}: "
          f"{STAND_INS[font][1]} {STAND_INS[font][2]} {STAND_INS[font][249]}, ended by {end_by}: ok")


def main():
    began = time.monotonic()
    game = need(os.environ.get("ZAVRO_TERM_BIN"), "zavro-othello-term (ZAVRO_TERM_BIN)")
    expect = need(os.environ.get("ZAVRO_TERM_EXPECT"), "the screen oracle (ZAVRO_TERM_EXPECT)")
    script = need(os.environ.get("ZAVRO_TERM_GAME_SCRIPT"),
                  "the game script (ZAVRO_TERM_GAME_SCRIPT)")
    state_tool = need(os.environ.get("ZAVRO_CONSOLE_STATE"),
                      "zavro-console-state (ZAVRO_CONSOLE_STATE)")
    need(shutil.which("qemu-system-x86_64"), "qemu-system-x86_64 (qemu-system-x86)")
    kernels = sorted(glob.glob("/boot/vmlinuz-*"))
    kernel = need(kernels[-1] if kernels else None, "a kernel in /boot (linux-image-amd64)")
    oracle = Oracle(expect, script)
    work = tempfile.mkdtemp(prefix="zavro-console-")
    vm = None
    try:
        initrd = build_initrd(work, game, state_tool)
        # The VGA text console (80 x 25), then the framebuffer console of a
        # VESA mode (1024 x 768: 128 x 48, the game in its middle).
        global FRAMEBUFFER
        for name, options in (("VGA text", ""), ("framebuffer", "vga=0x318")):
            FRAMEBUFFER = options != ""
            boot = os.path.join(work, name.split()[0].lower())
            os.mkdir(boot)
            booting = time.monotonic()
            vm = Machine(boot, kernel, initrd, options)
            vm.read_until(rb"@@UP@@\n", 120, "the VM's shell")
            vm.screen()
            print(f"{name} console, {vm.size[0]} x {vm.size[1]}: booted in "
                  f"{time.monotonic() - booting:.1f} s")
            play_case(vm, oracle, "built-in", "esc")
            play_case(vm, oracle, "Lat15-Fixed16", "ctrl-c")
            play_case(vm, oracle, "Uni2-Fixed16", "esc")
            play_case(vm, oracle, "Uni2-Fixed16", "ctrl-c", suspend_to="Uni2-Terminus16")
            play_case(vm, oracle, NO_BLOCK, "esc")
            vm.stop()
            vm = None
        print(f"all cases passed in {time.monotonic() - began:.1f} s")
        return 0
    except Failure as e:
        print(f"FAIL: {e}", file=sys.stderr)
        if vm and vm.qemu.poll() is None:
            try:
                err = vm.check("cat /tmp/stderr 2>/dev/null; true", 10).strip()
                if err:
                    print(f"the game's standard error: {err}", file=sys.stderr)
            except Failure:
                pass
        if vm:
            print(f"(QEMU's output: {vm.work}/qemu.log, serial: {vm.work}/serial.log)",
                  file=sys.stderr)
        return 1
    finally:
        if vm:
            vm.stop()
        if os.environ.get("ZAVRO_CONSOLE_KEEP") is None:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
