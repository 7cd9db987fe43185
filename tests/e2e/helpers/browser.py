"""Real browsers for the end-to-end tests of the web build: Debian's Chromium,
driven through the DevTools Protocol, and Firefox ESR, driven through
WebDriver BiDi, both headless, behind one interface.

Each browser runs in a fresh profile in a folder of the test's Session, on
a debugging port it picks itself, and is started through Session.spawn: it is
stopped with the session, and killed with the test. Neither reaches beyond
loopback: their updates, telemetry, safe browsing and the like are off.

    with Session(screen=None) as session:
        server = Site(folder)
        browser = start("chromium", session, env)
        browser.open(server.url("index.html"))
        browser.wait_for_line(lambda line: line.startswith("FPS: "))
        browser.press("w", "KeyW")
        picture = browser.screenshot()

What the page writes with console.log comes back as lines, in order, as the
game's standard output does on the desktop.
"""

import base64
import json
import os
import socket
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.parse
import urllib.request

import websocket

from game import Frames
from pictures import Picture, ScreenshotError, wait_for_picture
from waiting import wait_until

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "tools"))
import static_site  # noqa: E402

BROWSERS = ("chromium", "firefox", "webkit")

# The legacy keyCode of the keys the tests press (a letter's is its capital's,
# whatever its place), and the WebDriver code point of those that are not
# characters.
KEY_CODES = {" ": 32, "Escape": 27, "Enter": 13, "Tab": 9, "Shift": 16, "ArrowLeft": 37,
             "ArrowUp": 38, "ArrowRight": 39, "ArrowDown": 40}
WEBDRIVER_KEYS = {"Escape": "\ue00c", "Enter": "\ue007", "Tab": "\ue004", "Shift": "\ue008",
                  "ArrowLeft": "\ue012", "ArrowUp": "\ue013", "ArrowRight": "\ue014",
                  "ArrowDown": "\ue015"}


def key_code(key):
    if len(key) == 1 and key.isalnum():
        return ord(key.upper())
    return KEY_CODES[key]


def us_code(key):
    """The code of the place a key's value has on a US QWERTY keyboard: the
    one a browser's automation gives a key it is asked to type."""
    if len(key) == 1 and key.isalpha():
        return "Key" + key.upper()
    if len(key) == 1 and key.isdigit():
        return "Digit" + key
    return {" ": "Space"}.get(key, key)


class Site:
    """tools/static_site.py's server of one folder, on a free port on
    loopback, serving in a thread of its own, and keeping the paths asked
    for."""

    def __init__(self, folder):
        self.server = static_site.server(folder, 0, _Handler)
        self.server.daemon_threads = True
        self.requests = []  # the paths asked for, in order
        self.server.requests = self.requests
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.server.server_port, urllib.parse.quote(path))

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class _Handler(static_site.Files):
    def send_head(self):
        self.server.requests.append(urllib.parse.unquote(self.path))
        return super().send_head()


class ProtocolError(AssertionError):
    pass


class Connection:
    """A WebSocket to a browser's debugging server, with commands and their
    answers matched by id, and events handed to a listener, in order, on the
    thread that reads them."""

    def __init__(self, url, on_event):
        # Either browser refuses a handshake that carries an Origin header
        # it was not told to allow.
        self.ws = websocket.create_connection(url, timeout=30, suppress_origin=True,
                                              enable_multithread=True)
        self.ws.settimeout(None)
        self._on_event = on_event
        self._next = 0
        self._answers = {}
        self._changed = threading.Condition()
        self._closed = None
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            while True:
                message = json.loads(self.ws.recv())
                if "id" in message and message.get("id") is not None and "method" not in message:
                    with self._changed:
                        self._answers[message["id"]] = message
                        self._changed.notify_all()
                else:
                    self._on_event(message)
        except Exception as error:  # the socket closed, the browser ended
            with self._changed:
                self._closed = error
                self._changed.notify_all()

    def call(self, method, params=None, timeout=30.0, **extra):
        with self._changed:
            self._next += 1
            number = self._next
        message = dict(id=number, method=method, params=params or {}, **extra)
        self.ws.send(json.dumps(message))
        deadline = time.monotonic() + timeout
        with self._changed:
            while number not in self._answers:
                if self._closed is not None:
                    raise ProtocolError("%s: the connection closed (%r)" % (method, self._closed))
                left = deadline - time.monotonic()
                if left <= 0:
                    raise ProtocolError("%s: no answer within %.0f s" % (method, timeout))
                self._changed.wait(left)
            answer = self._answers.pop(number)
        if "error" in answer:
            raise ProtocolError("%s: %s %s" % (method, answer["error"], answer.get("message", "")))
        return answer.get("result", {})

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass


class Browser(Frames):
    """What both browsers offer: a page open in a tab, what it logs, its
    keyboard, pictures of its canvas, and its tab hidden, blurred or shown."""

    NAME = None

    def __init__(self, session, env, size=(800, 600)):
        self.session = session
        self.size = size  # the page's viewport, in CSS pixels
        self.profile = os.path.join(session.folder(), "profile")
        os.mkdir(self.profile)
        self._log = os.path.join(session.folder(), "browser.log")
        self.entries = []  # the text of every console message
        self.errors = []  # its warnings and errors, as the game's standard error comes
        self.error_calls = []  # its errors alone (console.error)
        # The browser's own time of each of them, when the page called the
        # console, in milliseconds since the Unix epoch (the clock of
        # performance.timeOrigin): what Python's arrival times add, the
        # protocol's delivery, is not in it.
        self.stamps = []
        self.cursor = 0  # entries before it were consumed by wait_for
        # The game page's window, in JavaScript: the page's own, or that of
        # the frame a parent page shows it in.
        self.game = "window"
        self._changed = threading.Condition()
        self.proc = None
        self.connection = None
        self._start(env)

    # Lines.

    def _logged(self, text, stamp=None):
        with self._changed:
            self.entries.append(text)
            self.stamps.append(stamp)
            self._changed.notify_all()

    def lines(self):
        """Every console message so far, one line each, oldest first."""
        with self._changed:
            return list(self.entries)

    def stamped_lines(self, start=0):
        """(the browser's time in ms since the epoch, line) of every console
        message from the `start`th on."""
        with self._changed:
            return list(zip(self.stamps[start:], self.entries[start:]))

    def page_time(self):
        """The browser's time now, in the clock of the lines' stamps."""
        return self.evaluate("performance.timeOrigin + performance.now()")

    def wait_for_line(self, predicate, timeout=20.0):
        """The first unread line that satisfies the predicate; the lines up to
        it count as read. An error at the deadline, or once the browser ended."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                while self.cursor < len(self.entries):
                    line = self.entries[self.cursor]
                    self.cursor += 1
                    if predicate(line):
                        return line
                if self.proc.poll() is not None:
                    raise AssertionError("%s ended (status %r); last lines: %r"
                                         % (self.NAME, self.proc.returncode, self.lines()[-5:]))
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError("no matching line within %.0f s; last lines: %r"
                                         % (timeout, self.entries[-5:]))
                self._changed.wait(left)

    wait_for = wait_for_line  # as game.Game names it

    def skip_lines(self):
        """Counts every line so far as read."""
        with self._changed:
            self.cursor = len(self.entries)
            return self.cursor

    # The page.

    def open(self, url, timeout=30.0):
        """Loads the page in the tab and waits until it has loaded."""
        raise NotImplementedError

    def reload(self, timeout=30.0):
        self.open(self.evaluate("location.href"), timeout)

    def evaluate(self, expression, timeout=30.0):
        """The value of a JavaScript expression in the page (awaited if it is
        a promise), through JSON."""
        text = self._evaluate("(async () => JSON.stringify(await (%s)))()" % expression, timeout)
        return None if text is None else json.loads(text)

    def canvas_box(self, selector="#canvas"):
        """(x, y, width, height) of the element's CSS box in the viewport, in
        the game's page, which may lie in a frame of the page at (0, 0)."""
        box = self.evaluate("(r => [r.x, r.y, r.width, r.height])(%s.document.querySelector(%s)"
                            ".getBoundingClientRect())" % (self.game, json.dumps(selector)))
        return tuple(box)

    def screenshot(self, selector="#canvas"):
        """What the browser shows of the canvas's CSS box (what a player sees,
        not what the canvas holds), one pixel per CSS pixel."""
        x, y, width, height = self.canvas_box(selector)
        if width < 1 or height < 1:
            raise ScreenshotError("the canvas is %gx%g" % (width, height))
        png = self._screenshot(x, y, width, height)
        done = subprocess.run(["convert", "png:-", "-depth", "8", "ppm:-"], input=png,
                              capture_output=True, timeout=20)
        if done.returncode != 0:
            raise ScreenshotError("convert failed: %s" % done.stderr.decode().strip())
        return Picture.from_ppm(done.stdout)

    def wait_for_picture(self, predicate, timeout=20.0, what="the expected picture", shot=None):
        """The first screenshot that satisfies the predicate."""
        def ended(status, what):
            return AssertionError("%s ended (status %r) before %s" % (self.NAME, status, what))
        return wait_for_picture(shot or self.screenshot, self.proc, ended, predicate, timeout,
                                what)

    # The keyboard: `key` is what the key types (KeyboardEvent.key), `code`
    # its place on the keyboard (KeyboardEvent.code).

    def key_down(self, key, code=None):
        raise NotImplementedError

    def key_up(self, key, code=None):
        raise NotImplementedError

    def press(self, key, code=None, hold=0.02):
        """Presses the key, holds it `hold` seconds, lets it go."""
        self.key_down(key, code)
        time.sleep(hold)
        self.key_up(key, code)

    # The tab.

    def click(self, x, y):
        """A click of the mouse's left button at (x, y) in the viewport, as a
        player's."""
        raise NotImplementedError

    def resize(self, width, height, density=1):
        """The page's viewport made width x height CSS pixels, on a screen of
        `density` device pixels to the CSS pixel."""
        raise NotImplementedError

    def hide(self):
        """Brings another tab to the front: the page's document is hidden."""
        raise NotImplementedError

    def show(self):
        """Brings the page's tab back to the front."""
        raise NotImplementedError

    def blur(self):
        """Takes the focus away from the page, which stays shown."""
        raise NotImplementedError

    def focus(self):
        """Gives the focus back to the page."""
        raise NotImplementedError

    def visibility(self):
        return self.evaluate("document.visibilityState")

    # The process.

    def _spawn(self, argv, env):
        log = open(self._log, "ab")
        self.proc = self.session.spawn(argv, env=env, stdout=log, stderr=log,
                                       stdin=subprocess.DEVNULL)
        log.close()

    def log(self):
        """The end of what the browser process said."""
        with open(self._log, errors="replace") as f:
            return f.read()[-3000:]

    def _port_file(self, name, parse, timeout=60.0):
        """What `parse` makes of the file the browser writes in its profile
        once its debugging server listens."""
        path = os.path.join(self.profile, name)

        def ready():
            assert self.proc.poll() is None, "%s ended (status %r): %s" % (
                self.NAME, self.proc.returncode, self.log())
            try:
                with open(path) as f:
                    return parse(f.read())
            except (OSError, ValueError, KeyError, IndexError):
                return None
        return wait_until(ready, timeout, "%s's debugging server" % self.NAME)

    def close(self):
        if self.connection:
            self.connection.close()
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
        # Session.close kills what is left of its process group.

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Chromium(Browser):
    """Chromium's own headless mode, through the DevTools Protocol: one
    connection to the browser, with the page's target attached to it
    (flattened sessions)."""

    NAME = "chromium"

    def __init__(self, session, env, size=(800, 600), kiosk=False, screen=(1280, 800)):
        self.kiosk = kiosk
        # Never smaller than the window, which it would shrink.
        self.screen = (max(screen[0], size[0]), max(screen[1], size[1] + 200))
        self.page = None  # the session id of the page's target
        self.target = None
        self.other = None  # the tab brought to the front to hide the page
        self.loaded = threading.Event()
        super().__init__(session, env, size)

    def _start(self, env):
        argv = ["chromium", "--headless", "--disable-gpu", "--no-first-run",
                "--no-default-browser-check", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-breakpad",
                "--disable-domain-reliability", "--disable-client-side-phishing-detection",
                "--metrics-recording-only", "--no-pings", "--password-store=basic",
                "--use-mock-keychain", "--user-data-dir=" + self.profile,
                "--remote-debugging-port=0", "--window-size=%d,%d" % self.size,
                # The screen that full screen fills: headless has none but
                # the one it is told of.
                "--screen-info={%dx%d}" % self.screen,
                "--force-device-scale-factor=1",
                # Its sign-in and update services still look names up: no
                # name resolves but loopback's.
                "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                "--proxy-server=127.0.0.1:9", "--proxy-bypass-list=127.0.0.1"]
        if self.kiosk:
            argv.append("--kiosk")
        # Its sandbox needs user namespaces that root is not given here.
        if os.geteuid() == 0:
            argv.append("--no-sandbox")
        self._spawn(argv + ["about:blank"], env)
        port, path = self._port_file("DevToolsActivePort",
                                     lambda text: (int(text.split()[0]), text.split()[1]))
        self.connection = Connection("ws://127.0.0.1:%d%s" % (port, path), self._event)
        pages = [t for t in self.connection.call("Target.getTargets")["targetInfos"]
                 if t["type"] == "page"]
        self.target = pages[0]["targetId"] if pages else \
            self.connection.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.page = self.connection.call("Target.attachToTarget",
                                         {"targetId": self.target, "flatten": True})["sessionId"]
        for method in ("Page.enable", "Runtime.enable"):
            self.send(method)
        self.send("Page.setLifecycleEventsEnabled", {"enabled": True})
        if not self.kiosk:
            self.resize(*self.size)
        # The tab in front has the keyboard, as a player's page in its own
        # tab has; headless Chromium gives it only when asked.
        self.send("Page.bringToFront")

    def resize(self, width, height, density=1):
        # Of the device's metrics only the density: width and height 0 leave
        # the window's own.
        self.send("Emulation.setDeviceMetricsOverride", {
            "width": 0, "height": 0, "deviceScaleFactor": density, "mobile": False})
        # The window's size is the viewport's and that of the bars above it.
        # In kiosk mode the window is the screen's size until it is made a
        # normal one: a page there still enters full screen, but never hears
        # back when it leaves it.
        self.size = (width, height)
        window = self.connection.call("Browser.getWindowForTarget",
                                      {"targetId": self.target})["windowId"]
        if self.kiosk:
            self.connection.call("Browser.setWindowBounds", {
                "windowId": window, "bounds": {"windowState": "normal"}})

        def fits():
            inner = self.evaluate("[innerWidth, innerHeight, outerWidth, outerHeight]")
            if inner[:2] == list(self.size):
                return True
            self.connection.call("Browser.setWindowBounds", {"windowId": window, "bounds": {
                "width": self.size[0] + inner[2] - inner[0],
                "height": self.size[1] + inner[3] - inner[1]}})
            time.sleep(0.1)
            return False
        wait_until(fits, 10.0, "a viewport of %dx%d" % self.size)

    def send(self, method, params=None, timeout=30.0):
        """A command to the page's target."""
        return self.connection.call(method, params, timeout, sessionId=self.page)

    def _event(self, message):
        method, params = message.get("method"), message.get("params", {})
        if message.get("sessionId") != self.page:
            return
        if method == "Runtime.consoleAPICalled" and params["type"] in ("log", "info"):
            self._logged(" ".join(_cdp_text(arg) for arg in params["args"]),
                         params.get("timestamp"))
        elif method == "Runtime.consoleAPICalled" and params["type"] in ("warning", "error"):
            self.errors.append(" ".join(_cdp_text(arg) for arg in params["args"]))
            if params["type"] == "error":
                self.error_calls.append(self.errors[-1])
        elif method == "Page.loadEventFired":
            self.loaded.set()

    def open(self, url, timeout=30.0):
        self.loaded.clear()
        answer = self.send("Page.navigate", {"url": url}, timeout)
        if answer.get("errorText"):
            raise AssertionError("%s: %s" % (url, answer["errorText"]))
        if not self.loaded.wait(timeout):
            raise AssertionError("%s did not load within %.0f s" % (url, timeout))

    def reload(self, timeout=30.0):
        self.loaded.clear()
        self.send("Page.reload", {"ignoreCache": True})
        if not self.loaded.wait(timeout):
            raise AssertionError("the page did not load again within %.0f s" % timeout)

    def _evaluate(self, expression, timeout):
        answer = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True, "userGesture": False},
                           timeout)
        if "exceptionDetails" in answer:
            raise AssertionError("the page threw: %s" % answer["exceptionDetails"])
        return answer["result"].get("value")

    def _screenshot(self, x, y, width, height):
        answer = self.send("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": False, "fromSurface": True,
            "clip": {"x": x, "y": y, "width": width, "height": height, "scale": 1}})
        return base64.b64decode(answer["data"])

    def _key(self, kind, key, code):
        code = code or us_code(key)
        params = {"type": kind, "key": key, "code": code,
                  "windowsVirtualKeyCode": key_code(key), "nativeVirtualKeyCode": key_code(key)}
        if kind == "keyDown" and len(key) == 1:
            params.update(text=key, unmodifiedText=key)
        elif kind == "keyDown":
            params["type"] = "rawKeyDown"
        self.send("Input.dispatchKeyEvent", params)

    def key_down(self, key, code=None):
        self._key("keyDown", key, code)

    def key_up(self, key, code=None):
        self._key("keyUp", key, code)

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y,
                                                   "button": "left", "clickCount": 1})

    def hide(self):
        if self.other is None:
            self.other = self.connection.call("Target.createTarget",
                                              {"url": "about:blank"})["targetId"]
        self.connection.call("Target.activateTarget", {"targetId": self.other})

    def show(self):
        self.connection.call("Target.activateTarget", {"targetId": self.target})

    def blur(self):
        # Headless Chromium's windows each keep their focus, whichever is in
        # front: another window takes none from the page, and another tab
        # hides it too. A frame of the page's own takes it, as a click into
        # an embedded frame does, from a real focus event on.
        self.evaluate("(f => (f.id = 'murk-blur', f.style = 'position: fixed; right: 0; "
                      "bottom: 0; width: 1px; height: 1px; border: 0', "
                      "document.body.appendChild(f), f.contentWindow.focus(), 0))"
                      "(document.createElement('iframe'))")

    def focus(self):
        self.evaluate("(document.getElementById('murk-blur') || {remove() {}}).remove(), "
                      "window.focus(), 0")


def _cdp_text(arg):
    if "value" in arg:
        value = arg["value"]
        return value if isinstance(value, str) else json.dumps(value)
    return arg.get("description", arg.get("type", ""))


# Firefox's profile: the remote agent's own recommended preferences come into
# force once it starts; these are in force from the first moment, so that
# nothing reaches out while it starts.
FIREFOX_PREFS = {
    "app.normandy.enabled": False,
    "app.normandy.api_url": "",
    "app.update.disabledForTesting": True,
    "app.shield.optoutstudies.enabled": False,
    "browser.aboutwelcome.enabled": False,
    "browser.newtabpage.enabled": False,
    "browser.newtabpage.activity-stream.feeds.system.topstories": False,
    "browser.newtabpage.activity-stream.feeds.topsites": False,
    "browser.newtabpage.activity-stream.feeds.snippets": False,
    "browser.region.network.url": "",
    "browser.region.update.enabled": False,
    "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.provider.google4.updateURL": "",
    "browser.safebrowsing.provider.mozilla.updateURL": "",
    "browser.search.update": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage": "about:blank",
    "browser.startup.page": 0,
    "browser.topsites.contile.enabled": False,
    "browser.urlbar.suggest.searches": False,
    "captivedetect.canonicalURL": "",
    "datareporting.healthreport.uploadEnabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "dom.push.connection.enabled": False,
    "extensions.blocklist.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "extensions.systemAddon.update.enabled": False,
    "extensions.update.enabled": False,
    "geo.provider.network.url": "",
    # The media plug-ins' updates (OpenH264, Widevine from Google's servers).
    "media.eme.enabled": False,
    "media.gmp-manager.url": "",
    "media.gmp-manager.updateEnabled": False,
    "media.gmp-gmpopenh264.enabled": False,
    "media.gmp-widevinecdm.enabled": False,
    "media.gmp-widevinecdm.visible": False,
    "messaging-system.rsexperimentloader.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True,
    "network.http.speculative-parallel-limit": 0,
    "network.prefetch-next": False,
    "network.trr.mode": 5,
    # Whatever still reaches out (remote settings do, whatever their server
    # is set to) goes to a proxy on loopback's discard port, where nothing
    # answers; loopback itself is never proxied.
    "network.proxy.type": 1,
    "network.proxy.http": "127.0.0.1",
    "network.proxy.http_port": 9,
    "network.proxy.ssl": "127.0.0.1",
    "network.proxy.ssl_port": 9,
    "network.proxy.socks_remote_dns": True,
    "network.proxy.no_proxies_on": "",
    "services.settings.server": "data:,#remote-settings-dummy/v1",
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "toolkit.telemetry.server": "",
    # The crash reporter would ask a user what to do.
    "toolkit.crashreporter.enabled": False,
    "browser.sessionstore.resume_from_crash": False,
}


class Firefox(Browser):
    """Firefox ESR's headless mode, through WebDriver BiDi on its own
    debugging server: one session, subscribed to the page's console."""

    NAME = "firefox"

    def __init__(self, session, env, size=(800, 600)):
        self.context = None
        self.other = None  # the tab brought to the front to hide the page
        self.held = {}  # key -> whether it went down as a real key
        super().__init__(session, env, size)

    def _start(self, env):
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in sorted(FIREFOX_PREFS.items()):
                f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        self._spawn(["firefox-esr", "-headless", "-no-remote", "-profile", self.profile,
                     "--remote-debugging-port", "0", "-width", str(self.size[0]),
                     "-height", str(self.size[1]), "about:blank"],
                    # Firefox's own switch for its tests: connections beyond
                    # loopback refused, and remote settings taken from the
                    # profile's server (a release ignores it otherwise).
                    dict(env, MOZ_CRASHREPORTER_DISABLE="1", MOZ_DISABLE_NONLOCAL_CONNECTIONS="1"))
        url = self._port_file("WebDriverBiDiServer.json",
                              lambda text: "ws://%s:%d/session" % (
                                  json.loads(text)["ws_host"], json.loads(text)["ws_port"]))
        self.connection = Connection(url, self._event)
        self.call("session.new", {"capabilities": {}})
        self.context = self.call("browsingContext.getTree", {})["contexts"][0]["context"]
        self.call("session.subscribe", {"events": ["log.entryAdded"]})
        self.resize(*self.size)

    def resize(self, width, height, density=1):
        self.size = (width, height)
        self.call("browsingContext.setViewport", {
            "context": self.context, "viewport": {"width": width, "height": height},
            "devicePixelRatio": density})

    def call(self, method, params=None, timeout=30.0):
        return self.connection.call(method, params, timeout)

    def _event(self, message):
        if message.get("method") == "log.entryAdded":
            params = message["params"]
            # The page's and its frames' (a parent page's game), not the
            # tab that hides it.
            ours = self.other is None or \
                params.get("source", {}).get("context", self.context) != self.other
            if params.get("type") == "console" and ours:
                if params.get("method") in ("log", "info"):
                    self._logged(params.get("text", ""), params.get("timestamp"))
                elif params.get("method") in ("warn", "error"):
                    self.errors.append(params.get("text", ""))
                    if params.get("method") == "error":
                        self.error_calls.append(self.errors[-1])

    def open(self, url, timeout=30.0):
        self.call("browsingContext.navigate", {"context": self.context, "url": url,
                                               "wait": "complete"}, timeout)

    def reload(self, timeout=30.0):
        self.call("browsingContext.reload", {"context": self.context,
                                             "wait": "complete"}, timeout)

    def _evaluate(self, expression, timeout):
        answer = self.call("script.evaluate", {"expression": expression,
                                               "target": {"context": self.context},
                                               "awaitPromise": True, "userActivation": False},
                           timeout)
        if answer.get("type") == "exception":
            raise AssertionError("the page threw: %s" % answer.get("exceptionDetails"))
        result = answer["result"]
        return result.get("value") if result.get("type") == "string" else None

    def _screenshot(self, x, y, width, height):
        answer = self.call("browsingContext.captureScreenshot", {
            "context": self.context, "origin": "viewport", "format": {"type": "image/png"},
            "clip": {"type": "box", "x": x, "y": y, "width": width, "height": height}})
        return base64.b64decode(answer["data"])

    def _actions(self, kind, key):
        value = WEBDRIVER_KEYS.get(key, key)
        self.call("input.performActions", {"context": self.context, "actions": [
            {"type": "key", "id": "keyboard", "actions": [{"type": kind, "value": value}]}]})

    def _synthetic(self, kind, key, code):
        """A KeyboardEvent made by the page's own script, for a key whose
        place is not the one a US layout gives its letter: WebDriver's input
        actions take a key's value alone and give it that place."""
        self.evaluate("document.dispatchEvent(new KeyboardEvent(%s, %s)) && null" % (
            json.dumps(kind), json.dumps({"key": key, "code": code, "keyCode": key_code(key),
                                          "which": key_code(key), "bubbles": True,
                                          "cancelable": True})))

    def key_down(self, key, code=None):
        real = code is None or code == us_code(key)
        self.held[key] = real
        if real:
            self._actions("keyDown", key)
        else:
            self._synthetic("keydown", key, code)

    def key_up(self, key, code=None):
        if self.held.pop(key, code is None or code == us_code(key)):
            self._actions("keyUp", key)
        else:
            self._synthetic("keyup", key, code)

    def click(self, x, y):
        self.call("input.performActions", {"context": self.context, "actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": [{"type": "pointerMove", "x": int(x), "y": int(y)},
                         {"type": "pointerDown", "button": 0},
                         {"type": "pointerUp", "button": 0}]}]})

    def hide(self):
        if self.other is None:
            self.other = self.call("browsingContext.create", {"type": "tab"})["context"]
        self.call("browsingContext.activate", {"context": self.other})

    def show(self):
        self.call("browsingContext.activate", {"context": self.context})

    def blur(self):
        # Headless Firefox gives its windows no focus at all: no window
        # ever has it to lose (document.hasFocus() is false throughout). The
        # page is told that it lost the focus, by its own script.
        self.evaluate("window.dispatchEvent(new FocusEvent('blur')), null")

    def focus(self):
        self.evaluate("window.dispatchEvent(new FocusEvent('focus')), null")


# What WebKit's driver cannot give, the console, the page keeps by a script of
# its own that runs before any other: each call of the console, in order,
# with the time it was called, for the test to read.
CONSOLE_SCRIPT = """<script>
(function () {
  var kept = window.__murkConsole = [];
  window.__murkPage = Math.random();
  ["log", "info", "warn", "error"].forEach(function (method) {
    var own = console[method];
    console[method] = function () {
      kept.push([method, performance.timeOrigin + performance.now(),
                 Array.prototype.map.call(arguments, String).join(" ")]);
      return own.apply(console, arguments);
    };
  });
})();
</script>"""

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


class WebKit(Browser):
    """WebKitGTK's MiniBrowser, Safari's engine, driven through W3C WebDriver
    by WebKitWebDriver, on the session's own Xvfb: it has no headless mode,
    no WebDriver BiDi and no console over WebDriver. The console comes from
    CONSOLE_SCRIPT, which the page must carry first in its head, read every
    50 ms."""

    NAME = "webkit"
    CONSOLE_SCRIPT = CONSOLE_SCRIPT

    def __init__(self, session, env, size=(800, 600), screen_window=False):
        # Full screen takes the window's size, and Xvfb has no window
        # manager to grow the window: a window the screen's size.
        self.screen_window = screen_window
        self.port = None
        self.id = None
        self._lock = threading.Lock()
        self._stopped = threading.Event()
        self.held = {}
        super().__init__(session, env, size)

    def _start(self, env):
        assert self.session.display, "WebKit needs the session's X server"
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        self.port = listener.getsockname()[1]
        listener.close()
        self._spawn(["WebKitWebDriver", "--port=%d" % self.port, "--replace-on-new-session"],
                    dict(env, DISPLAY=self.session.display))
        wait_until(lambda: self._ready(), 30.0, "WebKitWebDriver's server")
        # An argument MiniBrowser does not know makes this hang unanswered.
        self.id = self._http("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": MINIBROWSER, "args": ["--automation"]}}}},
            timeout=60.0)["sessionId"]
        if self.screen_window:
            self.fill_screen()
        else:
            self.resize(*self.size)
        self.at = (None, 0)  # the page whose console was read, and how far
        threading.Thread(target=self._read_console, daemon=True).start()

    def fill_screen(self):
        """The window made the screen's size, which full screen takes."""
        width, height = self.call("POST", "execute/sync", {
            "script": "return [screen.width, screen.height]", "args": []})
        self.call("POST", "window/rect", {"x": 0, "y": 0, "width": width, "height": height})

    def _ready(self):
        assert self.proc.poll() is None, "WebKitWebDriver ended: %s" % self.log()
        try:
            return self._http("GET", "/status", timeout=2.0).get("ready")
        except OSError:
            return False

    def _http(self, method, path, body=None, timeout=30.0):
        request = urllib.request.Request(
            "http://127.0.0.1:%d%s" % (self.port, path), method=method,
            data=None if body is None else json.dumps(body).encode(),
            headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as answer:
                return json.loads(answer.read())["value"]
        except urllib.error.HTTPError as error:
            raise ProtocolError("%s %s: %s" % (method, path, error.read().decode()[:500])) \
                from None
        except socket.timeout:
            raise ProtocolError("%s %s: no answer within %.0f s" % (method, path, timeout)) \
                from None

    def call(self, method, command, body=None, timeout=30.0):
        """One command of the session; one at a time."""
        with self._lock:
            return self._http(method, "/session/%s/%s" % (self.id, command), body, timeout)

    def _read_console(self):
        script = ("var w = %s; var kept = w && w.__murkConsole;"
                  "return kept ? [w.__murkPage, kept.slice(arguments[0])] : null")
        while not self._stopped.is_set():
            page, count = self.at
            try:
                got = self.call("POST", "execute/sync", {"script": script % self.game,
                                                         "args": [count]}, timeout=10.0)
            except Exception:  # a page on its way, or the browser gone
                got = None
            if got:
                if got[0] != page:  # a new page: its console from the start
                    self.at = (got[0], 0)
                    continue
                for method, stamp, text in got[1]:
                    if method in ("log", "info"):
                        self._logged(text, stamp)
                    else:
                        self.errors.append(text)
                        if method == "error":
                            self.error_calls.append(text)
                self.at = (page, count + len(got[1]))
            time.sleep(0.05)

    def open(self, url, timeout=30.0):
        self.call("POST", "url", {"url": url}, timeout)

    def reload(self, timeout=30.0):
        self.call("POST", "refresh", {}, timeout)

    def _evaluate(self, expression, timeout):
        answer = self.call("POST", "execute/async", {
            "script": "var done = arguments[0]; Promise.resolve().then(() => %s).then("
                      "v => done([v]), e => done({thrown: String(e)}))" % expression,
            "args": []}, timeout)
        if isinstance(answer, dict):
            raise AssertionError("the page threw: %s" % answer.get("thrown"))
        return answer[0]

    def _screenshot(self, x, y, width, height):
        png = base64.b64decode(self.call("GET", "screenshot"))
        done = subprocess.run(["convert", "png:-", "-crop", "%dx%d+%d+%d" % (
            round(width), round(height), round(x), round(y)), "+repage", "png:-"], input=png,
            capture_output=True, timeout=20)
        if done.returncode != 0:
            raise ScreenshotError("convert failed: %s" % done.stderr.decode().strip())
        return done.stdout

    def resize(self, width, height, density=1):
        assert density == 1, "WebKit here has a screen of density 1 alone"
        self.size = (width, height)

        def fits():
            inner = self.evaluate("[innerWidth, innerHeight, outerWidth, outerHeight]")
            if inner[:2] == list(self.size):
                return True
            self.call("POST", "window/rect", {
                "width": self.size[0] + inner[2] - inner[0],
                "height": self.size[1] + inner[3] - inner[1]})
            time.sleep(0.1)
            return False
        wait_until(fits, 10.0, "a viewport of %dx%d" % self.size)

    def _actions(self, kind, key):
        value = WEBDRIVER_KEYS.get(key, key)
        self.call("POST", "actions", {"actions": [
            {"type": "key", "id": "keyboard", "actions": [{"type": kind, "value": value}]}]})

    # Keys as Firefox's: WebDriver's actions type a letter at its US place.
    _synthetic = Firefox._synthetic
    key_down = Firefox.key_down
    key_up = Firefox.key_up
    blur = Firefox.blur
    focus = Firefox.focus

    def click(self, x, y):
        self.call("POST", "actions", {"actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": [{"type": "pointerMove", "x": int(x), "y": int(y)},
                         {"type": "pointerDown", "button": 0},
                         {"type": "pointerUp", "button": 0}]}]})

    def hide(self):
        # A minimised window's page is hidden.
        self.rect = self.call("GET", "window/rect")
        self.call("POST", "window/minimize", {})

    def show(self):
        self.call("POST", "window/rect", {"width": self.rect["width"],
                                          "height": self.rect["height"]})

    def close(self):
        self._stopped.set()
        if self.id:
            try:
                self._http("DELETE", "/session/%s" % self.id, timeout=10.0)
            except Exception:
                pass
        super().close()


def start(name, session, env, **options):
    """One of BROWSERS, started with this environment (a sound server's, say)."""
    return {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}[name](session, env,
                                                                             **options)
