"""Headless Debian chromium driven over the DevTools protocol, for the web
version's end-to-end tests and bench: the site served from a thread of this
process on 127.0.0.1, one browser with a fresh profile talking over
--remote-debugging-pipe, real key events, screenshots as PPM files.

Nothing outlives a Browser: it ends chromium's whole process group when it
closes, whatever happened.
"""

import base64
import fcntl
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

# A browser on an X display with no session bus of its own starts one for
# that display (D-Bus's X autolaunch), and the accessibility bus with it,
# both left running when the browser ends; and one of the caller's would
# get the browser's clients. It gets an address that connects nowhere.
NO_SESSION_BUS = "disabled:"


class Failure(Exception):
    pass


# Every wait for the page is bounded by what a correct program meets on an
# overloaded 2-core machine, in seconds: the bound of the shell harness
# (tests/lib/x_harness.sh) and of the terminal tests too.
BOUND = 30


# --- the site -------------------------------------------------------------

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "platform", "web"))
from serve import Site  # noqa: E402,F401  (the server of scripts/play --web)
from scale_icon import read_png  # noqa: E402  (the icon tool's PNG reader)


# --- keys -----------------------------------------------------------------

# name: (key, code, windowsVirtualKeyCode, text)
KEYS = {
    "Enter": ("Enter", "Enter", 13, "\r"),
    "Escape": ("Escape", "Escape", 27, ""),
    "ArrowUp": ("ArrowUp", "ArrowUp", 38, ""),
    "ArrowDown": ("ArrowDown", "ArrowDown", 40, ""),
    "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37, ""),
    "ArrowRight": ("ArrowRight", "ArrowRight", 39, ""),
    "Shift": ("Shift", "ShiftLeft", 16, ""),
    "Numpad8": ("ArrowUp", "Numpad8", 38, ""),
    "F5": ("F5", "F5", 116, ""),
    "F12": ("F12", "F12", 123, ""),
    "Space": (" ", "Space", 32, " "),
    "PageDown": ("PageDown", "PageDown", 34, ""),
    "Equal": ("=", "Equal", 187, "="),
    "Break": ("Cancel", "Pause", 3, ""),  # Pause with Ctrl held
    "Tab": ("Tab", "Tab", 9, ""),
    "Z": ("Z", "KeyZ", 90, "Z"),  # with Shift, as the key's value says
}
# The modifiers of Input.dispatchKeyEvent.
ALT, CTRL, META, SHIFT_HELD = 1, 2, 4, 8
for _c in "abcdefghijklmnopqrstuvwxyz":
    KEYS[_c] = (_c, "Key" + _c.upper(), ord(_c.upper()), _c)
for _d in "0123456789":
    KEYS[_d] = (_d, "Digit" + _d, ord(_d), _d)

# The game's codes of the keys above, as the scripted front end takes them:
# the only place the tests write them.
CODES = {"Enter": 13, "Escape": 27, "ArrowUp": 18432, "ArrowDown": 20480,
         "ArrowLeft": 19200, "ArrowRight": 19712, "Shift": 100225}
for _c in "abcdefghijklmnopqrstuvwxyz0123456789Z":
    CODES[_c] = ord(_c)


# --- the page's text of the screen ---------------------------------------------

def text_differs(rows, expected_path):
    """The rows (1-based, with their text) where the page's text of the
    screen, as screen readers get it, is not the screen in expected_path
    (zavro-screen-expect's output): every printable ASCII character must be
    in its place, and no ASCII where the screen has a glyph of the upper half
    of code page 437."""
    with open(expected_path) as f:
        want = [[int(line[i:i + 2], 16) for i in range(0, len(line.strip()), 4)]
                for line in f if not line.startswith("cursor")]
    return [(r + 1, rows[r]) for r in range(25)
            if len(rows[r]) != 80 or any(
                (0x20 <= ch < 0x7f and rows[r][c] != chr(ch)) or
                (ch >= 0x80 and ord(rows[r][c]) < 0x80)
                for c, ch in enumerate(want[r]))]


# --- PNG to PPM -----------------------------------------------------------

def png_to_ppm(png, path):
    """Writes an 8-bit RGB or RGBA PNG (as the browsers make them) as a P6 file."""
    try:
        width, height, _, bpp, rows = read_png(png)
    except ValueError as e:
        raise Failure("the screenshot: %s" % e)
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        for row in rows:
            if bpp == 4:
                row = bytearray(row)
                del row[3::4]
            f.write(row)


def end_group(proc):
    """Ends a browser's whole process group (it was started in a session of
    its own) and waits until the last of them has gone."""
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            os.killpg(proc.pid, 0)
        except ProcessLookupError:
            break
        time.sleep(0.02)


# --- the browser ----------------------------------------------------------

class Browser:
    """One headless chromium with a fresh profile and one page. display: an
    X display to show its window on instead, for keys typed through X."""

    def __init__(self, width=1024, height=768, scale=1, display=None):
        exe = shutil.which("chromium")
        if not exe:
            raise Failure("chromium is not installed")
        self.profile = tempfile.mkdtemp(prefix="zavro-web-chromium-")
        self.next_id = 0
        self.events = []
        self.buffer = b""
        flags = [
            "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--disable-breakpad", "--disable-crash-reporter",
            "--no-default-browser-check", "--mute-audio", "--hide-scrollbars",
            # A container's /dev/shm may be small.
            "--disable-dev-shm-usage",
            # The page's timers and frames run as in a tab in front.
            "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
            "--disable-backgrounding-occluded-windows",
            "--user-data-dir=" + self.profile, "--remote-debugging-pipe",
            "--window-size=%d,%d" % (width, height),
            "--force-device-scale-factor=%s" % scale, "about:blank",
        ]
        if os.geteuid() == 0:
            flags.insert(0, "--no-sandbox")
        if display:
            flags[flags.index("--headless")] = "--ozone-platform=x11"
        to_child_r, self.to_child = os.pipe()
        self.from_child, from_child_w = os.pipe()
        # The pipe's ends go to fds 3 and 4 of chromium, wherever they are here.
        hi_r = fcntl.fcntl(to_child_r, fcntl.F_DUPFD, 10)
        hi_w = fcntl.fcntl(from_child_w, fcntl.F_DUPFD, 10)
        for fd in (to_child_r, from_child_w):
            os.close(fd)

        def place():
            os.dup2(hi_r, 3)
            os.dup2(hi_w, 4)

        # Whatever chromium keeps in a home folder goes with the profile.
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TZ="UTC", HOME=self.profile,
                   XDG_CONFIG_HOME=self.profile, XDG_CACHE_HOME=self.profile)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env["DBUS_SESSION_BUS_ADDRESS"] = NO_SESSION_BUS
        if display:
            env["DISPLAY"] = display
        self.proc = subprocess.Popen(
            [exe] + flags, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.profile, "stderr"), "wb"),
            preexec_fn=place, close_fds=False,
            start_new_session=True, env=env)
        os.close(hi_r)
        os.close(hi_w)
        try:
            targets = self.call("Target.getTargets")["targetInfos"]
            page = [t for t in targets if t["type"] == "page"][0]
            self.target = page["targetId"]
            self.session = self.call("Target.attachToTarget", targetId=self.target,
                                     flatten=True)["sessionId"]
            self.page("Page.enable")
            self.page("Runtime.enable")
            self.page("Network.enable")
        except BaseException:
            self.close()
            raise

    # The protocol: one JSON message per NUL-terminated chunk.
    def _send(self, message):
        data = json.dumps(message).encode() + b"\0"
        while data:
            n = os.write(self.to_child, data)
            data = data[n:]

    def _receive(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure("chromium did not answer in time")
            ready, _, _ = select.select([self.from_child], [], [], left)
            if ready:
                chunk = os.read(self.from_child, 1 << 20)
                if not chunk:
                    raise Failure("chromium has gone: " + self.stderr_tail())
                self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=None, timeout=BOUND, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self._send(message)
        deadline = time.monotonic() + timeout
        while True:
            reply = self._receive(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise Failure("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def page(self, method, **params):
        return self.call(method, session=self.session, **params)

    def requested_urls(self):
        """Every URL the page has asked for so far."""
        return [e["params"]["request"]["url"] for e in self.events
                if e["method"] == "Network.requestWillBeSent"]

    def wait_event(self, method, timeout=BOUND):
        return self.wait_event_of((method,), timeout)

    def stderr_tail(self):
        try:
            with open(os.path.join(self.profile, "stderr"), "rb") as f:
                return f.read()[-2000:].decode(errors="replace")
        except OSError:
            return ""

    def close(self):
        try:
            if self.proc.poll() is None:
                try:
                    self.call("Browser.close", timeout=5)
                except Exception:
                    pass
                try:
                    self.proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    pass
        finally:
            # Every process chromium started, zygotes and renderers too.
            end_group(self.proc)
            for fd in (self.to_child, self.from_child):
                try:
                    os.close(fd)
                except OSError:
                    pass
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- the page -----------------------------------------------------------

    def evaluate(self, expression, timeout=BOUND):
        r = self.page("Runtime.evaluate", expression=expression, returnByValue=True,
                      awaitPromise=True, timeout=timeout * 1000)
        if "exceptionDetails" in r:
            raise Failure("%s: %s" % (expression, r["exceptionDetails"].get("text")))
        return r["result"].get("value")

    def open(self, url, timeout=BOUND, before=None):
        """Loads the page and waits for its first full frame. before: a
        script that runs in the page before the page's own."""
        if before:
            self.page("Page.addScriptToEvaluateOnNewDocument", source=before)
        self.page("Page.navigate", url=url)
        self.renderer_pid = None  # a navigation may move the page to another process
        self.wait_until("typeof ZavroPage === 'object' && ZavroPage.stats.firstFullFrame >= 0",
                        timeout)

    def page_error(self):
        """What the page threw and did not catch, first of all, or None."""
        for e in self.events:
            if e["method"] == "Runtime.exceptionThrown":
                d = e["params"]["exceptionDetails"]
                thrown = d.get("exception", {}).get("description") or ""
                # The message and the frame it came from.
                where = " ".join(line.strip() for line in thrown.splitlines()[:2])
                return "%s %s" % (d.get("text", ""), where)
        return None

    def wait_until(self, expression, timeout=BOUND, interval=0.02):
        deadline = time.monotonic() + timeout
        while True:
            if self.evaluate(expression):
                return
            # A page that threw draws nothing more: say what it threw at once.
            error = self.page_error()
            if error:
                raise Failure("the page threw: %s (waiting for: %s)" % (error, expression))
            if time.monotonic() > deadline:
                raise Failure("timed out waiting for: " + expression)
            time.sleep(interval)

    def key(self, name, down=True, up=True, modifiers=0, repeat=False):
        key, code, vk, text = KEYS[name]
        if down:
            params = dict(type="keyDown" if text else "rawKeyDown", key=key, code=code,
                          windowsVirtualKeyCode=vk, modifiers=modifiers, autoRepeat=repeat)
            if text:
                params["text"] = text
                params["unmodifiedText"] = text
            self.page("Input.dispatchKeyEvent", **params)
        if up:
            self.page("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                      windowsVirtualKeyCode=vk, modifiers=modifiers)

    def screenshot(self, path, around=None):
        """around: a selector; the shot is of that element and a black
        margin of 8 CSS px on each side."""
        params = {}
        if around:
            left, top, right, bottom = self.evaluate(
                "(r => [r.left, r.top, r.right, r.bottom])(document.querySelector(%s)"
                ".getBoundingClientRect())" % json.dumps(around))
            params["clip"] = {"x": left - 8, "y": top - 8, "width": right - left + 16,
                              "height": bottom - top + 16, "scale": 1}
        data = self.page("Page.captureScreenshot", format="png", **params)["data"]
        png_to_ppm(base64.b64decode(data), path)

    def window_size(self, width, height):
        """Resizes the browser's window, as a user would."""
        window = self.call("Browser.getWindowForTarget", targetId=self.target)["windowId"]
        self.call("Browser.setWindowBounds", windowId=window,
                  bounds={"width": width, "height": height, "windowState": "normal"})

    def viewport(self, width, height, scale=1):
        """Emulates a viewport of this size and device pixel ratio."""
        self.page("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=False)

    def page_renderer(self):
        """The process id of the renderer that holds the page's main frame,
        as chromium's own trace says: the first event of a trace names each
        frame (and the pages it showed before) with its process."""
        main = self.page("Page.getFrameTree")["frameTree"]["frame"]
        frame, url = main["id"], main["url"]
        # Traced from the page's session: the trace's start then lists the
        # page's frames.
        self.page("Tracing.start", transferMode="ReportEvents",
                  traceConfig={"includedCategories": ["disabled-by-default-devtools.timeline"]})
        self.page("Tracing.end")
        pid = None
        while True:
            e = self.wait_event_of(("Tracing.dataCollected", "Tracing.tracingComplete"))
            if e["method"] == "Tracing.tracingComplete":
                break
            for t in e["params"]["value"]:
                if t.get("name") == "TracingStartedInBrowser":
                    # The frame as it is now first, then the pages it has
                    # shown before (kept for going back).
                    for f in t.get("args", {}).get("data", {}).get("frames", []):
                        if f.get("frame") == frame and f.get("url") == url and pid is None:
                            pid = f.get("processId")
        if pid is None:
            raise Failure("the trace names no process for the page's frame")
        return pid

    def wait_event_of(self, methods, timeout=BOUND):
        deadline = time.monotonic() + timeout
        while True:
            for i, e in enumerate(self.events):
                if e["method"] in methods:
                    return self.events.pop(i)
            self.events.append(self._receive(deadline))

    def renderer_cpu(self):
        """CPU seconds that the page's renderer has run so far: the
        kernel's count of each thread's time on a CPU."""
        total = 0
        if not getattr(self, "renderer_pid", None):
            self.renderer_pid = self.page_renderer()
        for pid in [self.renderer_pid]:
            try:
                tids = os.listdir("/proc/%d/task" % pid)
            except OSError:
                continue
            for tid in tids:
                try:
                    with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                        total += int(f.read().split()[0])
                except OSError:
                    pass  # a thread that has just ended
        return total / 1e9

    # --- phones and tablets -------------------------------------------------

    def phone(self, width, height, scale):
        """Emulates a touch device with no mouse: a mobile viewport of this
        size and device pixel ratio, touch events, a coarse pointer."""
        self.page("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=True)
        self.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def touch(self, kind, x=0, y=0):
        """One touch event: kind touchStart, touchEnd (at x, y in CSS px)."""
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.page("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def centre(self, selector):
        """The middle of an element in CSS px."""
        return self.evaluate("(r => [r.left + r.width / 2, r.top + r.height / 2])"
                             "(document.querySelector(%s).getBoundingClientRect())"
                             % json.dumps(selector))

    def tap(self, selector, hold=0.0):
        x, y = self.centre(selector)
        self.touch("touchStart", x, y)
        if hold:
            time.sleep(hold)
        self.touch("touchEnd")

    def click(self, selector):
        x, y = self.centre(selector)
        for kind in ("mousePressed", "mouseReleased"):
            self.page("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                      clickCount=1)


# --- Firefox ------------------------------------------------------------------

# WebDriver's key values of the keys in KEYS that are no characters.
_WEBDRIVER_KEYS = {"Enter": "\ue007", "Escape": "\ue00c", "ArrowUp": "\ue013",
                   "ArrowDown": "\ue015", "ArrowLeft": "\ue012", "ArrowRight": "\ue014",
                   "Shift": "\ue008", "Numpad8": "\ue022", "F5": "\ue035", "F12": "\ue03c",
                   "Space": " ", "PageDown": "\ue00f", "Break": "\ue00b", "Tab": "\ue004"}
_WEBDRIVER_MODIFIERS = ((ALT, "\ue00a"), (CTRL, "\ue009"), (META, "\ue03d"),
                        (SHIFT_HELD, "\ue008"))


# How long a starting firefox may take to answer, the new session included:
# several starting at once on two busy cores take over a minute.
FIREFOX_START = 150


# A fresh firefox-esr profile's preferences for a test: no first-run pages,
# no update or telemetry, and every connection it would make elsewhere to a
# closed port of this machine.
FIREFOX_PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "network.proxy.type": 1, "network.proxy.http": "127.0.0.1",
    "network.proxy.http_port": 9, "network.proxy.ssl": "127.0.0.1",
    "network.proxy.ssl_port": 9, "network.proxy.no_proxies_on": "127.0.0.1",
    "network.proxy.allow_hijacking_localhost": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "extensions.update.enabled": False, "app.normandy.enabled": False,
}


def write_firefox_prefs(profile, more_prefs):
    """FIREFOX_PREFS and more_prefs as the user.js of the profile folder."""
    with open(os.path.join(profile, "user.js"), "w") as f:
        for name, value in dict(FIREFOX_PREFS, **more_prefs).items():
            f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))


class Firefox:
    """One headless Debian firefox-esr with a fresh profile, driven over its
    own Marionette protocol on 127.0.0.1. Every connection it would make
    elsewhere goes to a closed port of this machine. display: an X display
    to show its window on instead, for keys typed through X; more_env and
    more_prefs: more of its environment and preferences."""

    def __init__(self, width=1024, height=768, display=None, more_env=None, more_prefs=None):
        exe = shutil.which("firefox-esr") or shutil.which("firefox")
        if not exe:
            raise Failure("firefox-esr is not installed")
        self.profile = tempfile.mkdtemp(prefix="zavro-web-firefox-")
        write_firefox_prefs(self.profile, dict({
            "marionette.port": 0,  # a free port, written to MarionetteActivePort
            "dom.serviceWorkers.testing.enabled": True,
        }, **(more_prefs or {})))
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TZ="UTC", HOME=self.profile,
                   XDG_CONFIG_HOME=self.profile, XDG_CACHE_HOME=self.profile,
                   MOZ_HEADLESS="1", MOZ_HEADLESS_WIDTH=str(width),
                   MOZ_HEADLESS_HEIGHT=str(height))
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env["DBUS_SESSION_BUS_ADDRESS"] = NO_SESSION_BUS
        if display:
            for name in ("MOZ_HEADLESS", "MOZ_HEADLESS_WIDTH", "MOZ_HEADLESS_HEIGHT"):
                del env[name]
            env["DISPLAY"] = display
        env.update(more_env or {})
        self.proc = subprocess.Popen(
            [exe] + ([] if display else ["--headless"]) +
            ["--marionette", "--no-remote", "--profile", self.profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.profile, "stderr"), "wb"),
            start_new_session=True, env=env)
        self.sock = None
        self.next_id = 0
        self.buffer = b""
        try:
            port_file = os.path.join(self.profile, "MarionetteActivePort")
            deadline = time.monotonic() + FIREFOX_START
            while not os.path.exists(port_file) or not open(port_file).read().strip():
                if self.proc.poll() is not None or time.monotonic() > deadline:
                    raise Failure("firefox did not start Marionette: " + self.stderr_tail())
                time.sleep(0.05)
            import socket
            self.sock = socket.create_connection(
                ("127.0.0.1", int(open(port_file).read().strip())), timeout=FIREFOX_START)
            self._receive()  # the server's greeting
            self.call("WebDriver:NewSession", capabilities={})
            self.call("WebDriver:SetWindowRect", width=width, height=height)
        except BaseException:
            self.close()
            raise

    def _receive(self):
        while True:
            head, sep, rest = self.buffer.partition(b":")
            if sep and len(rest) >= int(head):
                n = int(head)
                message, self.buffer = rest[:n], rest[n:]
                return json.loads(message)
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise Failure("firefox has gone: " + self.stderr_tail())
            self.buffer += chunk

    def call(self, command, **params):
        self.next_id += 1
        data = json.dumps([0, self.next_id, command, params]).encode()
        self.sock.sendall(b"%d:%s" % (len(data), data))
        while True:
            kind, msg_id, error, result = self._receive()
            if kind == 1 and msg_id == self.next_id:
                if error:
                    raise Failure("%s: %s" % (command, error.get("message", error)))
                return result

    stderr_tail = Browser.stderr_tail
    wait_until = Browser.wait_until

    def close(self):
        try:
            if self.sock:
                try:
                    self.call("Marionette:Quit")
                except Exception:
                    pass
                self.sock.close()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        finally:
            end_group(self.proc)
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def evaluate(self, expression, timeout=BOUND):
        r = self.call("WebDriver:ExecuteScript", script="return (%s);" % expression, args=[])
        return r.get("value")

    def open(self, url, timeout=BOUND, wait=True):
        self.call("WebDriver:Navigate", url=url)
        if wait:
            self.wait_until("typeof ZavroPage === 'object' && "
                            "ZavroPage.stats.firstFullFrame >= 0", timeout)

    wait_until = Browser.wait_until

    def page_error(self):
        """Marionette reports no uncaught exceptions: the same cases in
        chromium say at once what the page threw."""
        return None

    def key(self, name, down=True, up=True, modifiers=0, repeat=False):
        value = _WEBDRIVER_KEYS.get(name, KEYS[name][0])
        held = [v for bit, v in _WEBDRIVER_MODIFIERS if modifiers & bit]
        actions = [{"type": "keyDown", "value": v} for v in held]
        if down:
            actions.append({"type": "keyDown", "value": value})
        if up:
            actions.append({"type": "keyUp", "value": value})
        actions += [{"type": "keyUp", "value": v} for v in reversed(held)]
        self.call("WebDriver:PerformActions",
                  actions=[{"type": "key", "id": "keyboard", "actions": actions}])

    def screenshot(self, path):
        data = self.call("WebDriver:TakeScreenshot", full=False, hash=False)["value"]
        png_to_ppm(base64.b64decode(data), path)
